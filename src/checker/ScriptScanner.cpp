/*
 * Turns one script text into tokens for a parser, each with its line and column. Next skips white
 * space, lets the language's ScanCharacter make raw tokens, passes them through ApplyTokenRules
 * until one survives, then calls ApplyYieldRules once. Peek runs the same scan without the rules
 * and puts back the state it moved. Scan, bracket counts and messages share m_position, m_line and
 * m_lineStart, so a handler that crosses a line break has to keep these three in step.
 */
#include "checker/ScriptScanner.h"

#include "base/Utilities.h"
#include "checker/CheckerOutput.h"
#include "checker/CheckerTexts.h"
#include "checker/PageModel.h"
#include "platform/grammar/SyntaxErrorReport.h"

using namespace Qt::StringLiterals;

bool IsAsciiLetter(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c) noexcept
{
    return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsScriptWhiteSpace(char16_t c) noexcept
{
    // Tab to carriage return is the range 9 to 13, so both line-end characters pass as white space
    // here; SkipWhiteSpace gives them their special treatment.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// What a peek saves and restores.
struct CScriptScanner::SavedState {
    int line;
    int lastToken;
    bool flag;
    int braceDepth;
    int parenDepth;
    int bracketDepth;
    const char16_t* tokenStart;
    const char16_t* position;
    const char16_t* lineStart;
};

// Keeps the pointer, not a copy: the text must outlive the scanner and any use of a ParseValue's
// text. Columns on the first line count from the start of the text.
CScriptScanner::CScriptScanner(const char16_t* text, int firstLine, CHtmlPageOM& page)
    : m_textStart(text)
    , m_position(text)
    , m_tokenStart(text)
    , m_lineStart(text)
    , m_line(firstLine)
    , m_page(page)
{
}

CScriptScanner::~CScriptScanner() = default;

void CScriptScanner::SkipWhiteSpace()
{
    while (*m_position != u'\0' && IsScriptWhiteSpace(*m_position)) {
        // The line feed of a CR LF pair is the newline token.
        if (*m_position == u'\n' && m_position > m_textStart && m_position[-1] == u'\r')
            return;
        if (*m_position == u'\r') {
            ++m_line;
            ++m_position;
            m_lineStart = *m_position == u'\n' ? m_position + 1 : m_position;
            return;
        }
        ++m_position;
    }
}

// Unlike SkipWhiteSpace, counts a lone line feed too. The caller must stand on a break, since any
// other character would be counted as one, and must store the answer itself: m_position does not
// move.
const char16_t* CScriptScanner::PassLineBreak(const char16_t* at)
{
    ++m_line;
    at += at[0] == u'\r' && at[1] == u'\n' ? 2 : 1;
    m_lineStart = at;
    return at;
}

int CScriptScanner::ScanOne()
{
    const char16_t c = *m_position++;
    return ScanCharacter(c);
}

int CScriptScanner::Next(ParseValue& value)
{
    // A pushed-back token skips the scan and both sets of rules, and shares the text and position
    // of the last token scanned.
    if (m_pushedBack != NoToken) {
        m_lastToken = m_pushedBack;
        m_pushedBack = NoToken;
        value = m_value;
        return m_lastToken;
    }
    m_value.text = nullptr;
    m_value.length = 0;
    SkipWhiteSpace();
    m_tokenStart = m_position;
    int token = EndOfInput;
    if (*m_position != u'\0')
        token = ApplyTokenRules(ScanOne());
    while (token == NoToken) {
        SkipWhiteSpace();
        m_tokenStart = m_position;
        if (*m_position == u'\0') {
            token = EndOfInput;
            break;
        }
        token = ApplyTokenRules(ScanOne());
    }
    token = ApplyYieldRules(token);
    // m_line is read after the scan, so a token that spans lines carries the line it ends on.
    m_value
        = { m_tokenStart, int(m_position - m_tokenStart), m_line, int(m_tokenStart - m_lineStart), nullptr };
    m_lastToken = token;
    value = m_value;
    return token;
}

int CScriptScanner::Peek(bool skipNewlines)
{
    const SavedState saved { m_line, m_lastToken, PeekProtectedFlag(), m_braceDepth, m_parenDepth,
        m_bracketDepth, m_tokenStart, m_position, m_lineStart };
    // Silences Report, so a message comes once, when Next scans the same characters.
    m_peeking = true;
    int token = EndOfInput;
    for (;;) {
        SkipWhiteSpace();
        m_tokenStart = m_position;
        if (*m_position == u'\0') {
            token = EndOfInput;
            break;
        }
        token = ScanOne();
        if (token != NoToken && !(skipNewlines && token == NewlineToken()))
            break;
    }
    m_peeking = false;
    m_line = saved.line;
    m_lastToken = saved.lastToken;
    PeekProtectedFlag() = saved.flag;
    m_braceDepth = saved.braceDepth;
    m_parenDepth = saved.parenDepth;
    m_bracketDepth = saved.bracketDepth;
    m_tokenStart = saved.tokenStart;
    m_position = saved.position;
    m_lineStart = saved.lineStart;
    return token;
}

// Each kind has its own count, so "([)]" ends with all at zero and no message. Characters other
// than round and square brackets go to the brace count, so pass only brackets. The token is the
// character's own code.
int CScriptScanner::Bracket(char16_t c)
{
    int* depth = nullptr;
    QStringView message;
    switch (c) {
    case u'(':
    case u')':
        depth = &m_parenDepth;
        message = checktext::TooManyCloseParentheses;
        break;
    case u'[':
    case u']':
        depth = &m_bracketDepth;
        message = checktext::TooManyCloseBrackets;
        break;
    default:
        depth = &m_braceDepth;
        message = checktext::TooManyCloseBraces;
        break;
    }
    if (c == u'(' || c == u'[' || c == u'{') {
        ++*depth;
    } else if (--*depth < 0) {
        Report(message);
    }
    return c;
}

void CScriptScanner::ReportControlInString()
{
    Report(checktext::ControlCharacterInString);
}

void CScriptScanner::Report(QStringView message)
{
    if (!m_peeking)
        ReportScriptFinding(message.toString(), m_line, m_page.Path());
}

QString CScriptScanner::TokenName(int token) const
{
    switch (token) {
    case EndOfInput:
        return u"[end of file]"_s;
    case 7:
        return u"'\\a'"_s;
    case 8:
        return u"'\\b'"_s;
    case 9:
        return u"'\\t'"_s;
    case 10:
        return u"'\\n'"_s;
    case 11:
        return u"'\\v'"_s;
    case 12:
        return u"'\\f'"_s;
    case 13:
        return u"'\\r'"_s;
    case ErrorToken:
        return u"[error]"_s;
    default:
        break;
    }
    // The language's names go first, so they also win for numbers in the printable range below.
    const QString named = NamedTokenName(token);
    if (!named.isEmpty())
        return named;
    if (token >= 32 && token < 127)
        return u"'%1'"_s.arg(QChar(token));
    return u"char %1"_s.arg(token);
}

void CScriptScanner::ReportSyntaxError(QStringView message)
{
    // The name comes from m_lastToken and the place from m_tokenStart; Peek restores both, so a
    // peek before the error does not shift the report.
    const QString text = message.toString() + u" at "_s + TokenName(m_lastToken) + u'\n';
    const platform::grammar::SyntaxErrorPlace place { m_textStart, m_lineStart, m_line, m_tokenStart };
    const platform::grammar::SyntaxErrorReport report
        = platform::grammar::BuildSyntaxErrorReport(text, place, GetTabSizeForFile(m_page.Path()));
    ReportScriptFinding(report.text, report.line, m_page.Path());
}
