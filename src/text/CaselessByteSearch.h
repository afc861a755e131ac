#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Which bytes fold: ASCII letters only (UTF-8 text, where every other byte
// is part of a longer character), or also the Latin-1 letters, whose upper
// and lower case differ in bit 5 just as ASCII's do (text stored one byte a
// character; the multiplication and division signs are not letters).
enum class ByteFolding { Ascii, Latin1 };

// A needle prepared once and searched for in many texts (the lines of a
// document, the files of a tree) without case: letters compare without case,
// every other byte as it is. The needle is given in lower case. Sixteen
// starting places are tested at once by their first and last bytes, also at
// the end of a short text, so lines and files are scanned at memory speed
// without being folded first. Immutable after construction: any thread.
class CCaselessByteSearch {
public:
    CCaselessByteSearch(std::string_view lowerNeedle, ByteFolding folding);

    // Where the needle next occurs in `haystack` at or after `from`; npos when
    // there is none; the empty needle is found at `from`.
    std::size_t Find(std::string_view haystack, std::size_t from) const noexcept;

private:
    bool MatchesAt(const char* at) const noexcept;

    std::string m_needle;
    std::string m_fold; // per needle byte: the bit that may differ (0x20 for a letter), else 0
};

// The same for one search with ASCII letters folded.
std::size_t FindBytesFoldingCase(
    std::string_view haystack, std::size_t from, std::string_view lowerNeedle) noexcept;
