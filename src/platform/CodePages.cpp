/*
 * Translates between code page numbers and text formats by scanning one small table, and settles
 * separately, for reading and for saving, whether a byte-order mark applies.
 */
#include "platform/CodePages.h"

#include <array>

namespace platform {

namespace {

// UTF-16 files carry their mark, so that they read back as what they are;
// UTF-8 and Windows-1252 files are written without one.
constexpr std::array<CodePage, 4> CodePageList { {
    { 1252, { TextEncoding::Windows1252, ByteOrderMark::Absent }, u"1252 - Western European (Windows)" },
    { 65001, { TextEncoding::Utf8, ByteOrderMark::Absent }, u"65001 - Unicode (UTF-8)" },
    { 1200, { TextEncoding::Utf16LE, ByteOrderMark::Present }, u"1200 - Unicode (UTF-16 little-endian)" },
    { 1201, { TextEncoding::Utf16BE, ByteOrderMark::Present }, u"1201 - Unicode (UTF-16 big-endian)" },
} };

} // namespace

std::span<const CodePage> KnownCodePages() noexcept
{
    return CodePageList;
}

std::optional<TextFormat> FormatOfCodePage(int number) noexcept
{
    for (const CodePage& page : CodePageList) {
        if (page.number == number)
            return page.format;
    }
    return std::nullopt;
}

int CodePageOfFormat(const TextFormat& format) noexcept
{
    // Only encodings are compared, so UTF-8 with a mark still gives 65001; 0 means that no entry
    // has the encoding.
    for (const CodePage& page : CodePageList) {
        if (page.format.encoding == format.encoding)
            return page.number;
    }
    return 0;
}

TextFormat ReadFormatUnder(const TextFormat& chosen, QByteArrayView head)
{
    const TextFormat marked { chosen.encoding, ByteOrderMark::Present };
    // Encoding an empty text leaves just the mark's bytes. An empty result must be ruled out,
    // since every head starts with an empty sequence.
    const std::optional<QByteArray> mark = TextCodec::Encode(QStringView(), marked);
    const bool hasMark = mark && !mark->isEmpty() && head.startsWith(*mark);
    return { chosen.encoding, hasMark ? ByteOrderMark::Present : ByteOrderMark::Absent };
}

TextFormat SaveFormatUnder(const TextFormat& chosen, const TextFormat& stored) noexcept
{
    // A UTF-8 file stored with a mark keeps it under 65001, although the table says Absent;
    // switching it to 1252 drops it.
    const bool keepsMark = stored.encoding == chosen.encoding && stored.bom == ByteOrderMark::Present;
    return { chosen.encoding, keepsMark ? ByteOrderMark::Present : chosen.bom };
}

} // namespace platform
