#pragma once

#include <string_view>

// The keywords of the C# scanner: the 61 words, exact and case-sensitive,
// with their token kinds. The table is built on first use and never
// changes, so parses on any thread read it freely. The predefined type names
// (int, string, object …) are not keywords: they scan as identifiers.
namespace CSharpKeywordTable {

// The kind of `word`, or 0 when it is no keyword (always 0 for 32 bytes or more).
int Lookup(std::string_view word) noexcept;

// Every keyword, for tests.
int Count() noexcept;

} // namespace CSharpKeywordTable
