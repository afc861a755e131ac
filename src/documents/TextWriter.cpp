/*
 * Turns the lines of a text into what a save writes, as a string, a byte count or encoded bytes.
 * ForEachLineText feeds the methods that cover the whole text, handing each line to a visitor as
 * UTF-16 or Latin-1 with flags for the last line and for tab conversion. WriteFile opens the file
 * with the size from EncodedSize and lets Encode send chunks to it, so those two must treat tabs,
 * line breaks and the mark alike. ReadsBackUnchanged runs the same Encode into a checker, and
 * FaithfulFormat repeats that for one format after another.
 */
#include "documents/TextWriter.h"

#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/TextModel.h"
#include "text/FoldTreeWalker.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <span>
#include <string>

using namespace Qt::StringLiterals;

// Lines go out in document order (folded lines too), each as the cheapest
// view its storage gives: Latin-1 lines are never widened to UTF-16 just to
// be written.

namespace {

constexpr qsizetype ChunkUnits = 1 << 20;

// Calls `visit` with each line's text in document order (folded lines
// included) as it would be written.
template <class Visit> void ForEachLineText(const CLineIndex& index, Visit&& visit)
{
    const CDocumentSettings& settings = DocumentSettings();
    CTextLine* first = index.GetLine(0);
    if (!first)
        return;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    // The walk has no early end, so a visitor that is done must ignore the lines that follow. The
    // view of a line to convert points into a local string and must not be kept after the call.
    while (CTextLine* line = walker.Next()) {
        const bool last = line->LineNumber() == index.LastLine();
        if (settings.saveConversion && line->Length() > 0 && line->Mid(0).contains(u'\t')) {
            const QString text = line->Text();
            visit(QStringView(text), QLatin1StringView(), last, true);
        } else if (line->IsLatin1()) {
            visit(QStringView(), line->Latin1View(), last, false);
        } else {
            visit(line->Utf16View(), QLatin1StringView(), last, false);
        }
    }
}

// Tabs to spaces up to the next stop; with "ConvertEntireLine" off only the
// tabs of the leading white space.
QString ConvertTabs(QStringView text, int tabWidth)
{
    if (DocumentSettings().convertEntireLine)
        return ExpandTabs(text, tabWidth);
    // With a tab width of 4, tab, a, tab, b becomes four spaces, a, tab, b here, but four spaces,
    // a, three spaces, b when the entire line is converted. The leading part starts at column 0,
    // so expanding it alone finds the same stops.
    const int leading = LeadingWhiteSpaceLength(text);
    return ExpandTabs(text.first(leading), tabWidth) + text.sliced(leading).toString();
}

// Counts the bytes without encoding anything: é takes 2 and € takes 3. A surrogate pair is one
// character of 4 bytes, so its second half is skipped.
qint64 Utf8Size(QStringView text) noexcept
{
    qint64 size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            size += 1;
        else if (c < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else
            size += 3;
    }
    return size;
}

qint64 Utf8Size(QLatin1StringView text) noexcept
{
    qint64 size = text.size();
    // Latin-1 characters from 0x80 up take two bytes in UTF-8, so café has 4 characters but 5
    // bytes. Without the cast, a signed char would be negative here and never count.
    for (const char c : text)
        size += uchar(c) >= 0x80 ? 1 : 0;
    return size;
}

bool IsAsciiText(QLatin1StringView text) noexcept
{
    for (const char c : text) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// Not for UTF-8, whose characters vary in size; callers count that apart. Ten units make 10 bytes
// in Windows-1252 and 20 in UTF-16.
qint64 UnitsSize(qsizetype units, platform::TextEncoding encoding) noexcept
{
    return encoding == platform::TextEncoding::Windows1252 ? units : units * 2;
}

} // namespace

QString EncodingName(const platform::TextFormat& format)
{
    switch (format.encoding) {
    case platform::TextEncoding::Windows1252:
        return u"Windows-1252"_s;
    case platform::TextEncoding::Utf8:
        return format.bom == platform::ByteOrderMark::Present ? u"UTF-8 with a byte-order mark"_s
                                                              : u"UTF-8"_s;
    case platform::TextEncoding::Utf16LE:
        return u"UTF-16LE"_s;
    case platform::TextEncoding::Utf16BE:
        return u"UTF-16BE"_s;
    }
    return QString();
}

CTextWriter::CTextWriter(
    const CTextModel& text, const QString& path, const char* lineEnd, bool endsWithLineEnd, int tabWidth)
    : m_text(text)
    , m_path(path)
    , m_lineEnd(QString::fromLatin1(lineEnd))
    , m_endsWithLineEnd(endsWithLineEnd)
    , m_tabWidth(tabWidth)
{
}

void CTextWriter::AppendSavedLine(
    QString& out, QStringView utf16, QLatin1StringView latin1, bool last, bool convert) const
{
    // A line to convert comes as UTF-16. For the others a null Latin-1 view, not merely an empty
    // one, means that the text is in the UTF-16 view.
    if (convert)
        out += ConvertTabs(utf16, m_tabWidth);
    else if (!latin1.isNull())
        out += latin1;
    else
        out += utf16;
    if (!last || m_endsWithLineEnd)
        out += m_lineEnd;
}

QString CTextWriter::Text() const
{
    QString text;
    ForEachLineText(
        m_text.LineIndex(), [&](QStringView utf16, QLatin1StringView latin1, bool last, bool convert) {
            AppendSavedLine(text, utf16, latin1, last, convert);
        });
    return text;
}

QString CTextWriter::Text(QStringView lines) const
{
    // Converting a line without tabs changes nothing.
    const bool convert = DocumentSettings().saveConversion;
    QString text;
    const QList<QStringView> split = lines.split(u'\n');
    // With CR LF as the break and a final break, a and b joined by a line feed become a, CR LF, b,
    // CR LF; without the final break the text ends at b.
    for (qsizetype i = 0; i < split.size(); ++i)
        AppendSavedLine(text, split[i], QLatin1StringView(), i + 1 == split.size(), convert);
    return text;
}

// Lines ab and é, each followed by CR LF, take 3 + 2 + 2 + 2 + 2 = 11 bytes in UTF-8 with a mark,
// and 2 + 4 + 4 + 2 + 4 = 16 in UTF-16 with one.
qint64 CTextWriter::EncodedSize(const platform::TextFormat& format) const
{
    const bool utf8 = format.encoding == platform::TextEncoding::Utf8;
    qint64 size = 0;
    if (format.bom == platform::ByteOrderMark::Present)
        size += utf8 ? 3 : 2;
    ForEachLineText(
        m_text.LineIndex(), [&](QStringView utf16, QLatin1StringView latin1, bool last, bool convert) {
            if (convert) {
                const QString converted = ConvertTabs(utf16, m_tabWidth);
                size
                    += utf8 ? Utf8Size(QStringView(converted)) : UnitsSize(converted.size(), format.encoding);
            } else if (!latin1.isNull()) {
                size += utf8 ? Utf8Size(latin1) : UnitsSize(latin1.size(), format.encoding);
            } else {
                size += utf8 ? Utf8Size(utf16) : UnitsSize(utf16.size(), format.encoding);
            }
            if (!last || m_endsWithLineEnd)
                size += utf8 ? m_lineEnd.size() : UnitsSize(m_lineEnd.size(), format.encoding);
        });
    return size;
}

platform::FileResult CTextWriter::WriteFile(
    const platform::TextFormat& format, CSafeSaveFile::Mode mode) const
{
    CSafeSaveFile file;
    platform::FileResult result = file.OpenForSave(m_path, EncodedSize(format), mode);
    if (!result)
        return result;
    result = Encode(format, [&file](QByteArrayView bytes) { return file.Write(bytes); });
    // A failed encoding or write ends in Abort, and its error is the one returned. Close can fail
    // too, so its result is the answer for a file written in full.
    if (!result) {
        file.Abort();
        return result;
    }
    return file.Close();
}

platform::FileResult CTextWriter::Encode(const platform::TextFormat& format, const ByteSink& sink) const
{
    // The mark goes out once, in front, made by encoding an empty text with the full format. Lines
    // use a format without it, so that it is not repeated with each of them.
    platform::TextFormat body = format;
    body.bom = platform::ByteOrderMark::Absent;
    if (format.bom == platform::ByteOrderMark::Present) {
        const std::optional<QByteArray> mark = platform::TextCodec::Encode(QStringView(), format);
        if (platform::FileResult written = sink(mark.value_or(QByteArray())); !written)
            return written;
    }
    // The text is encoded a chunk at a time: ASCII lines, which every encoding
    // but UTF-16 writes as they are, go straight into the bytes; any other line
    // is encoded on its own. Line breaks never split a character.
    const bool asciiAsIs = body.encoding != platform::TextEncoding::Utf16LE
        && body.encoding != platform::TextEncoding::Utf16BE;
    const std::optional<QByteArray> encodedBreak = platform::TextCodec::Encode(m_lineEnd, body);
    // A plain buffer whose room survives each flush (a cleared QByteArray gives its room back).
    std::string chunk;
    chunk.reserve(std::size_t(ChunkUnits) + 4096);
    QString line;
    platform::FileResult result;
    ForEachLineText(
        m_text.LineIndex(), [&](QStringView utf16, QLatin1StringView latin1, bool last, bool convert) {
            if (!result)
                return;
            if (asciiAsIs && !convert && !latin1.isNull() && IsAsciiText(latin1)) {
                chunk.append(latin1.data(), std::size_t(latin1.size()));
                if (!last || m_endsWithLineEnd)
                    chunk.append(encodedBreak->constData(), std::size_t(encodedBreak->size()));
            } else {
                line.clear();
                AppendSavedLine(line, utf16, latin1, last, convert);
                const std::optional<QByteArray> bytes = platform::TextCodec::Encode(line, body);
                // One character the encoding lacks fails the whole save. Chunks already given to
                // the sink are not taken back, so the caller has to discard them, as WriteFile
                // does with Abort.
                if (!bytes) {
                    result = platform::FileResult::Failure(
                        doctext::CannotStore.toString().arg(m_path, EncodingName(format)));
                    return;
                }
                chunk.append(bytes->constData(), std::size_t(bytes->size()));
            }
            if (chunk.size() >= std::size_t(ChunkUnits)) {
                result = sink(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
                chunk.clear();
            }
        });
    // Sends what stayed below the flush threshold; an empty text makes no call here.
    if (result && !chunk.empty())
        result = sink(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
    return result;
}

bool CTextWriter::ReadsBackUnchanged(const platform::TextFormat& format) const
{
    // UTF-16 with its mark stores every text and is always read as itself.
    if (format.bom == platform::ByteOrderMark::Present
        && (format.encoding == platform::TextEncoding::Utf16LE
            || format.encoding == platform::TextEncoding::Utf16BE))
        return true;
    // The whole file is checked, not each line: bytes that are fine line by
    // line can still make the file read as another encoding (Windows-1252 text
    // whose bytes happen to be valid UTF-8, or that starts like a mark).
    platform::FileBytesCheck check(format);
    // The checker sees the mark too and accepts every chunk, so a failure here means that some
    // text could not be encoded.
    const platform::FileResult encoded = Encode(format, [&check](QByteArrayView bytes) {
        check.Add(bytes);
        return platform::FileResult::Success();
    });
    return encoded && check.LoadsBackAsWritten();
}

platform::TextFormat CTextWriter::FaithfulFormat(const platform::TextFormat& format) const
{
    if (ReadsBackUnchanged(format))
        return format;
    // Candidates are tried in list order, each at the cost of encoding the text again. The last
    // one is returned even when its check failed, and the list must not be empty.
    const std::span<const platform::TextFormat> fallbacks = platform::TextCodec::FaithfulFallbacks();
    for (const platform::TextFormat& candidate : fallbacks) {
        if (candidate != format && ReadsBackUnchanged(candidate))
            return candidate;
    }
    return fallbacks.back();
}

bool CTextWriter::CanStoreEveryCharacter(platform::TextEncoding encoding) const
{
    bool encodable = true;
    ForEachLineText(m_text.LineIndex(), [&](QStringView utf16, QLatin1StringView latin1, bool, bool) {
        // After the first line that fails, the others are skipped. Lines are checked as stored,
        // before any tab conversion, and Latin-1 ones are widened for the call.
        if (encodable)
            encodable = latin1.isNull() ? platform::TextCodec::CanEncode(utf16, encoding)
                                        : platform::TextCodec::CanEncode(QString(latin1), encoding);
    });
    return encodable;
}
