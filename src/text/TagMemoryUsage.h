#pragma once

#include <QtGlobal>

namespace TagMemory {

// The bytes of the calling thread's tag and handle blocks handed out and not
// given back: what the tags made on it hold now.
quint64 BytesInUse() noexcept;

} // namespace TagMemory
