#pragma once

#include <cstddef>
#include <string_view>

// Where `lowerNeedle` next occurs in `haystack` at or after `from`, with ASCII
// letters compared without case (the needle is given in lower case); every
// other byte compares as it is. npos when there is none; an empty needle is
// found at `from`. Sixteen starting places are tested at once by their first
// and last bytes, so long texts are scanned at memory speed without being
// folded first.
std::size_t FindBytesFoldingCase(
    std::string_view haystack, std::size_t from, std::string_view lowerNeedle) noexcept;
