#pragma once

#include "platform/TextCodec.h"

#include <optional>
#include <span>

namespace platform {

// A code page the program reads and writes files in, by the number scripts,
// menus and stored settings know it by, and the file format it stands for.
struct CodePage {
    int number;
    TextFormat format;
    const char16_t* name; // as menus show it
};

// The program's code-page list, in the order the menus show it.
std::span<const CodePage> KnownCodePages() noexcept;
// The format a code page reads and writes; nothing for one not in the list.
std::optional<TextFormat> FormatOfCodePage(int number) noexcept;
// The code page of a format; a byte-order mark does not change it.
int CodePageOfFormat(const TextFormat& format) noexcept;

// The format a file is read in under a chosen code page: its encoding, with a
// byte-order mark only when the file's first bytes (`head`) are that
// encoding's mark, so no byte of the file is skipped unless it is one.
TextFormat ReadFormatUnder(const TextFormat& chosen, QByteArrayView head);
// The format a text is saved in under a chosen code page: its encoding, with
// the chosen mark or the one the file was stored with.
TextFormat SaveFormatUnder(const TextFormat& chosen, const TextFormat& stored) noexcept;

} // namespace platform
