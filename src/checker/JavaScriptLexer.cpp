/*
 * Turns script text into the grammar's tokens in two stages. ScanCharacter gets a character that
 * is already consumed, reads on from m_position and yields a token code, or NoToken for blanks and
 * comments. ApplyTokenRules then weighs that code against the last token and sometimes the next
 * one, and may drop it, turn it into a statement separator or push it back behind one. Both stages
 * share the for-header state: scanning `for` opens it, the matching parenthesis closes it, and the
 * semicolon rule reads it.
 */
#include "checker/JavaScriptLexer.h"

#include "JavaScriptGrammar.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// The named tokens in the order the grammar declares them.
constexpr const char16_t* TokenNames[] = { u"BREAK", u"CONTINUE", u"ELSE", u"EQ", u"FALSE", u"FOR",
    u"FUNCTION", u"GE", u"GT", u"IDENTIFIER", u"IF", u"IN", u"LE", u"LT", u"NE", u"NEW", u"NULL", u"NUMBER",
    u"RETURN", u"STRING", u"THIS", u"TRUE", u"WHILE", u"WITH", u"VAR", u"RESERVED", u"ESCAPE", u"EVAL",
    u"ISNAN", u"PARSEFLOAT", u"PARSEINT", u"UNESCAPE", u"EOL", u"ENDOFSTATEMENT", u"BEGININGOFFUNCTION",
    u"UNARYPLUS", u"UNARYMINUS", u"OP_INC", u"OP_DEC", u"OP_SHL", u"OP_SHR", u"OP_SHRR", u"OP_LE", u"OP_LT",
    u"OP_GE", u"OP_GT", u"OP_EQ", u"OP_NE", u"OP_LAND", u"OP_LOR", u"ASSIGN_ADD", u"ASSIGN_SUBTRACT",
    u"ASSIGN_MULTIPLY", u"ASSIGN_DIVIDE", u"ASSIGN_MOD", u"ASSIGN_SHL", u"ASSIGN_SHR", u"ASSIGN_SHRR",
    u"ASSIGN_BITWISE_AND", u"ASSIGN_BITWISE_OR", u"ASSIGN_BITWISE_XOR" };
// NamedTokenName indexes the array with token - JS_BREAK, so names and grammar tokens must change
// together. The two asserts catch a differing count, but not two names in swapped order.
static_assert(std::size(TokenNames) == 61);
static_assert(JS_ASSIGN_BITWISE_XOR - JS_BREAK + 1 == 61, "the grammar declares the named tokens in one run");

// Words of 32 characters or more are never keywords.
constexpr qsizetype MaxKeywordLength = 31;
// Characters from U+0080 up continue a word only while it is shorter than this.
constexpr qsizetype MaxHighCharacterWord = 255;

// The map is built on the first call and kept. Its keys are case-sensitive, so `While` is an
// ordinary identifier.
const QHash<QString, int>& KeywordMap()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> words {
            { u"break"_s, JS_BREAK },
            { u"continue"_s, JS_CONTINUE },
            { u"else"_s, JS_ELSE },
            { u"false"_s, JS_FALSE },
            { u"for"_s, JS_FOR },
            { u"function"_s, JS_FUNCTION },
            { u"if"_s, JS_IF },
            { u"in"_s, JS_IN },
            { u"new"_s, JS_NEW },
            { u"null"_s, JS_NULL },
            { u"return"_s, JS_RETURN },
            { u"this"_s, JS_THIS },
            { u"true"_s, JS_TRUE },
            { u"while"_s, JS_WHILE },
            { u"with"_s, JS_WITH },
            { u"var"_s, JS_VAR },
            { u"escape"_s, JS_ESCAPE },
            { u"eval"_s, JS_EVAL },
            { u"isNaN"_s, JS_ISNAN },
            { u"parseFloat"_s, JS_PARSEFLOAT },
            { u"parseInt"_s, JS_PARSEINT },
            { u"unescape"_s, JS_UNESCAPE },
        };
        // These words share one token, so the grammar can refuse them as names without telling
        // them apart.
        for (const QStringView reserved : { u"abstract", u"boolean", u"byte", u"case", u"catch", u"char",
                 u"class", u"const", u"default", u"do", u"double", u"extends", u"final", u"finally", u"float",
                 u"goto", u"implements", u"import", u"instanceof", u"int", u"interface", u"long", u"native",
                 u"package", u"private", u"protected", u"public", u"short", u"static", u"super", u"switch",
                 u"synchronized", u"throw", u"throws", u"transient", u"try", u"void" })
            words.insert(reserved.toString(), JS_RESERVED);
        return words;
    }();
    return map;
}

// Keywords that can only begin a statement. ApplyNewlineRule and ApplyOtherTokenRule put a
// separator before them where none was written.
bool IsStatementKeyword(int token) noexcept
{
    switch (token) {
    case JS_BREAK:
    case JS_CONTINUE:
    case JS_FOR:
    case JS_IF:
    case JS_RETURN:
    case JS_WHILE:
    case JS_WITH:
    case JS_VAR:
        return true;
    default:
        return false;
    }
}

// Tokens that are a complete operand by themselves. Two of them in a row cannot belong to one
// expression, which is how ApplyNewlineRule recognises a statement that ends at a line break.
bool IsOperandToken(int token) noexcept
{
    switch (token) {
    case JS_FALSE:
    case JS_IDENTIFIER:
    case JS_NULL:
    case JS_NUMBER:
    case JS_STRING:
    case JS_THIS:
    case JS_TRUE:
        return true;
    default:
        return false;
    }
}

} // namespace

CJavaScriptLexer::CJavaScriptLexer(const char16_t* text, int firstLine, CHtmlPageOM& page)
    : CScriptScanner(text, firstLine, page)
{
}

int CJavaScriptLexer::NewlineToken() const
{
    return JS_EOL;
}

QString CJavaScriptLexer::NamedTokenName(int token) const
{
    // Tokens outside the named run, such as single characters, get an empty name; the test also
    // keeps the index within the array.
    if (token < JS_BREAK || token > JS_ASSIGN_BITWISE_XOR)
        return {};
    return QString::fromUtf16(TokenNames[token - JS_BREAK]);
}

bool CJavaScriptLexer::Accept(char16_t c)
{
    if (*m_position != c)
        return false;
    ++m_position;
    return true;
}

int CJavaScriptLexer::ScanCharacter(char16_t c)
{
    // Tested first, so the switch and the letter tests below see ASCII only.
    if (c >= 0x80)
        return ScanWord();
    // Control characters other than white space end the scan as the end of the text does.
    if (c < 32 && c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r')
        return EndOfInput;
    switch (c) {
    case 127:
        return EndOfInput;
    case u'\n':
        SkipWhiteSpace();
        return JS_EOL;
    case u' ':
    case u'\t':
    case u'\v':
    case u'\f':
    // A carriage return yields no token, so CR LF gives a single JS_EOL, from the line feed.
    case u'\r':
        return NoToken;
    case u'!':
        return Accept(u'=') ? int(JS_OP_NE) : u'!';
    case u'"':
    case u'\'':
        return ScanString(c);
    case u'%':
        return Accept(u'=') ? int(JS_ASSIGN_MOD) : u'%';
    case u'&':
        return Accept(u'&') ? int(JS_OP_LAND) : Accept(u'=') ? int(JS_ASSIGN_BITWISE_AND) : u'&';
    case u'(':
    case u'[':
    case u']':
    case u'{':
    case u'}':
        return Bracket(c);
    case u')':
        return ScanCloseParenthesis();
    case u'*':
        return Accept(u'=') ? int(JS_ASSIGN_MULTIPLY) : u'*';
    case u'+':
        return Accept(u'+') ? int(JS_OP_INC) : Accept(u'=') ? int(JS_ASSIGN_ADD) : u'+';
    case u'-':
        return Accept(u'-') ? int(JS_OP_DEC) : Accept(u'=') ? int(JS_ASSIGN_SUBTRACT) : u'-';
    case u'.':
        // A point directly before a digit starts a number, as in `.5`; otherwise it is the member
        // operator.
        return IsAsciiDigit(*m_position) ? ScanNumber(c) : u'.';
    case u'/':
        return ScanSlash();
    case u'<':
        if (Accept(u'='))
            return JS_OP_LE;
        if (Accept(u'<'))
            return Accept(u'=') ? int(JS_ASSIGN_SHL) : int(JS_OP_SHL);
        return JS_OP_LT;
    case u'=':
        return Accept(u'=') ? int(JS_OP_EQ) : u'=';
    case u'>':
        if (Accept(u'='))
            return JS_OP_GE;
        // The longer operators are tried step by step: for `>>>=` the second and third `>` are
        // accepted, then `=`, which gives JS_ASSIGN_SHRR; `>>` followed by a blank ends as
        // JS_OP_SHR.
        if (!Accept(u'>'))
            return JS_OP_GT;
        if (Accept(u'>'))
            return Accept(u'=') ? int(JS_ASSIGN_SHRR) : int(JS_OP_SHRR);
        return Accept(u'=') ? int(JS_ASSIGN_SHR) : int(JS_OP_SHR);
    case u'\\':
        return ScanBackslash();
    case u'^':
        return Accept(u'=') ? int(JS_ASSIGN_BITWISE_XOR) : u'^';
    case u'|':
        return Accept(u'|') ? int(JS_OP_LOR) : Accept(u'=') ? int(JS_ASSIGN_BITWISE_OR) : u'|';
    default:
        break;
    }
    if (IsAsciiDigit(c))
        return ScanNumber(c);
    if (IsAsciiLetter(c) || c == u'_')
        return ScanWord();
    // "#", "$", ",", ":", ";", "?", "@", "`", "~": the character itself.
    return c;
}

// Compares the depth after the bracket is counted with the depth noted at `for`. In `for (i =
// f(x); ...)` noted at depth 0, the parenthesis after x leaves depth 1 and the header stays open;
// the last one returns to 0 and closes it. A peeked parenthesis changes nothing, since the parser
// has not reached it yet.
int CJavaScriptLexer::ScanCloseParenthesis()
{
    const int token = Bracket(u')');
    // The parenthesis that closes a for header ends it.
    if (!IsPeeking() && m_forHeader && m_parenDepth <= m_forParenDepth)
        m_forHeader = false;
    return token;
}

// Starts after the opening quote and yields JS_STRING however the string ends: at its quote, at
// the end of the text or at a control character.
int CJavaScriptLexer::ScanString(char16_t quote)
{
    for (;;) {
        const char16_t c = *m_position;
        if (c == u'\0')
            return JS_STRING;
        // Only an escaped quote of the same kind or an escaped backslash is skipped as a pair. In
        // "a\\" the two backslashes go together, so the quote after them still closes the string.
        if (c == u'\\' && (m_position[1] == quote || m_position[1] == u'\\')) {
            m_position += 2;
            continue;
        }
        if (c == quote) {
            ++m_position;
            return JS_STRING;
        }
        // The control character is reported but not consumed, so a line break here is scanned next
        // as a token of its own.
        if (c < 32 || c == 127) {
            ReportControlInString();
            return JS_STRING;
        }
        ++m_position;
    }
}

int CJavaScriptLexer::ScanNumber(char16_t first)
{
    // A zero followed by a digit takes digits only, with neither fraction nor exponent.
    if (first == u'0' && IsAsciiDigit(*m_position)) {
        while (IsAsciiDigit(*m_position))
            ++m_position;
    } else if (first == u'0' && (*m_position == u'x' || *m_position == u'X')) {
        ++m_position;
        while (IsHexDigit(*m_position))
            ++m_position;
    } else {
        // `1.5e-3` takes 1, the point, 5, then e, the minus and 3. After a leading point the
        // integer part is skipped. Each part may be empty, so `1.` is one number.
        if (first != u'.') {
            while (IsAsciiDigit(*m_position))
                ++m_position;
            Accept(u'.');
        }
        while (IsAsciiDigit(*m_position))
            ++m_position;
        if (Accept(u'e') || Accept(u'E')) {
            if (!Accept(u'+'))
                Accept(u'-');
            while (IsAsciiDigit(*m_position))
                ++m_position;
        }
    }
    // One letter d, f or l in either case belongs to the number, so `10L` is a single token.
    if (QStringView(u"dDfFlL").contains(QChar(*m_position)) && *m_position != u'\0')
        ++m_position;
    return JS_NUMBER;
}

// The length counts from m_tokenStart and so includes the first character, which ScanCharacter
// consumed. ASCII letters and digits extend a word without limit.
int CJavaScriptLexer::ScanWord()
{
    for (;;) {
        const char16_t c = *m_position;
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_')
            ++m_position;
        else if (c >= 0x80 && m_position - m_tokenStart < MaxHighCharacterWord)
            ++m_position;
        else
            break;
    }
    const qsizetype length = m_position - m_tokenStart;
    if (length > MaxKeywordLength)
        return JS_IDENTIFIER;
    const auto found = KeywordMap().constFind(QStringView(m_tokenStart, length).toString());
    if (found == KeywordMap().cend())
        return JS_IDENTIFIER;
    // The depth is noted before the header's own parenthesis opens, which is what
    // ScanCloseParenthesis relies on. A `for` that is only peeked at must not open a header.
    if (*found == JS_FOR && !IsPeeking()) {
        m_forHeader = true;
        m_forParenDepth = m_parenDepth;
    }
    return *found;
}

int CJavaScriptLexer::ScanSlash()
{
    if (Accept(u'*')) {
        // Line breaks inside the comment go through PassLineBreak and yield no JS_EOL, so they
        // cannot end a statement. An unclosed comment runs to the end of the text.
        while (*m_position != u'\0' && !(m_position[0] == u'*' && m_position[1] == u'/')) {
            if (*m_position == u'\r' || *m_position == u'\n')
                m_position = PassLineBreak(m_position);
            else
                ++m_position;
        }
        if (*m_position != u'\0')
            m_position += 2;
        return NoToken;
    }
    if (Accept(u'/')) {
        // Stops before the line break, so that it still yields JS_EOL and can end the statement.
        while (*m_position != u'\0' && *m_position != u'\r' && *m_position != u'\n')
            ++m_position;
        return NoToken;
    }
    return Accept(u'=') ? int(JS_ASSIGN_DIVIDE) : u'/';
}

int CJavaScriptLexer::ScanBackslash()
{
    const char16_t c = *m_position;
    if (c != u'\0' && QStringView(u"btnfr\"'\\").contains(QChar(c))) {
        ++m_position;
        return JS_NUMBER;
    }
    if (c == u'u') {
        ++m_position;
        while (IsHexDigit(*m_position))
            ++m_position;
        return JS_NUMBER;
    }
    return u'\\';
}

// ---- token rules ----

int CJavaScriptLexer::ApplyTokenRules(int token)
{
    // Codes of zero or below are not grammar tokens and pass unchanged.
    if (token <= 0)
        return token;
    if (token == u';')
        return ApplySemicolonRule();
    if (token == JS_EOL)
        return ApplyNewlineRule();
    return ApplyOtherTokenRule(token);
}

int CJavaScriptLexer::ApplySemicolonRule()
{
    if (m_forHeader)
        return u';';
    const int next = Peek(false);
    // No separator is needed before a closing brace or the end, and before a line break
    // ApplyNewlineRule decides. So `a; b` gets one here, but the semicolon in `{ a; }` is dropped.
    if (next == JS_EOL || next == u'}' || next == EndOfInput)
        return NoToken;
    // In `if (a) b; else c` a separator would cut the else off from its if. The flag tells
    // ApplyOtherTokenRule that this else is expected.
    if (next == JS_ELSE) {
        m_elsePending = true;
        return NoToken;
    }
    return JS_ENDOFSTATEMENT;
}

int CJavaScriptLexer::ApplyNewlineRule()
{
    const int last = m_lastToken;
    // Nothing is added after a separator, nor inside parentheses or brackets, where an expression
    // may run over several lines.
    if (last == JS_ENDOFSTATEMENT || m_parenDepth > 0 || m_bracketDepth > 0)
        return NoToken;
    const int next = Peek(false);
    if (next == JS_EOL || next == EndOfInput)
        return NoToken;
    if (next == JS_ELSE) {
        m_elsePending = true;
        return NoToken;
    }
    if (IsStatementKeyword(next))
        return JS_ENDOFSTATEMENT;
    // The line before must be able to end an expression. In `a = b` followed by `c = d` the last
    // token is b and the next is c, so a separator is made; after `a = b +` the statement goes on.
    if (IsOperandToken(next)
        && (IsOperandToken(last) || last == JS_OP_INC || last == JS_OP_DEC || last == u']' || last == u')'
            || last == JS_ELSE || last == u'}'))
        return JS_ENDOFSTATEMENT;
    return NoToken;
}

// Where a separator is missing, the token is pushed back and the separator goes out first. The
// first test lets a token that follows a separator through, so it does not get a second one.
int CJavaScriptLexer::ApplyOtherTokenRule(int token)
{
    const int last = m_lastToken;
    if (last == JS_ENDOFSTATEMENT)
        return token;
    // The first statement of a script gets its separator here; a function definition starts
    // without one.
    if (last == NoToken && token != JS_FUNCTION && token != JS_ENDOFSTATEMENT) {
        PushBack(token);
        return JS_ENDOFSTATEMENT;
    }
    // Covers the first statement in a block, as in `{ a`, and an unbraced body, as in `if (x)
    // return`.
    if ((last == u'{' || last == u')') && (IsOperandToken(token) || IsStatementKeyword(token))) {
        PushBack(token);
        return JS_ENDOFSTATEMENT;
    }
    if (token == JS_ELSE) {
        // An else is accepted after a closing brace or after a separator dropped for it; elsewhere
        // it is an error.
        if (!m_elsePending && last != u'}') {
            PushBack(token);
            return ErrorToken;
        }
        m_elsePending = false;
    }
    // An unbraced else branch needs its separator here; a braced one gets it after the brace.
    if (last == JS_ELSE && token != u'{') {
        PushBack(token);
        return JS_ENDOFSTATEMENT;
    }
    return token;
}
