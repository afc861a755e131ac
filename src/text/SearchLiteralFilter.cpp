#include "text/SearchLiteralFilter.h"

#include "text/CaselessByteSearch.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Reads a pattern once: whether its matches stay inside one line (anything
// that could match a line break says no), the longest literal run at the top
// level that every match contains, and all such runs (none with alternation
// at the top level). It gives up at what it cannot read with certainty
// (flags, look-arounds, most escapes): no literal and not single-line.
class LiteralScan {
public:
    explicit LiteralScan(const QString& pattern)
        : m_pattern(pattern)
    {
        while (m_pos < m_pattern.size() && m_readable)
            Step();
        EndRun();
    }

    bool SingleLine() const { return m_singleLine && m_readable; }
    QString Literal() const { return SingleLine() && !m_alternation ? m_best : QString(); }
    QStringList RequiredLiterals() const { return m_readable && !m_alternation ? m_runs : QStringList(); }
    // Whether the literal is where every match starts.
    bool Leading() const { return !Literal().isEmpty() && m_bestStart == 0; }
    // Whether the pattern is nothing but its literal, of characters that
    // stand for themselves.
    bool WholeLiteral() const { return m_plain && Literal() == m_pattern; }

private:
    QChar At(qsizetype pos) const { return pos < m_pattern.size() ? m_pattern[pos] : QChar(); }
    void EndRun()
    {
        if (m_run.size() > m_best.size()) {
            m_best = m_run;
            m_bestStart = m_runStart;
        }
        if (!m_run.isEmpty())
            m_runs << m_run;
        m_run.clear();
        m_lastIsLiteral = false;
    }
    void Literal(QChar c, qsizetype at)
    {
        if (m_depth == 0) {
            if (m_run.isEmpty())
                m_runStart = at;
            m_run += c;
            m_lastIsLiteral = true;
        }
    }
    void Step();
    void Escape();
    void UnicodeProperty(bool negated);
    void Class();
    void Quantifier(QChar c);

    const QString& m_pattern;
    qsizetype m_pos = 0;
    int m_depth = 0; // group nesting; literals inside groups are not used
    bool m_readable = true; // false: gave up reading the pattern
    bool m_singleLine = true;
    bool m_alternation = false; // "|" at the top level: no literal is certain
    bool m_lastIsLiteral = false;
    bool m_plain = true; // every character so far is an ASCII one that stands for itself
    QString m_run;
    qsizetype m_runStart = 0; // where the current run starts in the pattern
    QString m_best;
    qsizetype m_bestStart = -1;
    QStringList m_runs; // every run at the top level, in pattern order
};

void LiteralScan::Step()
{
    const QChar c = m_pattern[m_pos++];
    const char16_t unit = c.unicode();
    if (!((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
            || QStringView(u" _-,;:=<>!\"'/@#%&~`").contains(c)))
        m_plain = false;
    switch (c.unicode()) {
    case u'\\':
        Escape();
        break;
    case u'[':
        Class();
        break;
    case u'(':
        if (At(m_pos) == u'?' || At(m_pos) == u'*')
            m_readable = false; // flags, look-arounds and verbs that can end the whole search
        EndRun();
        ++m_depth;
        break;
    case u')':
        EndRun();
        --m_depth;
        break;
    case u'|':
        if (m_depth == 0)
            m_alternation = true;
        EndRun();
        break;
    case u'^':
    case u'$':
        EndRun();
        break;
    case u'*':
    case u'+':
    case u'?':
    case u'{':
        Quantifier(c);
        break;
    case u'.':
    case u'\n':
    case u'\r':
        m_singleLine = false;
        EndRun();
        break;
    default:
        Literal(c, m_pos - 1);
    }
}

void LiteralScan::Escape()
{
    const QChar c = At(m_pos++);
    if (c.isNull()) {
        m_readable = false;
    } else if (c == u'd' || c == u'w' || c == u'b' || c == u'<' || c == u'>') {
        EndRun(); // classes and word boundaries that never touch a line break
    } else if (c == u'`' || c == u'\'' || c == u'B' || QStringView(u"sSDWhHvVRn").contains(c)) {
        // The start or end of the whole text, not of a line; "\B", which
        // the engine never accepts at the end of what it searches, though
        // it accepts it before a line break; classes that hold line breaks.
        m_singleLine = false;
        EndRun();
    } else if (c == u'p' || c == u'P') {
        UnicodeProperty(c == u'P');
    } else if (!c.isLetterOrNumber() && !c.isSpace() && c.unicode() < 128) {
        Literal(c, m_pos - 2);
    } else {
        m_readable = false; // \x.., \Q, back-references ...
    }
}

// "\p{Lu}", "\p{L*}": a general category of letters, marks, numbers,
// punctuation or symbols never holds a line break. Other categories and
// properties may ("\p{Cc}"), and so does a negated one; a one-letter name
// is one of the engine's own classes ("\p{S}" is a space, "\pV" a
// vertical space).
void LiteralScan::UnicodeProperty(bool negated)
{
    QString name;
    if (At(m_pos) == u'{') {
        const qsizetype close = m_pattern.indexOf(u'}', m_pos);
        if (close < 0) {
            m_readable = false;
            return;
        }
        name = m_pattern.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
    } else if (!At(m_pos).isNull()) {
        name = At(m_pos++);
    }
    const bool category = name.size() == 2 && (name[1].isLower() || name[1] == u'*')
        && QStringView(u"LMNPS").contains(name[0]);
    if (negated || !category)
        m_singleLine = false;
    EndRun();
}

void LiteralScan::Class()
{
    if (At(m_pos) == u'^') {
        m_singleLine = false; // a negated class matches line breaks
        ++m_pos;
    }
    if (At(m_pos) == u']')
        ++m_pos;
    while (m_pos < m_pattern.size() && m_pattern[m_pos] != u']') {
        // Escapes and named classes may include line breaks (and may hold
        // the ']' that seems to end the class), and so may a range from a
        // control character.
        if (m_pattern[m_pos] == u'\\' || m_pattern[m_pos] == u'[')
            m_readable = false;
        if (m_pattern[m_pos] < u' ')
            m_singleLine = false;
        ++m_pos;
    }
    ++m_pos;
    EndRun();
}

void LiteralScan::Quantifier(QChar c)
{
    if (c == u'{') {
        // A brace that does not open a repeat count is a literal brace, and
        // the pattern goes on after it; such rare patterns are searched whole.
        const auto countCharacter = [](QChar x) { return (x >= u'0' && x <= u'9') || x == u','; };
        while (m_pos < m_pattern.size() && countCharacter(m_pattern[m_pos]))
            ++m_pos;
        if (At(m_pos) != u'}') {
            m_readable = false;
            return;
        }
        ++m_pos;
    }
    // A lazy or possessive mark belongs to the quantifier.
    if (At(m_pos) == u'?' || At(m_pos) == u'+')
        ++m_pos;
    if (m_lastIsLiteral && c != u'+') {
        m_run.chop(1); // the repeated character may be absent
        if (!m_run.isEmpty() && m_run.back().isHighSurrogate())
            m_run.chop(1);
    }
    EndRun();
}

} // namespace

// With case folding the filter keeps only literals of ASCII characters: only
// two characters beyond ASCII fold onto ASCII letters (the long s and the
// Kelvin sign, both beyond Latin-1), so on lines without them a comparison
// without case finds exactly the places the folding expression can match.
// Lines that hold them are searched whole.
CSearchLiteralFilter CSearchLiteralFilter::ForPattern(const QString& pattern, RegexCase matchCase)
{
    CSearchLiteralFilter filter;
    const LiteralScan scan(pattern);
    filter.m_singleLine = scan.SingleLine();
    filter.m_literal = scan.Literal();
    filter.m_required = scan.RequiredLiterals();
    filter.m_leading = scan.Leading();
    filter.m_wholeLiteral = scan.WholeLiteral();
    filter.m_foldCase = matchCase == RegexCase::Insensitive;
    bool latin1 = true;
    bool ascii = true;
    for (const QChar c : filter.m_literal) {
        latin1 = latin1 && c.unicode() < 256;
        ascii = ascii && c.unicode() < 128;
    }
    if (filter.m_foldCase && !ascii) {
        filter.m_literal.clear();
        filter.m_leading = false;
    }
    if (latin1)
        filter.m_latin1
            = filter.m_foldCase ? filter.m_literal.toLatin1().toLower() : filter.m_literal.toLatin1();
    if (filter.m_foldCase && !filter.m_latin1.isEmpty())
        filter.m_caseless.emplace(
            std::string_view(filter.m_latin1.constData(), std::size_t(filter.m_latin1.size())),
            ByteFolding::Ascii);
    return filter;
}

bool CSearchLiteralFilter::AppliesTo(const CTextBufferIterator& line) const noexcept
{
    if (m_literal.isEmpty())
        return false;
    if (!m_foldCase || line.LineIsLatin1())
        return true;
    // Beyond Latin-1 only the long s and the Kelvin sign fold onto ASCII
    // letters; a line without them compares like its ASCII text.
    const QStringView text(static_cast<const char16_t*>(line.LineData()), line.LineLength());
    return !text.contains(QChar(0x017F)) && !text.contains(QChar(0x212A));
}

namespace {

// The first place at or after `from` where the needle starts. Lines are
// short: memchr for the first byte and a compare beat a general substring
// search, whose set-up dominates on a few bytes.
qsizetype FindBytes(const char* data, qsizetype length, qsizetype from, const QByteArray& needle)
{
    const qsizetype size = needle.size();
    for (qsizetype at = from; at + size <= length;) {
        const void* found = std::memchr(data + at, needle[0], size_t(length - size - at + 1));
        if (!found)
            return -1;
        at = static_cast<const char*>(found) - data;
        qsizetype i = 1;
        while (i < size && data[at + i] == needle[i])
            ++i;
        if (i == size)
            return at;
        ++at;
    }
    return -1;
}

// The same without case on UTF-16 units, for an ASCII needle in lower case.
qsizetype FindUnitsFoldingCase(
    const char16_t* units, qsizetype length, qsizetype from, const QByteArray& needle)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    const qsizetype size = needle.size();
    const char16_t first = char16_t(needle[0]);
    for (qsizetype at = from; at + size <= length; ++at) {
        if (lower(units[at]) != first)
            continue;
        qsizetype i = 1;
        while (i < size && lower(units[at + i]) == char16_t(needle[i]))
            ++i;
        if (i == size)
            return at;
    }
    return -1;
}

} // namespace

qsizetype CSearchLiteralFilter::FindInLine(const CTextBufferIterator& line, int from) const
{
    const int length = line.LineLength();
    if (line.LineIsLatin1()) {
        if (m_latin1.isEmpty() || from >= length)
            return -1;
        const auto* data = static_cast<const char*>(line.LineData());
        if (m_caseless) {
            const std::size_t found
                = m_caseless->Find(std::string_view(data, std::size_t(length)), std::size_t(from));
            return found == std::string_view::npos ? -1 : qsizetype(found);
        }
        return FindBytes(data, length, from, m_latin1);
    }
    const auto* units = static_cast<const char16_t*>(line.LineData());
    if (m_foldCase) // the literal is ASCII, so m_latin1 holds it in lower case
        return FindUnitsFoldingCase(units, length, from, m_latin1);
    return QStringView(units, length).indexOf(m_literal, from);
}
