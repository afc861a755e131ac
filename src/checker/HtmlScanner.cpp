/*
 * Walks the page text once from start to end and hands each tag to its handler in the tag table.
 * Run skips blanks, words and quoted text; at a "<" ScanTag builds a key and calls the handler
 * with this scanner, so the handler can read attributes from where the cursor stands. The cursor,
 * the line number and the line start are shared by all the methods, so each must leave the cursor
 * where the next one expects it. The zero that ends the string ends the scan.
 */
#include "checker/HtmlScanner.h"

#include "checker/CheckerOutput.h"
#include "checker/CheckerTexts.h"
#include "checker/HtmlElements.h"
#include "checker/HtmlTagTable.h"
#include "checker/ObjectModelContext.h"

using namespace Qt::StringLiterals;

namespace {

// The line of a position, counting line breaks as the scanner does.
int LineAt(const std::u16string& text, std::size_t position)
{
    int line = 1;
    for (std::size_t i = 0; i < position; ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && text[i + 1] != u'\n'))
            ++line;
    }
    return line;
}

bool IsAsciiLetterOrDigit(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsControl(char16_t c) noexcept
{
    return c < 32 || c == 127;
}

// The steps of the scan loop by character, below U+0080.
enum class Step { Skip, Quote, Tag, Word };

Step StepFor(char16_t c) noexcept
{
    if (c == u'"')
        return Step::Quote;
    if (c == u'<')
        return Step::Tag;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_')
        return Step::Word;
    // Control characters, blanks, digits and punctuation: one character.
    return Step::Skip;
}

} // namespace

bool CHtmlScanner::IsBlank(char16_t c) noexcept
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool CHtmlScanner::IsWordCharacter(char16_t c) noexcept
{
    // Every UTF-16 unit from U+0080 up counts as part of a word, so accented letters and surrogate
    // pairs are never split.
    return IsAsciiLetterOrDigit(c) || c == u'_' || c >= 0x80;
}

// The scanner works on its own copy of the text. The cursors point into that copy, so m_text must
// be initialised before them and must not be resized or assigned later.
CHtmlScanner::CHtmlScanner(const QString& text, CHtmlPageOM* page, const QString& path)
    : m_text(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))
    , m_cursor(m_text.c_str())
    , m_lineStart(m_text.c_str())
    , m_page(page)
    , m_path(path)
{
}

void CHtmlScanner::Run()
{
    // A zero inside the page would look like its end and stop the scan early. Zeros become blanks,
    // which keeps every offset as it was; only the first one is reported.
    const std::size_t firstNul = m_text.find(u'\0');
    if (firstNul != std::u16string::npos) {
        ReportScanMessage(LineAt(m_text, firstNul), checktext::NulInPage.toString());
        for (char16_t& c : m_text) {
            if (c == u'\0')
                c = u' ';
        }
    }
    SkipSpace();
    // Every branch moves the cursor by at least one character, which is what makes the loop end.
    while (*m_cursor != u'\0') {
        const char16_t c = *m_cursor;
        if (c >= 0x80) {
            SkipWord();
        } else {
            switch (StepFor(c)) {
            case Step::Quote:
                SkipQuotedText();
                break;
            case Step::Tag:
                ScanTag();
                break;
            case Step::Word:
                SkipWord();
                break;
            case Step::Skip:
                ++m_cursor;
                break;
            }
        }
        SkipSpace();
    }
}

void CHtmlScanner::PassLineBreak()
{
    // The cursor must stand on a CR or LF. The pair CR LF is passed as one break and so counts as
    // one line.
    ++m_line;
    m_lineStart = m_cursor + 1;
    m_cursor += m_cursor[0] == u'\r' && m_cursor[1] == u'\n' ? 2 : 1;
}

void CHtmlScanner::SkipSpace()
{
    while (*m_cursor != u'\0' && (IsControl(*m_cursor) || IsBlank(*m_cursor))) {
        if (*m_cursor == u'\r' || *m_cursor == u'\n')
            PassLineBreak();
        else
            ++m_cursor;
    }
}

void CHtmlScanner::SkipQuotedText()
{
    // Inside PRE a quote is ordinary text.
    if (FindContextOf<CHtmlPreOM>()) {
        ++m_cursor;
        return;
    }
    ++m_cursor;
    while (*m_cursor != u'\0' && *m_cursor != u'"') {
        // An escaped quote or backslash is passed as a pair, so that \" does not end the text.
        if (*m_cursor == u'\\' && (m_cursor[1] == u'"' || m_cursor[1] == u'\\')) {
            m_cursor += 2;
            continue;
        }
        if (*m_cursor == u'\n')
            ++m_line;
        ++m_cursor;
    }
    if (*m_cursor == u'"')
        ++m_cursor;
}

void CHtmlScanner::SkipWord()
{
    while (IsWordCharacter(*m_cursor))
        ++m_cursor;
}

void CHtmlScanner::ScanTag()
{
    // Comments are caught before a key is built, since their text may follow the dashes without a
    // blank.
    if (m_cursor[0] == u'<' && m_cursor[1] == u'!' && m_cursor[2] == u'-' && m_cursor[3] == u'-') {
        m_cursor += 4;
        SkipCommentBody();
        return;
    }
    // The key runs up to a blank, or up to and including ">": <br> gives "<BR>", while <a href=x>
    // gives "<A" and leaves the cursor on the blank before the attributes.
    const char16_t* start = m_cursor;
    while (*m_cursor != u'\0' && !IsBlank(*m_cursor)) {
        if (*m_cursor++ == u'>')
            break;
    }
    // A key without a row leaves the rest of the tag to the loop as text.
    RunHtmlTagHandler(QStringView(start, m_cursor - start).toString().toUpper(), *this);
}

void CHtmlScanner::SkipCommentBody()
{
    while (*m_cursor != u'\0') {
        // Blanks and line breaks may stand between the dashes and the ">", so "-- >" closes the
        // comment too. An unclosed comment runs to the end of the page.
        if (m_cursor[0] == u'-' && m_cursor[1] == u'-') {
            m_cursor += 2;
            SkipSpace();
            if (*m_cursor == u'>') {
                ++m_cursor;
                return;
            }
            continue;
        }
        ++m_cursor;
        SkipSpace();
    }
}

void CHtmlScanner::MarkTagPosition()
{
    m_tagPosition = { m_line, int(m_cursor - m_lineStart) };
}

void CHtmlScanner::SkipToTagEnd()
{
    // A ">" inside quotes does not end the tag, and a quote of the other kind is plain text there:
    // in title="it's > 1"> only the last ">" counts.
    bool inDouble = false;
    bool inSingle = false;
    while (*m_cursor != u'\0') {
        const char16_t c = *m_cursor;
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (c == u'>' && !inDouble && !inSingle) {
            ++m_cursor;
            return;
        } else if (c == u'\r' || c == u'\n') {
            PassLineBreak();
            continue;
        }
        ++m_cursor;
    }
}

bool CHtmlScanner::ReadAttributeName(QString& name)
{
    SkipSpace();
    const char16_t* start = m_cursor;
    while (*m_cursor != u'\0' && *m_cursor != u'>' && *m_cursor != u'=' && !IsBlank(*m_cursor))
        ++m_cursor;
    // False means that the cursor stands on ">", "=" or the end of the text. It stays there and
    // name is unchanged, so the caller has to deal with that character.
    if (m_cursor == start)
        return false;
    name = QStringView(start, m_cursor - start).toString();
    return true;
}

bool CHtmlScanner::ReadAttributeValue(const QString& name, QString& value, bool report)
{
    SkipSpace();
    // Without "=" the value stays as the caller passed it, so a default given beforehand makes the
    // result true.
    if (*m_cursor != u'=') {
        if (report)
            ReportScanMessage(-1, checktext::ValueMissing.toString().arg(name));
        return !value.isEmpty();
    }
    ++m_cursor;
    SkipSpace();
    const char16_t quote = *m_cursor;
    const char16_t* start = m_cursor;
    if (quote == u'"' || quote == u'\'') {
        SkipQuotedValue(quote);
        // Finds the end of the value whether or not the quote was closed: both "ab" and an
        // unclosed "ab at the end of the page give ab. The test against start keeps a lone opening
        // quote from being taken for its own closing one.
        const char16_t* end = m_cursor[-1] == quote && m_cursor - 1 > start ? m_cursor - 1 : m_cursor;
        if (end - start > 1)
            value = QStringView(start + 1, end - start - 1).toString();
    } else {
        SkipUnquotedValue();
        value = QStringView(start, m_cursor - start).toString();
    }
    return !value.isEmpty();
}

void CHtmlScanner::SkipQuotedValue(char16_t quote)
{
    // Steps over the opening quote, on which the cursor must stand; otherwise the loop would stop
    // at it right away.
    ++m_cursor;
    while (*m_cursor != u'\0') {
        if (*m_cursor == u'\\' && (m_cursor[1] == quote || m_cursor[1] == u'\\')) {
            m_cursor += 2;
            continue;
        }
        if (*m_cursor++ == quote)
            return;
    }
}

void CHtmlScanner::SkipDoubleQuoted()
{
    SkipQuotedValue(u'"');
}

void CHtmlScanner::SkipSingleQuoted()
{
    SkipQuotedValue(u'\'');
}

void CHtmlScanner::SkipUnquotedValue()
{
    while (*m_cursor != u'\0' && *m_cursor != u'>' && !IsBlank(*m_cursor))
        ++m_cursor;
}

void CHtmlScanner::SkipAttributeValue()
{
    // Expects the cursor to be past the "=" already; an "=" here would be taken as part of an
    // unquoted value.
    SkipSpace();
    if (*m_cursor == u'"')
        SkipDoubleQuoted();
    else if (*m_cursor == u'\'')
        SkipSingleQuoted();
    else
        SkipUnquotedValue();
}

bool CHtmlScanner::ExpectTagEnd(int line, QStringView tag)
{
    SkipSpace();
    if (*m_cursor == u'>') {
        ++m_cursor;
        return true;
    }
    // The cursor stays on the unexpected character, so the rest of the tag is still there to be
    // read.
    ReportExpected(line, u">", tag);
    return false;
}

// ---- messages ----

void CHtmlScanner::ReportUnknownAttribute(int line, QStringView attribute, QStringView tag)
{
    ReportScanMessage(line, checktext::UnknownAttribute.toString().arg(attribute, tag));
}

void CHtmlScanner::ReportMissingAttribute(int line, QStringView attribute, QStringView tag)
{
    ReportScanMessage(line, checktext::MissingAttribute.toString().arg(attribute, tag));
}

void CHtmlScanner::ReportBrowserOnlyAttribute(
    int line, QStringView browser, QStringView attribute, QStringView tag)
{
    // The order differs from the parameters: the message takes attribute, tag and then browser as
    // its first to third arguments.
    ReportScanMessage(line, checktext::BrowserOnlyAttribute.toString().arg(attribute, tag, browser));
}

void CHtmlScanner::ReportExpected(int line, QStringView text, QStringView tag)
{
    ReportScanMessage(line, checktext::Expected.toString().arg(text, tag));
}

void CHtmlScanner::ReportScanMessage(int line, const QString& message)
{
    // A line of -1 stands for the line the cursor is on now; other values are passed on unchanged.
    ReportHtmlFinding(message, line == -1 ? m_line : line, m_path);
}
