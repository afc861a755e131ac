/*
 * Turns script text into tokens, one per call to Next. Next skips blanks, comments and line
 * continuations, looks at the first character left and hands over to the reader for that kind of
 * number, string, date, name or operator. The readers share m_pos as their cursor and stamp tokens
 * through Make, which uses the current line and line start. The kind of the last token is
 * remembered, because a name after a dot is read differently.
 */
#include "engines/vbscript/Lexer.h"

#include "engines/vbscript/DateTime.h"
#include "engines/vbscript/Errors.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

// Expects a name already in lower case, since the lookup is exact: "dim" gives Kw::Dim, while
// "Dim" gives Kw::None like any ordinary name. "rem" is absent because ReadName handles it before
// looking here.
Kw KeywordOf(const QString& lowerName)
{
    static const QHash<QString, Kw> keywords = {
        { u"and"_s, Kw::And },
        { u"byref"_s, Kw::ByRef },
        { u"byval"_s, Kw::ByVal },
        { u"call"_s, Kw::Call },
        { u"case"_s, Kw::Case },
        { u"class"_s, Kw::Class },
        { u"const"_s, Kw::Const },
        { u"default"_s, Kw::Default },
        { u"dim"_s, Kw::Dim },
        { u"do"_s, Kw::Do },
        { u"each"_s, Kw::Each },
        { u"else"_s, Kw::Else },
        { u"elseif"_s, Kw::ElseIf },
        { u"empty"_s, Kw::Empty },
        { u"end"_s, Kw::End },
        { u"eqv"_s, Kw::Eqv },
        { u"erase"_s, Kw::Erase },
        { u"error"_s, Kw::Error },
        { u"exit"_s, Kw::Exit },
        { u"explicit"_s, Kw::Explicit },
        { u"false"_s, Kw::False },
        { u"for"_s, Kw::For },
        { u"function"_s, Kw::Function },
        { u"get"_s, Kw::Get },
        { u"goto"_s, Kw::GoTo },
        { u"if"_s, Kw::If },
        { u"imp"_s, Kw::Imp },
        { u"in"_s, Kw::In },
        { u"is"_s, Kw::Is },
        { u"let"_s, Kw::Let },
        { u"loop"_s, Kw::Loop },
        { u"me"_s, Kw::Me },
        { u"mod"_s, Kw::Mod },
        { u"new"_s, Kw::New },
        { u"next"_s, Kw::Next },
        { u"not"_s, Kw::Not },
        { u"nothing"_s, Kw::Nothing },
        { u"null"_s, Kw::Null },
        { u"on"_s, Kw::On },
        { u"option"_s, Kw::Option },
        { u"or"_s, Kw::Or },
        { u"preserve"_s, Kw::Preserve },
        { u"private"_s, Kw::Private },
        { u"property"_s, Kw::Property },
        { u"public"_s, Kw::Public },
        { u"redim"_s, Kw::ReDim },
        { u"resume"_s, Kw::Resume },
        { u"select"_s, Kw::Select },
        { u"set"_s, Kw::Set },
        { u"step"_s, Kw::Step },
        { u"sub"_s, Kw::Sub },
        { u"then"_s, Kw::Then },
        { u"to"_s, Kw::To },
        { u"true"_s, Kw::True },
        { u"until"_s, Kw::Until },
        { u"wend"_s, Kw::Wend },
        { u"while"_s, Kw::While },
        { u"with"_s, Kw::With },
        { u"xor"_s, Kw::Xor },
    };
    return keywords.value(lowerName, Kw::None);
}

namespace {

// A digit or underscore can continue a name but not begin one, so "_x" reaches ReadOperator and
// comes back as Invalid.
bool IsNameStart(QChar c)
{
    return c.isLetter();
}
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}
bool IsBlank(QChar c)
{
    // Line ends are not blanks: Next must see them to produce Newline tokens.
    return c == u' ' || c == u'\t' || c == QChar(0xA0) || c == u'\f' || c == u'\v';
}
bool IsHexDigit(QChar c)
{
    // The range test comes first because toLatin1 may give a negative char for larger values,
    // which isxdigit does not accept.
    return c.unicode() < 128 && isxdigit(c.toLatin1());
}
bool IsOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// "&H" or "&O" followed by a digit of that base; anything else after '&' is
// the concatenation operator ("x" &hi joins hi).
bool StartsRadixLiteral(const QString& text, int pos)
{
    // "&H" at the very end of the text is no literal. Requiring a digit here means ReadHexOrOctal
    // has at least one to convert.
    if (pos + 2 >= text.size())
        return false;
    const QChar kind = text[pos + 1].toLower();
    const QChar digit = text[pos + 2];
    return (kind == u'h' && IsHexDigit(digit)) || (kind == u'o' && IsOctalDigit(digit));
}

} // namespace

// Keeps a reference to the text, not a copy, so the string must outlive the lexer.
Lexer::Lexer(const QString& text)
    : m_text(text)
{
}

// Uses the line and line start as they stand now, so call it before moving them past a line end.
// Offset 12 on a line that starts at 10 gives column 2.
Token Lexer::Make(Tok kind, int start) const
{
    Token t;
    t.kind = kind;
    t.line = m_line;
    t.column = start - m_lineStart;
    t.offset = start;
    return t;
}

Token Lexer::Fail(int error, int start) const
{
    Token t = Make(Tok::Invalid, start);
    t.integer = error;
    return t;
}

void Lexer::SkipToLineEnd()
{
    // Stops on the line end without consuming it, so the statement before a comment still gets its
    // Newline.
    while (m_pos < m_text.size() && m_text[m_pos] != u'\n' && m_text[m_pos] != u'\r')
        ++m_pos;
}

// Blanks, comments and line continuations (an underscore after a blank, followed
// only by blanks up to the line end).
void Lexer::SkipBlanks(bool& sawSpace)
{
    const int n = m_text.size();
    while (m_pos < n) {
        QChar c = m_text[m_pos];
        if (IsBlank(c)) {
            ++m_pos;
            sawSpace = true;
        } else if (c == u'\'') {
            SkipToLineEnd();
        } else if (c == u'_' && (m_pos + 1 >= n || !IsNameChar(m_text[m_pos + 1]))) {
            // m_pos stays put until the rest of the line proves blank. With other text there, the
            // underscore is left for ReadOperator to reject.
            int p = m_pos + 1;
            while (p < n && IsBlank(m_text[p]))
                ++p;
            if (p < n && m_text[p] != u'\r' && m_text[p] != u'\n')
                return;
            // Takes \r, \n or \r\n as a single line end. No Newline token is made, so the line
            // counters are advanced here instead.
            if (p < n && m_text[p] == u'\r')
                ++p;
            if (p < n && m_text[p] == u'\n')
                ++p;
            m_pos = p;
            ++m_line;
            m_lineStart = p;
            sawSpace = true;
        } else {
            return;
        }
    }
}

Token Lexer::Next()
{
    bool sawSpace = false;
    SkipBlanks(sawSpace);
    const int start = m_pos;
    Token t;
    if (m_pos >= m_text.size()) {
        t = Make(Tok::End, start);
    } else {
        // The order of the tests matters: ".5" must be tried as a number before '.' can become a
        // Dot, and "&HFF" as a literal before '&' can become an Amp.
        const QChar c = m_text[m_pos];
        if (c == u'\r' || c == u'\n') {
            // Made before the counters change, so that the Newline carries the number of the line
            // it ends.
            t = Make(Tok::Newline, start);
            if (c == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
            m_lineStart = m_pos;
        } else if (c == u':') {
            ++m_pos;
            t = Make(Tok::Newline, start);
            t.colon = true;
        } else if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
            t = ReadNumber(start);
        } else if (c == u'&' && StartsRadixLiteral(m_text, m_pos)) {
            t = ReadHexOrOctal(start);
        } else if (c == u'"') {
            t = ReadString(start);
        } else if (c == u'#') {
            t = ReadDate(start);
        } else if (IsNameStart(c) || c == u'[') {
            t = ReadName(start);
        } else {
            t = ReadOperator(start);
        }
    }
    t.spaceBefore = sawSpace;
    // Set last, because ReadName needs the kind of the token before the current one.
    m_previous = t.kind;
    return t;
}

// Reads digits, an optional fraction and an optional exponent; either of the last two makes a
// Float. "12" is an Integer, "2e3" a Float, and "2147483648" also a Float because it is past the
// 32-bit limit.
Token Lexer::ReadNumber(int start)
{
    const int n = m_text.size();
    bool isFloat = false;
    while (m_pos < n && m_text[m_pos].isDigit())
        ++m_pos;
    if (m_pos < n && m_text[m_pos] == u'.') {
        isFloat = true;
        ++m_pos;
        while (m_pos < n && m_text[m_pos].isDigit())
            ++m_pos;
    }
    if (m_pos < n && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
        // Looks ahead with p, so that 'e' is taken only when digits follow. In "1e" it stays in
        // place and the name character check below fails the literal.
        int p = m_pos + 1;
        if (p < n && (m_text[p] == u'+' || m_text[p] == u'-'))
            ++p;
        if (p < n && m_text[p].isDigit()) {
            isFloat = true;
            m_pos = p;
            while (m_pos < n && m_text[m_pos].isDigit())
                ++m_pos;
        }
    }
    if (m_pos < n && IsNameChar(m_text[m_pos]))
        return Fail(ErrInvalidNumber, start);
    const QString digits = m_text.mid(start, m_pos - start);
    bool ok = false;
    Token t;
    if (!isFloat) {
        const qlonglong v = digits.toLongLong(&ok);
        if (ok && v <= 2147483647) {
            t = Make(Tok::Integer, start);
            t.integer = v;
            return t;
        }
    }
    t = Make(Tok::Float, start);
    t.number = digits.toDouble(&ok);
    if (!ok) {
        // An exponent too small to represent is zero; one too large is an error.
        const qsizetype e = digits.indexOf(u'e', 0, Qt::CaseInsensitive);
        if (e < 0 || e + 1 >= digits.size() || digits[e + 1] != u'-')
            return Fail(ErrInvalidNumber, start);
        t.number = 0;
    }
    return t;
}

// &Hxxxx and &Oooo, ending where the digits of the base end (&h01or&h02 is
// an Or). Values up to &HFFFF are 16-bit, the way the language reads &HFFFF as
// -1; a trailing '&' reads the digits as 32-bit instead (&HFFFF& is 65535).
// Either way the literal is an Integer when its value fits one.
Token Lexer::ReadHexOrOctal(int start)
{
    const int n = m_text.size();
    ++m_pos;
    const int base = m_text[m_pos].toLower() == u'h' ? 16 : 8;
    ++m_pos;
    const int digitsStart = m_pos;
    while (m_pos < n && (base == 16 ? IsHexDigit(m_text[m_pos]) : IsOctalDigit(m_text[m_pos])))
        ++m_pos;
    bool ok = false;
    const qulonglong v = m_text.mid(digitsStart, m_pos - digitsStart).toULongLong(&ok, base);
    // The limit is on the value, not on the number of digits: leading zeros do no harm, while
    // &H100000000 is an error.
    if (!ok || v > 0xFFFFFFFFull)
        return Fail(ErrInvalidNumber, start);
    bool forceLong = false;
    if (m_pos < n && m_text[m_pos] == u'&') {
        forceLong = true;
        ++m_pos;
    }
    Token t = Make(Tok::Integer, start);
    // Reading the narrowed value as signed makes &H8000 -32768, while &H10000 is past 16 bits and
    // stays 65536. The other branch does the same at 32 bits, so &HFFFFFFFF is -1.
    if (!forceLong && v <= 0xFFFF)
        t.integer = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    else
        t.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return t;
}

// Copies characters up to the closing quote, turning a doubled quote into one: "a""b" gives a"b.
// On failure m_pos rests at the line end, so the Newline token still follows the error.
Token Lexer::ReadString(int start)
{
    const int n = m_text.size();
    ++m_pos;
    QString s;
    while (true) {
        if (m_pos >= n || m_text[m_pos] == u'\n' || m_text[m_pos] == u'\r')
            return Fail(ErrUnterminatedString, start);
        if (m_text[m_pos] == u'"') {
            if (m_pos + 1 < n && m_text[m_pos + 1] == u'"') {
                s += u'"';
                m_pos += 2;
                continue;
            }
            ++m_pos;
            break;
        }
        s += m_text[m_pos++];
    }
    Token t = Make(Tok::String, start);
    t.text = std::move(s);
    return t;
}

Token Lexer::ReadDate(int start)
{
    const int n = m_text.size();
    int p = m_pos + 1;
    while (p < n && m_text[p] != u'#' && m_text[p] != u'\n' && m_text[p] != u'\r')
        ++p;
    if (p >= n || m_text[p] != u'#')
        return Fail(ErrSyntax, start);
    // For "#1/2/2000#" at offset 0, p is 9 and the 8 characters from offset 1 are parsed.
    const auto date = ParseDateText(m_text.mid(m_pos + 1, p - m_pos - 1));
    // Moved before the result is checked, so a date that cannot be parsed is still consumed whole.
    m_pos = p + 1;
    if (!date)
        return Fail(ErrSyntax, start);
    Token t = Make(Tok::Date, start);
    t.number = *date;
    return t;
}

Token Lexer::ReadName(int start)
{
    const int n = m_text.size();
    Token t = Make(Tok::Identifier, start);
    // Brackets take any characters up to ']' on the same line and bypass the keyword lookup, so
    // [Dim] is an ordinary name.
    if (m_text[m_pos] == u'[') {
        int p = m_pos + 1;
        while (p < n && m_text[p] != u']' && m_text[p] != u'\n' && m_text[p] != u'\r')
            ++p;
        if (p >= n || m_text[p] != u']')
            return Fail(ErrInvalidCharacter, start);
        t.text = m_text.mid(m_pos + 1, p - m_pos - 1);
        m_pos = p + 1;
        return t;
    }
    while (m_pos < n && IsNameChar(m_text[m_pos]))
        ++m_pos;
    t.text = m_text.mid(start, m_pos - start);
    const QString lower = t.text.toLower();
    // Must precede the Rem check, or obj.Rem would swallow the rest of the line. It also leaves
    // obj.Next without a keyword.
    if (m_previous == Tok::Dot)
        return t;
    if (lower == u"rem"_s) {
        SkipToLineEnd();
        // Only a line end or the end of the text can follow here, so the recursion goes one level
        // deep.
        return Next();
    }
    t.keyword = KeywordOf(lower);
    return t;
}

Token Lexer::ReadOperator(int start)
{
    // Consumed before it is examined, so an unknown character is passed over and the next call
    // moves on.
    const QChar c = m_text[m_pos++];
    const QChar next = m_pos < m_text.size() ? m_text[m_pos] : QChar();
    auto two = [&](Tok kind) {
        ++m_pos;
        return Make(kind, start);
    };
    switch (c.unicode()) {
    case '(':
        return Make(Tok::LParen, start);
    case ')':
        return Make(Tok::RParen, start);
    case ',':
        return Make(Tok::Comma, start);
    case '.':
        return Make(Tok::Dot, start);
    case '&':
        return Make(Tok::Amp, start);
    case '+':
        return Make(Tok::Plus, start);
    case '-':
        return Make(Tok::Minus, start);
    case '*':
        return Make(Tok::Star, start);
    case '/':
        return Make(Tok::Slash, start);
    case '\\':
        return Make(Tok::Backslash, start);
    case '^':
        return Make(Tok::Caret, start);
    // Either order of a two-character comparison is the same operator:
    // => is >=, =< is <=, >< is <>.
    case '=':
        if (next == u'>')
            return two(Tok::Ge);
        if (next == u'<')
            return two(Tok::Le);
        return Make(Tok::Eq, start);
    case '<':
        if (next == u'>')
            return two(Tok::Ne);
        if (next == u'=')
            return two(Tok::Le);
        return Make(Tok::Lt, start);
    case '>':
        if (next == u'=')
            return two(Tok::Ge);
        if (next == u'<')
            return two(Tok::Ne);
        return Make(Tok::Gt, start);
    default:
        return Fail(ErrInvalidCharacter, start);
    }
}

} // namespace engines::vbscript
