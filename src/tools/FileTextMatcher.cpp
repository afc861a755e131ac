#include "tools/FileTextMatcher.h"

#include "platform/TextCodec.h"
#include "text/CaselessByteSearch.h"
#include "text/NarrowText.h"
#include "text/StoreMatcher.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <re2/re2.h>

namespace {

namespace flags = boost::regex_constants;

// Lines are handed to the byte search in pieces of about this size, each
// ending at a line end (or holding one whole longer line).
constexpr std::size_t ChunkBytes = 1 << 20;
// The stop flag is looked at after this many lines searched one by one.
constexpr int StopCheckLines = 1024;

// Text the narrow engines read as the Unicode expression would.
bool IsNarrowText(std::string_view bytes) noexcept
{
    return IsNarrowEngineText(bytes.data(), bytes.size());
}

bool IsAsciiText(const QString& text) noexcept
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

std::string_view WithoutLineBreak(std::string_view line) noexcept
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::size_t FindBytes(std::string_view haystack, std::size_t from, std::string_view needle) noexcept
{
    if (from > haystack.size())
        return std::string_view::npos;
    const void* found
        = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return found ? std::size_t(static_cast<const char*>(found) - haystack.data()) : std::string_view::npos;
}

// The code point that ends just before `index`, or that starts at it.
char32_t CodePointBefore(const QString& text, qsizetype index)
{
    const QChar last = text[index - 1];
    if (last.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[index - 2], last);
    return last.unicode();
}

char32_t CodePointAt(const QString& text, qsizetype index)
{
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[index + 1]);
    return first.unicode();
}

// The automaton for a pattern of ASCII whose matches keep within a line:
// over ASCII text the two engines agree on which lines hold a match, with
// '^' and '$' at the line ends (the multi-line mode). RE2 refuses what it
// cannot run in linear time (back-references, possessive repeats, ...); its
// \v is the vertical tab alone, not every vertical blank.
std::shared_ptr<const re2::RE2> MakeLineFinder(const QString& pattern, bool matchCase)
{
    if (pattern.contains(u"\\v") || pattern.contains(u"\\V"))
        return nullptr;
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingLatin1);
    options.set_case_sensitive(matchCase);
    options.set_log_errors(false);
    options.set_max_mem(64 << 20);
    auto finder = std::make_shared<const re2::RE2>("(?m)" + pattern.toStdString(), options);
    return finder->ok() ? finder : nullptr;
}

} // namespace

// How the editor decodes a file: one encoding for all of it (a UTF-8 mark
// and valid UTF-8 after it, else valid UTF-8, else Windows-1252), so a line
// that is valid UTF-8 in a file that is not reads as Windows-1252 like the
// rest. Whether the file is valid UTF-8 is looked at only once a line beyond
// ASCII is decoded. One per search of a file.
class CFileDecoding {
public:
    explicit CFileDecoding(std::string_view bytes)
        : m_text(bytes)
    {
        constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
        if (bytes.starts_with(Utf8Mark) && IsValidUtf8(bytes.substr(Utf8Mark.size()))) {
            m_text.remove_prefix(Utf8Mark.size());
            m_utf8 = true;
        }
    }
    // The text the editor shows, without the mark it takes off.
    std::string_view Text() const noexcept { return m_text; }
    QString Decode(std::string_view piece) const
    {
        if (!m_utf8)
            m_utf8 = IsValidUtf8(m_text);
        const QByteArrayView bytes(piece.data(), qsizetype(piece.size()));
        return *m_utf8 ? QString::fromUtf8(bytes) : platform::TextCodec::DecodeWindows1252(bytes);
    }

private:
    static bool IsValidUtf8(std::string_view bytes)
    {
        return platform::TextCodec::IsValidUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    std::string_view m_text;
    mutable std::optional<bool> m_utf8;
};

CFileTextMatcher::CFileTextMatcher(const CFindInFilesOptions& options)
    : m_options(options)
{
}

std::variant<CFileTextMatcher, QString> CFileTextMatcher::Create(const CFindInFilesOptions& options)
{
    CFileTextMatcher matcher(options);
    const RegexCase matchCase = options.matchCase ? RegexCase::Sensitive : RegexCase::Insensitive;
    QString literal = options.findText;
    if (options.regularExpression) {
        try {
            matcher.m_expression = CompileSearchExpression(options.findText, matchCase);
        } catch (const std::exception& error) {
            return QString::fromLocal8Bit(error.what());
        }
        const CSearchLiteralFilter filter = CSearchLiteralFilter::ForPattern(options.findText, matchCase);
        matcher.m_singleLine = filter.IsSingleLine();
        literal = filter.Literal();
        if (!matcher.m_singleLine) {
            for (const QString& required : filter.RequiredLiterals()) {
                if (IsAsciiText(required))
                    matcher.m_fileLiterals.push_back(
                        (options.matchCase ? required.toLatin1() : required.toLatin1().toLower())
                            .toStdString());
            }
        }
        matcher.m_asciiExpression = CompileAsciiSearchExpression(options.findText, matchCase);
        if (matcher.m_asciiExpression && matcher.m_singleLine) {
            matcher.m_lineFinder = MakeLineFinder(options.findText, options.matchCase);
            matcher.m_anchored = options.findText.contains(u'^') || options.findText.contains(u'$');
        }
    }
    // Only ASCII has one byte form whatever a file's encoding.
    if (!literal.isEmpty() && IsAsciiText(literal)) {
        const QByteArray bytes = options.matchCase ? literal.toLatin1() : literal.toLatin1().toLower();
        matcher.m_prefilter.assign(bytes.constData(), std::size_t(bytes.size()));
    }
    return matcher;
}

bool CFileTextMatcher::IsBinary(std::string_view bytes) noexcept
{
    return std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

// Without case, the long s and the Kelvin sign match ASCII letters; a chunk
// that holds either in UTF-8 is searched line by line instead. A chunk of
// ASCII holds neither, which spares most files the scan.
bool CFileTextMatcher::PrefilterUsable(std::string_view chunk, bool asciiChunk) const noexcept
{
    if (m_prefilter.empty())
        return false;
    return m_options.matchCase || asciiChunk || !HoldsAsciiFoldingLetters(chunk);
}

bool CFileTextMatcher::HoldsAsciiFoldingLetters(std::string_view bytes) noexcept
{
    return FindBytes(bytes, 0, "\xC5\xBF") != std::string_view::npos
        || FindBytes(bytes, 0, "\xE2\x84\xAA") != std::string_view::npos;
}

// Where a literal of the pattern (in lower case without case) next occurs.
std::size_t CFileTextMatcher::FindLiteral(
    std::string_view bytes, std::size_t from, std::string_view literal) const noexcept
{
    return m_options.matchCase ? FindBytes(bytes, from, literal) : FindBytesFoldingCase(bytes, from, literal);
}

// Whether the bytes hold every literal that each match of a pattern
// spanning lines contains; a file without one of them holds no match.
bool CFileTextMatcher::MayHoldMatch(std::string_view bytes) const
{
    if (m_fileLiterals.empty())
        return true;
    if (!m_options.matchCase && HoldsAsciiFoldingLetters(bytes))
        return true;
    return std::all_of(m_fileLiterals.begin(), m_fileLiterals.end(),
        [&](const std::string& literal) { return FindLiteral(bytes, 0, literal) != std::string_view::npos; });
}

CFileSearchResult CFileTextMatcher::Search(std::string_view bytes, const std::atomic<bool>& stop) const
{
    CFileSearchResult result;
    const CFileDecoding decoding(bytes);
    try {
        if (m_singleLine)
            SearchLines(decoding, stop, result);
        else if (MayHoldMatch(decoding.Text()))
            SearchWhole(decoding, stop, result);
    } catch (const std::bad_alloc&) {
        result.error = QStringLiteral("out of memory");
    } catch (const std::exception& error) {
        result.error = QString::fromLocal8Bit(error.what());
    }
    return result;
}

void CFileTextMatcher::SearchLines(
    const CFileDecoding& decoding, const std::atomic<bool>& stop, CFileSearchResult& result) const
{
    const std::string_view bytes = decoding.Text();
    int lineNumber = 1;
    const auto report = [&](std::string_view line) {
        if (std::optional<CFileHit> hit = MatchLine(WithoutLineBreak(line), decoding)) {
            hit->line = hit->endLine = lineNumber;
            result.hits.push_back(std::move(*hit));
        }
    };
    if (m_prefilter.empty() && !m_asciiExpression) {
        for (std::size_t start = 0; start < bytes.size(); ++lineNumber) {
            if (lineNumber % StopCheckLines == 0 && stop.load(std::memory_order_relaxed))
                return;
            const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
            report(bytes.substr(start, end - start));
            start = end + 1;
        }
        return;
    }
    // Only lines that hold a candidate are looked at, found by a search of a
    // whole chunk; the lines between are only counted. The candidate is the
    // literal, or else (for a pattern of ASCII that keeps within a line, in a
    // chunk of ASCII) a match of the narrow expression, which a line can
    // only hold where the chunk does.
    std::size_t counted = 0; // line breaks before this offset are in lineNumber
    for (std::size_t chunkStart = 0; chunkStart < bytes.size();) {
        if (stop.load(std::memory_order_relaxed))
            return;
        std::size_t chunkEnd = std::min(chunkStart + ChunkBytes, bytes.size());
        if (chunkEnd < bytes.size())
            chunkEnd = std::min(bytes.find('\n', chunkEnd - 1) + 1, bytes.size());
        std::string_view chunk = bytes.substr(chunkStart, chunkEnd - chunkStart);
        // A literal with case is found by bytes whatever the chunk holds; in
        // every other case whether the chunk is ASCII decides the search.
        const bool asciiChunk = !(m_options.matchCase && !m_prefilter.empty()) && IsNarrowText(chunk);
        const bool prefilter = PrefilterUsable(chunk, asciiChunk);
        // A CR before a line break is no line end to the automaton.
        const bool finder
            = asciiChunk && m_lineFinder && !(m_anchored && std::memchr(chunk.data(), '\r', chunk.size()));
        const auto candidate = [&](std::size_t from) -> std::size_t {
            if (prefilter && !finder)
                return FindLiteral(chunk, from, m_prefilter);
            if (!asciiChunk)
                return from < chunk.size() ? from : std::string_view::npos; // every line
            if (finder) {
                re2::StringPiece found;
                if (from >= chunk.size()
                    || !m_lineFinder->Match(re2::StringPiece(chunk.data(), chunk.size()), from, chunk.size(),
                        re2::RE2::UNANCHORED, &found, 1))
                    return std::string_view::npos;
                return std::size_t(found.data() - chunk.data());
            }
            thread_local boost::match_results<const char*> match;
            if (from >= chunk.size()
                || !boost::regex_search(chunk.data() + from, chunk.data() + chunk.size(), match,
                    *m_asciiExpression,
                    flags::match_not_null | (from > 0 ? flags::match_prev_avail : flags::match_default)))
                return std::string_view::npos;
            return std::size_t(match[0].first - chunk.data());
        };
        for (std::size_t at = candidate(0); at != std::string_view::npos;) {
            const std::size_t before = at == 0 ? std::string_view::npos : chunk.rfind('\n', at - 1);
            const std::size_t lineStart = before == std::string_view::npos ? 0 : before + 1;
            const std::size_t lineEnd = std::min(chunk.find('\n', at), chunk.size());
            lineNumber += int(std::count(
                bytes.begin() + qsizetype(counted), bytes.begin() + qsizetype(chunkStart + lineStart), '\n'));
            counted = chunkStart + lineStart;
            report(chunk.substr(lineStart, lineEnd - lineStart));
            at = candidate(lineEnd + 1);
        }
        chunkStart = chunkEnd;
    }
}

namespace {

// Every line that holds the start of a match of the whole text, which may
// span lines (at most one hit per line). `search` finds the next match from a
// place and says whether there is one; `lineText` makes a hit's line text.
template <typename Char, typename Search, typename LineText>
void CollectHitsOfWholeText(const Char* begin, const Char* end, const Search& search,
    const LineText& lineText, const std::atomic<bool>& stop, std::vector<CFileHit>& hits)
{
    std::vector<std::ptrdiff_t> lineStarts { 0 };
    for (const Char* at = std::find(begin, end, Char('\n')); at != end;
         at = std::find(at + 1, end, Char('\n')))
        lineStarts.push_back(at - begin + 1);
    const auto lineOf = [&](std::ptrdiff_t offset) {
        return std::ptrdiff_t(
                   std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin())
            - 1;
    };
    boost::match_results<const Char*> match;
    auto matchFlags = flags::match_not_null;
    std::ptrdiff_t lastLine = -1;
    for (const Char* from = begin; from < end && !stop.load(std::memory_order_relaxed);) {
        if (!search(from, end, match, matchFlags))
            return;
        const std::ptrdiff_t start = match[0].first - begin;
        const std::ptrdiff_t stopAt = match[0].second - begin;
        const std::ptrdiff_t line = lineOf(start);
        if (line != lastLine) {
            lastLine = line;
            const std::ptrdiff_t endLine = lineOf(stopAt);
            const std::ptrdiff_t lineEnd
                = line + 1 < std::ptrdiff_t(lineStarts.size()) ? lineStarts[line + 1] - 1 : end - begin;
            hits.push_back(CFileHit { int(line + 1), int(start - lineStarts[line]), int(endLine + 1),
                int(stopAt - lineStarts[endLine]), lineText(begin + lineStarts[line], begin + lineEnd) });
        }
        from = match[0].second;
        matchFlags |= flags::match_prev_avail;
    }
}

} // namespace

// Patterns that may match across lines see the whole text at once: a text
// of ASCII without CR as its bytes, with the narrow expression (the two
// expressions agree on ASCII), any other decoded with CR LF as LF.
void CFileTextMatcher::SearchWhole(
    const CFileDecoding& decoding, const std::atomic<bool>& stop, CFileSearchResult& result) const
{
    const std::string_view bytes = decoding.Text();
    if (m_asciiExpression && IsNarrowText(bytes) && !std::memchr(bytes.data(), '\r', bytes.size())) {
        CollectHitsOfWholeText(
            bytes.data(), bytes.data() + bytes.size(),
            [&](const char* from, const char* end, boost::match_results<const char*>& match,
                flags::match_flag_type matchFlags) {
                return boost::regex_search(from, end, match, *m_asciiExpression, matchFlags, bytes.data());
            },
            [](const char* from, const char* to) { return QString::fromLatin1(from, to - from); }, stop,
            result.hits);
        return;
    }
    QString text = decoding.Decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const auto* begin = reinterpret_cast<const UChar*>(text.utf16());
    CollectHitsOfWholeText(
        begin, begin + text.size(),
        [&](const UChar* from, const UChar* end, boost::match_results<const UChar*>& match,
            flags::match_flag_type matchFlags) {
            return boost::u32regex_search(from, end, match, *m_expression, matchFlags, begin);
        },
        [](const UChar* from, const UChar* to) {
            return QString(reinterpret_cast<const QChar*>(from), to - from);
        },
        stop, result.hits);
}

std::optional<CFileHit> CFileTextMatcher::MatchLine(
    std::string_view line, const CFileDecoding& decoding) const
{
    if (m_asciiExpression && IsNarrowText(line)) {
        // Kept per thread: a search runs on many lines and must not allocate for each.
        thread_local boost::match_results<const char*> match;
        if (!boost::regex_search(
                line.data(), line.data() + line.size(), match, *m_asciiExpression, flags::match_not_null))
            return std::nullopt;
        return CFileHit { 0, int(match[0].first - line.data()), 0, int(match[0].second - line.data()),
            QString::fromLatin1(line.data(), qsizetype(line.size())) };
    }
    const QString text = decoding.Decode(line);
    return m_expression ? MatchExpression(text) : MatchPlain(text);
}

// The first occurrence that, with whole word on, touches no letter or digit.
std::optional<CFileHit> CFileTextMatcher::MatchPlain(const QString& text) const
{
    const QString& find = m_options.findText;
    const Qt::CaseSensitivity cs = m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(find, 0, cs); at >= 0 && !find.isEmpty();
         at = text.indexOf(find, at + 1, cs)) {
        const qsizetype end = at + find.size();
        if (m_options.wholeWord
            && ((at > 0 && QChar::isLetterOrNumber(CodePointBefore(text, at)))
                || (end < text.size() && QChar::isLetterOrNumber(CodePointAt(text, end)))))
            continue;
        return CFileHit { 0, int(at), 0, int(end), text };
    }
    return std::nullopt;
}

std::optional<CFileHit> CFileTextMatcher::MatchExpression(const QString& text) const
{
    const auto* begin = reinterpret_cast<const UChar*>(text.utf16());
    thread_local boost::match_results<const UChar*> match;
    if (!boost::u32regex_search(begin, begin + text.size(), match, *m_expression, flags::match_not_null))
        return std::nullopt;
    return CFileHit { 0, int(match[0].first - begin), 0, int(match[0].second - begin), text };
}
