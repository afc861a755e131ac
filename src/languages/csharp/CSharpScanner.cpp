/*
 * Cuts NUL-terminated C# text into the tokens the grammar reads, one per NextToken call. ScanOne
 * skips blanks, notes where the token starts and lets ScanByFirstByte choose a scan function by
 * the byte just consumed; comments and directives answer Skip and the loop goes round again. The
 * functions share m_position, which marks the token's end when they return, and the line state,
 * which StepOverLineBreak must update whenever a break is consumed. Some kinds depend on what
 * follows or on earlier tokens, so tokens must be taken in source order.
 */
#include "languages/csharp/CSharpScanner.h"

#include "languages/csharp/CSharpKeywordTable.h"
#include "languages/csharp/CSharpLookahead.h"
#include "languages/csharp/CSharpParseListener.h"
#include "languages/csharp/CSharpTokens.h"
#include "platform/grammar/ParseToken.h"

#include <cstring>
#include <string_view>

namespace {

// Byte classes. Bytes of 128 and more are the units of characters beyond
// ASCII in UTF-8: they count as letters, so such identifiers stay one word.
bool IsBlank(unsigned char c) noexcept
{
    // The range from tab to carriage return includes both line break characters, so a caller that
    // consumes blanks must also count lines.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(unsigned char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(unsigned char c) noexcept
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAsciiLetter(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Control characters that end the token stream.
bool EndsText(unsigned char c) noexcept
{
    // Leaves out 0x09 to 0x0D, which are blanks. ScanOne tests this at a token's first byte only.
    return (c >= 0x01 && c <= 0x08) || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

bool IsStatementKeyword(int kind) noexcept
{
    switch (kind) {
    case t_do:
    case t_fixed:
    case t_for:
    case t_foreach:
    case t_if:
    case t_lock:
    case t_sizeof:
    case t_using:
    case t_while:
        return true;
    default:
        return false;
    }
}

// A byte order mark that opens a file is not part of its text.
const char* AfterByteOrderMark(const char* text) noexcept
{
    // The comparison stops at a NUL, so a text shorter than three bytes is not read past its end.
    return std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
}

bool IsNumberSuffix(char c) noexcept
{
    // The view leaves out the literal's terminator, so the NUL at the end of the text is not taken
    // for a suffix.
    return std::string_view("dDfFlLuUmM").find(c) != std::string_view::npos;
}

} // namespace

// The other pointers copy m_textStart, so it must be declared before them. Starting after the mark
// gives the first byte of the text column 0.
CCSharpScanner::CCSharpScanner(const char* text, CCSharpParseListener& listener)
    : m_textStart(AfterByteOrderMark(text))
    , m_position(m_textStart)
    , m_tokenStart(m_textStart)
    , m_lineStart(m_textStart)
    , m_tokenLineStart(m_textStart)
    , m_listener(listener)
{
}

int CCSharpScanner::NextToken(CParseToken& token)
{
    // Once stopped, the scanner answers t_error for good and does not ask the listener again; the
    // token is left untouched.
    if (m_stopped || !m_listener.ContinueScan()) {
        m_stopped = true;
        return t_error;
    }
    token.ClearText();
    const int kind = ScanOne();
    token.rawText = m_tokenStart;
    // Measured after the scan, from m_tokenStart, which a scan function may have moved: for @class
    // the raw text is "class".
    token.rawLength = int32_t(m_position - m_tokenStart);
    token.textLength = 0;
    token.modifiers = 0;
    token.next = nullptr;
    token.line = m_tokenLine;
    token.column = int32_t(m_tokenStart - m_tokenLineStart);
    m_kindBeforeLast = m_lastKind;
    // Stored before TokenAtEnd is asked, so a kind the listener supplies at the end does not enter
    // this history.
    m_lastKind = kind;
    return kind == t_end_of_text ? m_listener.TokenAtEnd() : kind;
}

int CCSharpScanner::ScanOne()
{
    for (;;) {
        SkipBlanks();
        // Noted again in each round, so a token after a comment starts at its own first byte and
        // not at the comment's.
        m_tokenStart = m_position;
        m_tokenLine = m_line;
        m_tokenLineStart = m_lineStart;
        const auto first = static_cast<unsigned char>(*m_position);
        // Tested before the position moves: the scanner stays on this byte, and a further call
        // finds the end again.
        if (first == '\0' || EndsText(first))
            return t_end_of_text;
        ++m_position;
        const int kind = ScanByFirstByte(first);
        if (kind != Skip)
            return kind;
    }
}

bool CCSharpScanner::StepOverLineBreak()
{
    // "\r\n" is one break, and a lone '\r' or '\n' is one too. On any other byte nothing moves, so
    // callers can use the answer to choose between a break and a plain step.
    if (*m_position == '\r') {
        ++m_position;
        if (*m_position == '\n')
            ++m_position;
    } else if (*m_position == '\n') {
        ++m_position;
    } else {
        return false;
    }
    ++m_line;
    m_lineStart = m_position;
    return true;
}

void CCSharpScanner::SkipBlanks()
{
    while (IsBlank(static_cast<unsigned char>(*m_position))) {
        if (!StepOverLineBreak())
            ++m_position;
    }
}

bool CCSharpScanner::Accept(char second) noexcept
{
    // Moves only on a match, so calls can be chained: for ">>=" the '>' case fails on '=', takes
    // '>' and then takes '='.
    if (*m_position != second)
        return false;
    ++m_position;
    return true;
}

int CCSharpScanner::ScanByFirstByte(unsigned char first)
{
    // Must come before the word test, which also accepts '$' as a first byte.
    if (first == '$' && OpensInterpolatedString(m_position))
        return ScanDollar();
    if (IsAsciiLetter(first) || first == '_' || first == '$' || first >= 0x80)
        return ScanWord();
    // In ".5" the point starts a number; a point without a digit after it falls through to the
    // default case.
    if (IsDigit(first) || (first == '.' && IsDigit(static_cast<unsigned char>(*m_position))))
        return ScanNumber();
    switch (first) {
    case '"':
        // Three quotes open a raw string, except after '@': in @"""a""" the second and third
        // quotes are one doubled quote inside a verbatim string.
        return !m_verbatim && m_position[0] == '"' && m_position[1] == '"' ? ScanRawString() : ScanString();
    case '\'':
        return ScanCharacter();
    case '@':
        if (*m_position == '"') {
            // The flag carries the '@' over to the next round, where the quote becomes the token's
            // first byte and ScanString reads and clears the flag.
            m_verbatim = true;
            return Skip;
        }
        if (m_position[0] == '$' && m_position[1] == '"') {
            ++m_position;
            return ScanInterpolatedString(true);
        }
        return ScanEscapedName();
    case '#':
        // Only the directive's own line is skipped, so the code in every branch of an #if is
        // scanned.
        SkipToLineEnd();
        return Skip;
    case '/':
        if (Accept('*')) {
            SkipBlockComment();
            return Skip;
        }
        if (Accept('/')) {
            SkipToLineEnd();
            return Skip;
        }
        return Accept('=') ? t_op_assigndivide : '/';
    case '(':
        return ScanOpenParenthesis();
    case '?':
        return ScanQuestion();
    case ')':
        return ScanCloseParenthesis();
    case '*':
        return ScanStar();
    case '[':
        return ScanOpenBracket();
    case ']':
        return ScanCloseBracket();
    case '&':
        return Accept('&') ? t_op_land : Accept('=') ? t_op_assignand : '&';
    case '|':
        return Accept('|') ? t_op_lor : Accept('=') ? t_op_assignor : '|';
    case '+':
        return Accept('+') ? t_op_inc : Accept('=') ? t_op_assignplus : '+';
    case '-':
        return Accept('-') ? t_op_dec : Accept('=') ? t_op_assignminus : Accept('>') ? t_op_ptr : '-';
    case '<':
        if (Accept('='))
            return t_op_le;
        if (Accept('<'))
            return Accept('=') ? t_op_assignshiftleft : t_op_shiftleft;
        return '<';
    case '>':
        if (Accept('='))
            return t_op_ge;
        if (Accept('>'))
            return Accept('=') ? t_op_assignshiftright : t_op_shiftright;
        return '>';
    case '=':
        return Accept('=') ? t_op_eq : Accept('>') ? t_op_lambda : '=';
    case '!':
        return ScanExclamation();
    case '%':
        return Accept('=') ? t_op_assignmod : '%';
    case '^':
        return Accept('=') ? t_op_assignoreor : '^';
    case '\\':
        return ScanBackslash();
    default:
        // ',' ':' ';' '{' '}' '~', the back quote and any other
        // character stand for themselves; the parser rejects what it cannot use.
        return first;
    }
}

void CCSharpScanner::TakeNameBytes(bool moreThanAscii)
{
    for (;;) {
        const auto c = static_cast<unsigned char>(*m_position);
        if (IsAsciiLetter(c) || IsDigit(c) || c == '_' || (moreThanAscii && (c >= 0x80 || c == '$')))
            ++m_position;
        else if (c == '\\' && (m_position[1] == 'u' || m_position[1] == 'U'))
            m_position += 2;
        else
            return;
    }
}

int CCSharpScanner::ScanWord()
{
    TakeNameBytes(false);
    // Units beyond ASCII continue a name: they are the rest of its letters.
    while (static_cast<unsigned char>(*m_position) >= 0x80) {
        ++m_position;
        TakeNameBytes(false);
    }
    const std::string_view word(m_tokenStart, std::size_t(m_position - m_tokenStart));
    const int keyword = CSharpKeywordTable::Lookup(word);
    if (keyword == 0)
        return ScanName();
    // Handled before the plain return because ScanRef decides the kind of this keyword.
    if (keyword == t_ref)
        return ScanRef();
    if (IsStatementKeyword(keyword))
        m_statementKeyword = keyword;
    return keyword;
}

int CCSharpScanner::ScanEscapedName()
{
    // Drops the '@' from the token. No keyword lookup follows, so @class is an identifier.
    m_tokenStart = m_position;
    TakeNameBytes(true);
    return t_identifier;
}

int CCSharpScanner::ScanNumber()
{
    // The caller has already consumed the first byte, a digit or a point.
    const char first = m_position[-1];
    if (first == '0' && IsDigit(static_cast<unsigned char>(*m_position))) {
        while (IsDigit(static_cast<unsigned char>(*m_position)))
            ++m_position;
        TakeNumberSuffix();
        return t_integer_literal;
    }
    if (first == '0' && (*m_position == 'x' || *m_position == 'X')) {
        ++m_position;
        // The digits go first, so in 0x1FL the F is a digit and only the L is left as a suffix.
        while (IsHexDigit(static_cast<unsigned char>(*m_position)))
            ++m_position;
        TakeNumberSuffix();
        return t_integer_literal;
    }
    auto digits = [this] {
        while (IsDigit(static_cast<unsigned char>(*m_position)))
            ++m_position;
    };
    if (first != '.')
        digits();
    // A leading point is already consumed; a point after digits still has to be stepped over.
    if (first == '.' || *m_position == '.') {
        if (first != '.')
            ++m_position;
        digits();
    }
    if (*m_position == 'e' || *m_position == 'E') {
        // Looks ahead without moving: 1e+5 is taken whole, but in 2e+x no digit follows, so the
        // number ends before the 'e'.
        const char* exponent = m_position + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (IsDigit(static_cast<unsigned char>(*exponent))) {
            m_position = exponent;
            digits();
        }
    }
    TakeNumberSuffix();
    return t_real_literal;
}

void CCSharpScanner::TakeNumberSuffix() noexcept
{
    // One letter only: in 10UL the L starts a name of its own.
    if (IsNumberSuffix(*m_position))
        ++m_position;
}

int CCSharpScanner::ScanString()
{
    const bool verbatim = m_verbatim;
    // Cleared at once, so that the '@' affects this string alone, however the scan ends.
    m_verbatim = false;
    for (;;) {
        const auto c = static_cast<unsigned char>(*m_position);
        // The NUL is not consumed, so the next token is the end of the text.
        if (c == '\0')
            return t_string_literal;
        if (verbatim) {
            if (StepOverLineBreak())
                continue;
            ++m_position;
            // In @"a""b" the first quote after the a takes the second with it and the string goes
            // on; a quote without a second one closes it.
            if (c == '"' && !Accept('"'))
                return t_string_literal;
            continue;
        }
        // An unterminated string ends at its line's end; the break stays
        // for the line count.
        if (c == '\r' || c == '\n')
            return t_string_literal;
        ++m_position;
        if (c == '"')
            return t_string_literal;
        // Only these two escapes need care. In "a\\" the second backslash is consumed with the
        // first, so it cannot hide the closing quote. Other escapes are read as ordinary bytes.
        if (c == '\\' && (*m_position == '"' || *m_position == '\\'))
            ++m_position;
        else if (c < ' ' && c != '\t' && c != '\f' && c != '\b')
            return t_string_literal;
    }
}

int CCSharpScanner::ScanCharacter()
{
    for (;;) {
        const char c = *m_position;
        if (c == '\0')
            return t_character_literal;
        // Counts breaks inside the literal, so the lines of later tokens stay right.
        if (StepOverLineBreak())
            continue;
        ++m_position;
        if (c == '\'')
            return t_character_literal;
        // Takes the escaped byte along, so that '\'' does not end at its middle quote.
        if (c == '\\' && (*m_position == '\'' || *m_position == '\\'))
            ++m_position;
    }
}

// Tells a ')' that may close a cast from a plain one by what follows. In (T) x a name follows,
// which gives t_paren_no_operator; (a) + b and (a) is B give ')'. The look ahead moves neither the
// position nor the line count.
int CCSharpScanner::ScanCloseParenthesis()
{
    if (!m_parenthesisKeywords.empty()) {
        // Popped whatever the answer, to keep the stack in step with the parentheses. A nonzero
        // entry settles the kind without looking ahead.
        const int keyword = m_parenthesisKeywords.back();
        m_parenthesisKeywords.pop_back();
        if (keyword != 0)
            return ')';
    }
    const char* ahead = m_position;
    while (IsBlank(static_cast<unsigned char>(*ahead)))
        ++ahead;
    const auto next = static_cast<unsigned char>(*ahead);
    if ((!IsAsciiLetter(next) && !IsDigit(next) && next < 0x80) || csharplookahead::ClauseFollows(ahead))
        return ')';
    const std::string_view word(ahead, 2);
    // The blank after the word matters: in (T) island the name only begins with "is". Reading
    // ahead[2] is in bounds because the two bytes before it have already matched letters.
    const bool operatorFollows = (next == 'a' || next == 'i') && ahead[1] != '\0'
        && (word == "as" || word == "is") && IsBlank(static_cast<unsigned char>(ahead[2]));
    return operatorFollows ? ')' : t_paren_no_operator;
}

int CCSharpScanner::ScanStar()
{
    if (Accept('='))
        return t_op_assignstar;
    // Saved because the blanks skipped next may cross lines. If a lone '*' kept the new state, it
    // would include those blanks in its length.
    const char* afterStar = m_position;
    const int line = m_line;
    const char* lineStart = m_lineStart;
    SkipBlanks();
    auto closeCast = [this] {
        ++m_position;
        // The ')' closes a '(' like any other.
        if (!m_parenthesisKeywords.empty())
            m_parenthesisKeywords.pop_back();
        m_lineStart = m_line == m_tokenLine ? m_lineStart : m_position;
        return t_starparen;
    };
    if (*m_position == ')')
        return closeCast();
    if (*m_position == '*') {
        const char* second = m_position;
        // A run of stars directly before ')' joins it in one token, as in (int**).
        while (*m_position == '*')
            ++m_position;
        if (*m_position == ')')
            return closeCast();
        // Keeps just two stars: ***p gives t_starstar and then '*'.
        m_position = second + 1;
        m_lineStart = m_line == m_tokenLine ? m_lineStart : m_position;
        return t_starstar;
    }
    // Putting the line back as well keeps the breaks from being counted twice when the next token
    // skips the same blanks.
    m_position = afterStar;
    m_line = line;
    m_lineStart = lineStart;
    return '*';
}

int CCSharpScanner::ScanOpenBracket()
{
    if (Accept(']'))
        return t_rank_specifier;
    const char* ahead = m_position;
    // Blanks and commas up to a ']' make a rank specifier, as in [,] or [ , ].
    while (IsBlank(static_cast<unsigned char>(*ahead)) || *ahead == ',')
        ++ahead;
    if (*ahead != ']') {
        // One entry for each '[' returned as a token; a rank specifier includes its own ']' and
        // pushes none.
        m_bracketsOpenAttributes.push_back(OpensAttributeSection());
        return '[';
    }
    // Walks the bytes again, because the look ahead did not count line breaks.
    while (m_position < ahead) {
        if (!StepOverLineBreak())
            ++m_position;
    }
    ++m_position;
    if (m_line != m_tokenLine)
        m_lineStart = m_position;
    return t_rank_specifier;
}

int CCSharpScanner::ScanBackslash()
{
    const char next = *m_position;
    if (std::string_view("btnfr\"'\\").find(next) != std::string_view::npos && next != '\0') {
        ++m_position;
        return t_integer_literal;
    }
    if (next == 'u' || next == 'U') {
        // Back onto the backslash, so that TakeNameBytes reads it and the 'u' as the start of an
        // escape in a name.
        --m_position;
        return ScanWord();
    }
    return '\\';
}

void CCSharpScanner::SkipBlockComment()
{
    for (;;) {
        if (*m_position == '\0')
            return;
        if (StepOverLineBreak())
            continue;
        if (m_position[0] == '*' && m_position[1] == '/') {
            m_position += 2;
            return;
        }
        ++m_position;
    }
}

void CCSharpScanner::SkipToLineEnd()
{
    // Stops before the break, which SkipBlanks then consumes and counts.
    while (*m_position != '\0' && *m_position != '\r' && *m_position != '\n')
        ++m_position;
}
