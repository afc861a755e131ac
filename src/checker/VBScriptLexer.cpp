/*
 * Turns VBScript text into grammar tokens in three stages. The character stage reads one raw
 * token, with the position already past its first character; the token rules drop line breaks that
 * separate nothing; the yield rules insert tokens the text does not contain and hand the real one
 * back with PushBack. The stages share the last token, the continuation flag and the flag for an
 * inserted parenthesis. The text must end in a null character, because the loops take no length.
 */
#include "checker/VBScriptLexer.h"

#include "VBScriptGrammar.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// The named tokens in the order the grammar declares them; the first 111
// are words of the language, the built-in functions among them.
constexpr const char16_t* TokenNames[] = { u"BYREF", u"BYVAL", u"CALL", u"CASE", u"DIM", u"DO", u"EACH",
    u"ELSE", u"ELSEIF", u"END", u"ERASE", u"ERR", u"ERROR", u"EXIT", u"EXPLICIT", u"FOR", u"FUNCTION", u"IF",
    u"IN", u"LOOP", u"NEXT", u"ON", u"OPTION", u"PRESERVE", u"SET", u"RANDOMIZE", u"REDIM", u"REM", u"RESUME",
    u"SELECT", u"STATIC", u"STEP", u"SUB", u"THEN", u"TO", u"UNTIL", u"WHILE", u"WEND", u"ABS", u"ARRAY",
    u"ASC", u"ASCB", u"ATN", u"CBOOL", u"CBYTE", u"CDATE", u"CDBL", u"CHR", u"CHRB", u"CINT", u"CLNG", u"COS",
    u"CSNG", u"CSTR", u"CVERR", u"DATE", u"DATESERIAL", u"DATEVALUE", u"DAY", u"EXP", u"FIX", u"HEX", u"HOUR",
    u"INPUTBOX", u"INSTR", u"INSTRB", u"INT", u"ISARRAY", u"ISDATE", u"ISEMPTY", u"ISERROR", u"ISNULL",
    u"ISNUMERIC", u"ISOBJECT", u"LBOUND", u"LCASE", u"LEFT", u"LEFTB", u"LEN", u"LENB", u"LOG", u"LTRIM",
    u"MID", u"MIDB", u"MINUTE", u"MONTH", u"MSGBOX", u"NOW", u"OCT", u"RIGHT", u"RIGHTB", u"RND", u"RTRIM",
    u"SECOND", u"SGN", u"SIN", u"SPACE", u"SQR", u"STRCOMP", u"STRING", u"TAN", u"TIME", u"TIMESERIAL",
    u"TIMEVALUE", u"TRIM", u"UBOUND", u"UCASE", u"VAL", u"VARTYPE", u"WEEKDAY", u"YEAR", u"AND", u"EQV",
    u"GE", u"GT", u"IMP", u"IS", u"LE", u"LT", u"MOD", u"NE", u"NOT", u"OR", u"XOR", u"IDENTIFIER",
    u"LITERALNUMBER", u"LITERALOCTNUMBER", u"LITERALHEXNUMBER", u"LITERALSTRING", u"TRUE", u"RESERVED",
    u"FALSE", u"NULL", u"NOTHING", u"EMPTY", u"EOL", u"STARTOFARGUMENTS", u"STARTOFSTATEMENT",
    u"BEGININGOFFUNCTION", u"UNARYPLUS", u"UNARYMINUS", u"INTDIV" };
// Names are found as TokenNames[token - VB_BYREF], so the array must follow the grammar's order.
// The asserts pin the length and two positions, VB_ABS at 38 and VB_YEAR at 110; a swap between
// them would still compile.
static_assert(std::size(TokenNames) == 142);
static_assert(VB_INTDIV - VB_BYREF + 1 == 142, "the grammar declares the named tokens in one run");
static_assert(VB_YEAR - VB_BYREF == 110 && VB_ABS - VB_BYREF == 38);

constexpr qsizetype MaxKeywordLength = 31;
constexpr qsizetype MaxHighCharacterWord = 255;

// Lower-case words to their tokens: the statement words, the built-in
// functions and the operator words.
const QHash<QString, int>& KeywordMap()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> words;
        for (int token = VB_BYREF; token <= VB_YEAR; ++token)
            words.insert(QString::fromUtf16(TokenNames[token - VB_BYREF]).toLower(), token);
        // These are picked one by one because GE, GT, LE, LT and NE in the same run name symbols;
        // a variable called lt must stay an identifier.
        for (const int token : { VB_AND, VB_EQV, VB_IMP, VB_IS, VB_MOD, VB_NOT, VB_OR, VB_XOR })
            words.insert(QString::fromUtf16(TokenNames[token - VB_BYREF]).toLower(), token);
        return words;
    }();
    return map;
}

// Two such tokens in a row mean a call written without parentheses. A minus is not among them, so
// "f -1" stays a subtraction.
bool IsOperandToken(int token) noexcept
{
    if (token >= VB_ABS && token <= VB_YEAR)
        return true;
    switch (token) {
    case VB_IDENTIFIER:
    case VB_LITERALNUMBER:
    case VB_LITERALOCTNUMBER:
    case VB_LITERALHEXNUMBER:
    case VB_LITERALSTRING:
    case VB_TRUE:
    case VB_FALSE:
    case VB_NULL:
    case VB_NOTHING:
    case VB_EMPTY:
        return true;
    default:
        return false;
    }
}

} // namespace

CVBScriptLexer::CVBScriptLexer(const char16_t* text, int firstLine, CHtmlPageOM& page)
    : CScriptScanner(text, firstLine, page)
{
}

int CVBScriptLexer::NewlineToken() const
{
    return VB_EOL;
}

QString CVBScriptLexer::NamedTokenName(int token) const
{
    if (token < VB_BYREF || token > VB_INTDIV)
        return {};
    return QString::fromUtf16(TokenNames[token - VB_BYREF]);
}

bool CVBScriptLexer::Accept(char16_t c)
{
    if (*m_position != c)
        return false;
    ++m_position;
    return true;
}

int CVBScriptLexer::ScanCharacter(char16_t c)
{
    if (c >= 0x80)
        return ScanWord();
    if ((c < 32 && c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r') || c == 127)
        return EndOfInput;
    switch (c) {
    case u'\n':
        SkipWhiteSpace();
        return VB_EOL;
    case u' ':
    case u'\t':
    case u'\v':
    case u'\f':
    case u'\r':
        return NoToken;
    case u'"':
        return ScanString();
    case u'\'':
        // The comment gives the line-end token itself, so a statement in front of it on the same
        // line still ends.
        SkipComment();
        return *m_position != u'\0' ? int(VB_EOL) : EndOfInput;
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
        return Bracket(c);
    case u'.':
        return IsAsciiDigit(*m_position) ? ScanNumber(c) : u'.';
    case u':':
        return VB_STARTOFSTATEMENT;
    case u'<':
        return Accept(u'=') ? int(VB_LE) : Accept(u'>') ? int(VB_NE) : int(VB_LT);
    case u'>':
        return Accept(u'=') ? int(VB_GE) : int(VB_GT);
    case u'\\':
        return VB_INTDIV;
    case u'_':
        // Reached only when the underscore starts a token; in "a_" it belongs to the word, so a
        // continuation mark must not touch the word before it.
        m_continuation = true;
        return NoToken;
    default:
        break;
    }
    if (IsAsciiDigit(c))
        return ScanNumber(c);
    if (IsAsciiLetter(c))
        return ScanWord();
    // "!", "#", "$", "%", "&", "*", "+", ",", "-", "/", ";", "=", "?", "@",
    // "^", "`", "|", "~": the character itself.
    return c;
}

void CVBScriptLexer::SkipComment()
{
    while (*m_position != u'\0' && *m_position != u'\r' && *m_position != u'\n')
        ++m_position;
    SkipWhiteSpace();
}

int CVBScriptLexer::ScanString()
{
    for (;;) {
        // The opening quote is already consumed. In "a""b" the quote after a is followed by
        // another, both are passed, and the string ends at the last one.
        const char16_t c = *m_position;
        if (c == u'\0')
            return VB_LITERALSTRING;
        if (c == u'"') {
            ++m_position;
            if (*m_position != u'"')
                return VB_LITERALSTRING;
            ++m_position; // two quotes stand for one
            continue;
        }
        // This function does not step over the character, so a line break that cuts a string short
        // can still separate statements.
        if (c < 32 || c == 127) {
            ReportControlInString();
            return VB_LITERALSTRING;
        }
        ++m_position;
    }
}

// For "12.5e-3" the digits, the dot, 5, the exponent letter, its sign and 3 are taken in turn. A
// number that began with a dot takes no second one, and an exponent letter counts even when no
// digits follow.
int CVBScriptLexer::ScanNumber(char16_t first)
{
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
    if (*m_position != u'\0' && QStringView(u"dDfFlL").contains(QChar(*m_position)))
        ++m_position;
    return VB_LITERALNUMBER;
}

int CVBScriptLexer::ScanWord()
{
    for (;;) {
        // ASCII letters, digits and underscores extend a word without limit, but a character from
        // 0x80 up only while the token is shorter than 255; beyond that it starts a new word.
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
        return VB_IDENTIFIER;
    const auto found = KeywordMap().constFind(QStringView(m_tokenStart, length).toString().toLower());
    if (found == KeywordMap().cend())
        return VB_IDENTIFIER;
    // Only the whole word Rem starts a comment; "remark" was looked up in full and is an
    // identifier.
    if (*found == VB_REM) {
        SkipComment();
        return NoToken;
    }
    return *found;
}

// The newline rule: a line break after "_", after a separator, or before
// another line break or the end is dropped; any other separates statements.
int CVBScriptLexer::ApplyTokenRules(int token)
{
    if (token != VB_EOL)
        return token;
    // Tested before the other rules and cleared here, so one underscore joins just one line break.
    if (m_continuation) {
        m_continuation = false;
        return NoToken;
    }
    if (m_lastToken == VB_STARTOFSTATEMENT)
        return NoToken;
    // Of several breaks in a row at most the last gets through, so blank lines add no separators.
    const int next = Peek(false);
    if (next == VB_EOL || next == EndOfInput)
        return NoToken;
    return VB_STARTOFSTATEMENT;
}

int CVBScriptLexer::ApplyYieldRules(int token)
{
    if (m_lastToken == NoToken && token != VB_STARTOFSTATEMENT && token != EndOfInput) {
        PushBack(token);
        return VB_STARTOFSTATEMENT;
    }
    // MsgBox "hi" at the end of a line becomes MsgBox, "(", "hi", ")", separator: the literal is
    // pushed back behind the "(", and the flag remembers that a ")" is due.
    if (IsOperandToken(m_lastToken) && IsOperandToken(token)) {
        PushBack(token);
        m_implicitParens = true;
        return u'(';
    }
    // Clearing the flag lets the separator pass when it comes back, without a second ")".
    if (m_implicitParens && (token == VB_STARTOFSTATEMENT || token == EndOfInput)) {
        PushBack(token);
        m_implicitParens = false;
        return u')';
    }
    return token;
}
