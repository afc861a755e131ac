/*
 * Converts file bytes to text and back so that a load and save can return the same bytes. Detect
 * chooses a format from the marks and the UTF-8 rules, Decode drops that format's mark and
 * converts, and Encode does the reverse. EncodeFile also hands its result to a FileBytesCheck,
 * which gathers a few facts in Add and replays Detect's decision in LoadsBackAsWritten, so a
 * change to the order of tests in one must be made in the other. TextCodec keeps no state; a
 * FileBytesCheck does, and needs its pieces in file order.
 */
#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <array>

namespace platform {

namespace {

// Windows-1252 for 0x80..0x9F. The five bytes the code page leaves unassigned
// map to the C1 control of the same value, so decoding never loses a byte.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Detect cuts the UTF-8 mark off by its length of three, and FileBytesCheck keeps just the first
// three bytes of a file, so both depend on no mark being longer than this one.
constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF", 3);
constexpr QByteArrayView Utf16LEBom("\xFF\xFE", 2);
constexpr QByteArrayView Utf16BEBom("\xFE\xFF", 2);

// Outside 0x80..0x9F a byte and its character share one value; the rest are found by their place
// in the table. U+20AC sits at index 0 and gives 0x80, while U+0085 is in neither range nor table
// (byte 0x85 means U+2026) and gives nothing.
std::optional<char> Windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (size_t i = 0; i < Windows1252High.size(); ++i) {
        if (Windows1252High[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

// An empty view means that there is no mark to write or strip; Windows-1252 has none even when the
// format says Present.
QByteArrayView BomBytes(TextFormat format)
{
    if (format.bom == ByteOrderMark::Absent)
        return {};
    switch (format.encoding) {
    case TextEncoding::Utf8:
        return Utf8Bom;
    case TextEncoding::Utf16LE:
        return Utf16LEBom;
    case TextEncoding::Utf16BE:
        return Utf16BEBom;
    case TextEncoding::Windows1252:
        return {};
    }
    return {};
}

// UTF-16 code units are copied as they are (lone surrogates included), so
// decoding and encoding are exact inverses.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    // Halving rounds down, and the loop stops before a last single byte: five bytes give two
    // characters and the fifth is dropped. Detect does not report UTF-16 for an odd count, but a
    // caller may pass the format itself.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<quint8>(bytes[i]);
        const auto second = static_cast<quint8>(bytes[i + 1]);
        // The bytes 20 AC give U+20AC in big-endian order and U+AC20 in little-endian order.
        out[i / 2] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return text;
}

QByteArray EncodeUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes[2 * i] = bigEndian ? high : low;
        bytes[2 * i + 1] = bigEndian ? low : high;
    }
    return bytes;
}

// A high surrogate directly followed by a low one is a pair and is stepped over whole; a surrogate
// met in any other position is a lone one.
bool HasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

// Validity is tested before converting because fromUtf8 replaces bad sequences instead of failing.
// A single byte E9 is not valid UTF-8 and so becomes U+00E9 through Windows-1252.
QString TextCodec::DecodeAnsi(QByteArrayView bytes)
{
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes);
}

// Empty input is valid, which is why Detect reports an empty file as UTF-8 without a mark. A
// sequence cut short at the end is invalid, so bytes that arrive in pieces must have their
// unfinished tail held back first, as FileBytesCheck::Add does.
bool TextCodec::IsValidUtf8(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const auto lead = static_cast<quint8>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length;
        // Just the second byte can have a narrower range than 80..BF, and the lead byte decides
        // it: E0 80 80 fails because 80 is below A0, while E2 82 AC passes.
        quint8 minSecond = 0x80, maxSecond = 0xBF;
        // C0 and C1 are left out since they could only open overlong forms of ASCII.
        // SequenceLength below repeats these lead ranges and must stay in step.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                minSecond = 0xA0; // overlong
            else if (lead == 0xED)
                maxSecond = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                minSecond = 0x90; // overlong
            else if (lead == 0xF4)
                maxSecond = 0x8F; // above U+10FFFF
        } else
            return false;
        if (i + length > size)
            return false;
        const auto second = static_cast<quint8>(bytes[i + 1]);
        if (second < minSecond || second > maxSecond)
            return false;
        for (int k = 2; k < length; ++k) {
            if ((static_cast<quint8>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

TextFormat TextCodec::Detect(QByteArrayView bytes)
{
    // When the bytes after the mark are not valid UTF-8, the whole file is not either, and it ends
    // as Windows-1252 with the three mark bytes kept as characters.
    if (bytes.startsWith(Utf8Bom) && IsValidUtf8(bytes.sliced(3)))
        return { TextEncoding::Utf8, ByteOrderMark::Present };
    // An odd byte count cannot be UTF-16; such a file falls through to the
    // byte encodings, which keep every byte.
    if (bytes.size() % 2 == 0) {
        // FF and FE never occur in valid UTF-8, so FF FE 41, which is odd in length, falls past
        // the UTF-8 test as well and becomes Windows-1252.
        if (bytes.startsWith(Utf16LEBom))
            return { TextEncoding::Utf16LE, ByteOrderMark::Present };
        if (bytes.startsWith(Utf16BEBom))
            return { TextEncoding::Utf16BE, ByteOrderMark::Present };
    }
    if (IsValidUtf8(bytes))
        return { TextEncoding::Utf8, ByteOrderMark::Absent };
    return { TextEncoding::Windows1252, ByteOrderMark::Absent };
}

DecodedText TextCodec::Decode(QByteArrayView bytes)
{
    const TextFormat format = Detect(bytes);
    return { Decode(bytes, format), format };
}

QString TextCodec::Decode(QByteArrayView bytes, TextFormat format)
{
    const QByteArrayView bom = BomBytes(format);
    // The format may come from the caller, so a mark is cut off only if the bytes really start
    // with it. At most one goes: of two UTF-8 marks in a row, the second stays as U+FEFF in the
    // text.
    if (!bom.isEmpty() && bytes.startsWith(bom))
        bytes = bytes.sliced(bom.size());
    switch (format.encoding) {
    case TextEncoding::Utf8: {
        // The format's own mark is gone already; a mark left at the start is
        // text and must come back on save.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(bytes);
    }
    case TextEncoding::Utf16LE:
        return DecodeUtf16(bytes, false);
    case TextEncoding::Utf16BE:
        return DecodeUtf16(bytes, true);
    case TextEncoding::Windows1252:
        return DecodeWindows1252(bytes);
    }
    return {};
}

std::optional<QByteArray> TextCodec::Encode(QStringView text, TextFormat format)
{
    // The mark is put in front on each call, so for a file encoded in pieces only the first piece
    // should be given a format with the mark Present.
    QByteArray bytes = BomBytes(format).toByteArray();
    switch (format.encoding) {
    case TextEncoding::Utf8:
        // UTF-8 has no form for a lone surrogate, and toUtf8 would write a substitute. A surrogate
        // pair split between two pieces is refused here too.
        if (HasLoneSurrogate(text))
            return std::nullopt;
        bytes += text.toUtf8();
        break;
    case TextEncoding::Utf16LE:
        bytes += EncodeUtf16(text, false);
        break;
    case TextEncoding::Utf16BE:
        bytes += EncodeUtf16(text, true);
        break;
    case TextEncoding::Windows1252: {
        auto encoded = EncodeWindows1252(text);
        if (!encoded)
            return std::nullopt;
        bytes += *encoded;
        break;
    }
    }
    return bytes;
}

std::optional<QByteArray> TextCodec::EncodeFile(QStringView text, TextFormat format)
{
    std::optional<QByteArray> bytes = Encode(text, format);
    if (!bytes)
        return std::nullopt;
    // The characters "ÿþ" in Windows-1252 become FF FE, which would load as an empty UTF-16LE
    // file; the check catches this, where Encode alone would not.
    FileBytesCheck check(format);
    check.Add(*bytes);
    if (!check.LoadsBackAsWritten())
        return std::nullopt;
    return bytes;
}

// The span points to static storage and stays valid. The last entry must be a format for which
// Encode cannot fail and which Detect recognises, because EncodeFileFaithfully uses it without a
// test.
std::span<const TextFormat> TextCodec::FaithfulFallbacks() noexcept
{
    static constexpr TextFormat fallbacks[] = { { TextEncoding::Utf8, ByteOrderMark::Absent },
        { TextEncoding::Utf8, ByteOrderMark::Present }, { TextEncoding::Utf16LE, ByteOrderMark::Present } };
    return fallbacks;
}

EncodedText TextCodec::EncodeFileFaithfully(QStringView text, TextFormat preferred)
{
    if (std::optional<QByteArray> bytes = EncodeFile(text, preferred))
        return { std::move(*bytes), preferred };
    const std::span<const TextFormat> fallbacks = FaithfulFallbacks();
    // Text that starts with U+FEFF fails as plain UTF-8, since its first bytes would be taken for
    // a mark, but passes with a mark of its own. A lone surrogate fails both and leads to the last
    // entry, which is kept out of this loop.
    for (const TextFormat& candidate : fallbacks.first(fallbacks.size() - 1)) {
        if (std::optional<QByteArray> bytes = EncodeFile(text, candidate))
            return { std::move(*bytes), candidate };
    }
    return { *Encode(text, fallbacks.back()), fallbacks.back() };
}

// Looks at the characters alone. EncodeFile can still refuse a text that passes here, when its
// bytes would be detected as another format.
bool TextCodec::CanEncode(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return !HasLoneSurrogate(text);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return true;
    case TextEncoding::Windows1252:
        for (QChar c : text) {
            if (!Windows1252Byte(c.unicode()))
                return false;
        }
        return true;
    }
    return false;
}

QString TextCodec::DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<quint8>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? Windows1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

// One character gives one byte, and the first that has none ends the whole conversion. Characters
// above U+FFFF are surrogate pairs here, and neither half has a byte.
std::optional<QByteArray> TextCodec::EncodeWindows1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto b = Windows1252Byte(text[i].unicode());
        if (!b)
            return std::nullopt;
        bytes[i] = *b;
    }
    return bytes;
}

// For "a\r\nb\nc" this gives first CrLf, mixed true, and a count of one each for CrLf and Lf.
LineEndInfo TextCodec::DetectLineEnds(QStringView text)
{
    LineEndInfo info;
    const auto count = [&info](LineEnd kind) {
        if (info.first == LineEnd::None)
            info.first = kind;
        else if (info.first != kind)
            info.mixed = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++info.crLfCount;
                count(LineEnd::CrLf);
                // Steps over the line feed, which would otherwise be counted again as a break of
                // its own.
                ++i;
            } else {
                ++info.crCount;
                count(LineEnd::Cr);
            }
        } else if (text[i] == u'\n') {
            ++info.lfCount;
            count(LineEnd::Lf);
        }
    }
    return info;
}

QStringView TextCodec::LineEndText(LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::CrLf:
        return u"\r\n";
    case LineEnd::Lf:
        return u"\n";
    case LineEnd::Cr:
        return u"\r";
    case LineEnd::None:
        return {};
    }
    return {};
}

// ---- FileBytesCheck ----

namespace {

// The length of the sequence a UTF-8 lead byte opens; 0 for a byte that opens none.
int SequenceLength(quint8 lead) noexcept
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Where an unfinished sequence starts at the end of the bytes, or their size.
qsizetype UnfinishedTail(QByteArrayView bytes) noexcept
{
    const qsizetype size = bytes.size();
    // A sequence has at most four bytes, so an unfinished one has its lead among the last three.
    // For 41 E2 82 the scan passes 82, finds E2 at index 1 wanting three bytes, and returns 1.
    // Stray continuation bytes return the size, which leaves them for IsValidUtf8 to refuse.
    for (qsizetype i = size - 1; i >= 0 && i >= size - 3; --i) {
        const auto byte = static_cast<quint8>(bytes[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = SequenceLength(byte);
        return length > 0 && i + length > size ? i : size;
    }
    return size;
}

} // namespace

FileBytesCheck::FileBytesCheck(TextFormat format)
    : m_format(format)
    , m_checksUtf8(format.encoding == TextEncoding::Windows1252)
{
}

void FileBytesCheck::Add(QByteArrayView piece)
{
    if (piece.isEmpty())
        return;
    // Pieces may be as short as one byte, so the start is filled up over several calls.
    if (m_start.size() < 3)
        m_start += piece.first(std::min<qsizetype>(3 - m_start.size(), piece.size()));
    // Counted before the early return below, because the UTF-16 tests need the parity of the whole
    // size in every format.
    m_size += piece.size();
    if (!m_checksUtf8 || !m_validUtf8)
        return;
    for (const char byte : piece) {
        if (static_cast<quint8>(byte) >= 0x80) {
            m_nonAscii = true;
            break;
        }
    }
    // Declared outside the block because bytes may be a view into it until the end of the method.
    QByteArray joined;
    QByteArrayView bytes = piece;
    if (!m_pending.isEmpty()) {
        joined = m_pending + piece.toByteArray();
        bytes = joined;
    }
    // For C3 and then A9 in separate pieces, the first call holds C3 back and the second tests C3
    // A9 together, which is valid. Testing each piece alone would wrongly call the file invalid.
    const qsizetype tail = UnfinishedTail(bytes);
    m_validUtf8 = TextCodec::IsValidUtf8(bytes.first(tail));
    m_pending = bytes.sliced(tail).toByteArray();
}

bool FileBytesCheck::LoadsBackAsWritten() const
{
    // A format detection never reports is the user's own choice.
    const bool utf16
        = m_format.encoding == TextEncoding::Utf16LE || m_format.encoding == TextEncoding::Utf16BE;
    // Detect reports UTF-16 only with a mark and Windows-1252 only without one; UTF-8 it reports
    // both ways.
    const bool detectable = utf16
        ? m_format.bom == ByteOrderMark::Present
        : m_format.encoding == TextEncoding::Utf8 || m_format.bom == ByteOrderMark::Absent;
    if (!detectable)
        return true;
    // Detect's order, on what was gathered: Encode gives valid UTF-8 in UTF-8.
    const bool validUtf8 = m_checksUtf8 ? m_validUtf8 && m_pending.isEmpty() : !utf16;
    // The fallback when no test below matches, as at the end of Detect. A held-back tail that was
    // never completed counts as invalid UTF-8 and can lead here.
    TextFormat detected { TextEncoding::Windows1252, ByteOrderMark::Absent };
    if (m_start.startsWith(Utf8Bom) && validUtf8)
        detected = { TextEncoding::Utf8, ByteOrderMark::Present };
    else if (m_size % 2 == 0 && m_start.startsWith(Utf16LEBom))
        detected = { TextEncoding::Utf16LE, ByteOrderMark::Present };
    else if (m_size % 2 == 0 && m_start.startsWith(Utf16BEBom))
        detected = { TextEncoding::Utf16BE, ByteOrderMark::Present };
    else if (validUtf8)
        detected = { TextEncoding::Utf8, ByteOrderMark::Absent };
    if (detected == m_format)
        return true;
    // Windows-1252 that is all ASCII reads the same as UTF-8.
    return m_format.encoding == TextEncoding::Windows1252 && !m_nonAscii
        && detected == TextFormat { TextEncoding::Utf8, ByteOrderMark::Absent };
}

} // namespace platform
