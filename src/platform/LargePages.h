#pragma once

#include <cstddef>

namespace platform {

// Asks the system to back the whole large pages (2 MB) inside a buffer with
// large pages when the buffer is first written. A buffer of megabytes that
// is filled once from the start then takes a few hundred times fewer page
// faults, which in a virtual machine cost more than the writing itself.
// Only advice: nothing changes where the system declines or the buffer
// holds no whole large page. Any thread.
void AdviseLargePages(void* data, std::size_t bytes) noexcept;

} // namespace platform
