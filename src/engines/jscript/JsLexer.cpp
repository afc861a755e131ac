/*
 * Cuts script text into tokens one at a time, giving offsets and lengths rather than decoded
 * values. Next skips blanks and comments, picks a reader by the first character, then fills in
 * newlineBefore and steps past the token. The readers only measure: they take a start offset and
 * leave m_position alone. Text that a reader cannot finish comes back as Invalid, still with a
 * length, so the caller keeps moving.
 */
#include "engines/jscript/JsLexer.h"

#include <algorithm>

namespace engines {

namespace {

bool IsIdentifierStart(QChar c) noexcept
{
    return c.isLetter() || c == u'$' || c == u'_' || c == u'\\' || c.category() == QChar::Number_Letter;
}

bool IsIdentifierPart(QChar c) noexcept
{
    if (IsIdentifierStart(c) || c.isDigit())
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Punctuation_Connector || c == QChar(0x200C) || c == QChar(0x200D);
}

// Line ends are not blanks here: SkipSpace handles them apart because it has to report them.
bool IsSpace(QChar c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == QChar(0xA0) || c == QChar(0xFEFF)
        || c.category() == QChar::Separator_Space;
}

// Longest first, so the first match is the longest.
constexpr std::u16string_view Punctuators[] = {
    u">>>=",
    u"...",
    u"===",
    u"!==",
    u"**=",
    u"<<=",
    u">>=",
    u">>>",
    u"=>",
    u"==",
    u"!=",
    u"<=",
    u">=",
    u"&&",
    u"||",
    u"??",
    u"?.",
    u"++",
    u"--",
    u"+=",
    u"-=",
    u"*=",
    u"/=",
    u"%=",
    u"&=",
    u"|=",
    u"^=",
    u"<<",
    u">>",
    u"**",
    u"{",
    u"}",
    u"(",
    u")",
    u"[",
    u"]",
    u";",
    u",",
    u"<",
    u">",
    u"+",
    u"-",
    u"*",
    u"%",
    u"&",
    u"|",
    u"^",
    u"!",
    u"~",
    u"?",
    u":",
    u"=",
};

} // namespace

Token JsLexer::Next(bool regexAllowed)
{
    bool newline = false;
    if (const qsizetype unclosed = SkipSpace(newline); unclosed >= 0) {
        // An unclosed comment runs to the end of the text.
        return { TokenKind::Invalid, newline, unclosed, m_position - unclosed };
    }
    const qsizetype start = m_position;
    Token token;
    // End has no length and does not move the position, so asking again gives End again.
    if (start >= m_text.size()) {
        token = { TokenKind::End, newline, start, 0 };
        return token;
    }
    const QChar c = m_text[start];
    // The tests decide what a dot means: `.5` goes to NumberLiteral, while `.x` and `...` fall
    // through to Punctuator. Comments are already gone, so a slash here is a regular expression or
    // an operator, as the caller says.
    if (IsIdentifierStart(c))
        token = Identifier(start);
    else if (c.isDigit() || (c == u'.' && At(start + 1).isDigit()))
        token = NumberLiteral(start);
    else if (c == u'"' || c == u'\'')
        token = Quoted(start);
    else if (c == u'`')
        token = TemplateLiteral(start);
    else if (c == u'/' && regexAllowed)
        token = RegExpLiteral(start);
    else
        token = Punctuator(start);
    token.newlineBefore = newline;
    m_position = token.End();
    return token;
}

Token JsLexer::Peek(bool regexAllowed)
{
    // The position is the lexer's only changing state, so putting it back undoes the read.
    const qsizetype saved = m_position;
    const Token token = Next(regexAllowed);
    m_position = saved;
    return token;
}

// Sets `newline` but never clears it, so the caller must start it as false.
qsizetype JsLexer::SkipSpace(bool& newline)
{
    while (m_position < m_text.size()) {
        const QChar c = m_text[m_position];
        if (IsLineTerminator(c)) {
            newline = true;
            ++m_position;
        } else if (IsSpace(c)) {
            ++m_position;
        } else if (c == u'/' && At(m_position + 1) == u'/') {
            // Stops before the line end, which the next round then counts as a newline.
            while (m_position < m_text.size() && !IsLineTerminator(m_text[m_position]))
                ++m_position;
        } else if (c == u'/' && At(m_position + 1) == u'*') {
            const qsizetype close = m_text.indexOf(u"*/", m_position + 2);
            const qsizetype end = close < 0 ? m_text.size() : close + 2;
            // A comment that spans lines counts as a line end, which matters where a statement may
            // end without a semicolon.
            for (qsizetype i = m_position; i < end; ++i)
                newline = newline || IsLineTerminator(m_text[i]);
            if (close < 0) {
                const qsizetype start = m_position;
                m_position = end;
                return start;
            }
            m_position = end;
        } else {
            break;
        }
    }
    return -1;
}

Token JsLexer::Identifier(qsizetype start)
{
    qsizetype end = start + 1;
    while (end < m_text.size() && IsIdentifierPart(m_text[end]))
        ++end;
    return { TokenKind::Identifier, false, start, end - start };
}

Token JsLexer::NumberLiteral(qsizetype start)
{
    qsizetype end = start;
    const QChar second = At(start + 1).toLower();
    if (m_text[start] == u'0' && (second == u'x' || second == u'o' || second == u'b')) {
        end += 2;
        // Takes digits and letters beyond the base too, so `0b12` is one token; their validity is
        // not checked.
        while (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == u'_'))
            ++end;
        return { TokenKind::Number, false, start, end - start };
    }
    // At gives a null character past the end, so these loops stop there without a bounds test. For
    // `.5` nothing is read here and the digits stay empty.
    while (At(end).isDigit() || At(end) == u'_')
        ++end;
    // A leading zero with only octal digits is an octal integer: no fraction.
    const QStringView digits = m_text.mid(start, end - start);
    // `0` and `0.5` have a single digit here and are not octal. `010.x` is octal and ends before
    // the dot; `010.5` has a digit after the dot and is read as a decimal. The loop below also
    // rules out `089`.
    bool octal = digits.size() > 1 && digits.front() == u'0' && !(At(end) == u'.' && At(end + 1).isDigit());
    for (QChar d : digits)
        octal = octal && d >= u'0' && d <= u'7';
    if (!octal) {
        if (At(end) == u'.') {
            ++end;
            while (At(end).isDigit() || At(end) == u'_')
                ++end;
        }
        if (At(end) == u'e' || At(end) == u'E') {
            // An exponent counts only when a digit follows: `2e-3` is taken whole, while in `2em`
            // the end stays at the `e` and the last loop takes `em` as a glued name.
            qsizetype exponent = end + 1;
            if (At(exponent) == u'+' || At(exponent) == u'-')
                ++exponent;
            if (At(exponent).isDigit()) {
                end = exponent;
                while (At(end).isDigit())
                    ++end;
            }
        }
    }
    // A name glued to a number (3in, 1n) stays part of the token, as the
    // engine reads it; the pre-pass leaves such tokens alone.
    while (end < m_text.size() && IsIdentifierPart(m_text[end]))
        ++end;
    return { TokenKind::Number, false, start, end - start };
}

Token JsLexer::Quoted(qsizetype start)
{
    const QChar quote = m_text[start];
    qsizetype end = start + 1;
    while (end < m_text.size()) {
        const QChar c = m_text[end];
        if (c == quote)
            return { TokenKind::String, false, start, end + 1 - start };
        // Steps over the escaped character, so an escaped quote does not close the string. CR LF
        // needs three, or the LF left behind would end it; the minimum keeps a final backslash
        // from running past the text.
        if (c == u'\\') {
            // A backslash before a line end continues the string on the next line.
            end = std::min(m_text.size(), end + ((At(end + 1) == u'\r' && At(end + 2) == u'\n') ? 3 : 2));
            continue;
        }
        // The line end stays out of the invalid token, so the token after it still gets
        // newlineBefore.
        if (IsLineTerminator(c))
            break;
        ++end;
    }
    return { TokenKind::Invalid, false, start, std::max<qsizetype>(1, end - start) };
}

Token JsLexer::TemplateLiteral(qsizetype start)
{
    // Substitutions may hold braces and strings of their own; counting braces
    // is enough to find the closing backquote of ordinary templates.
    int depth = 0;
    qsizetype end = start + 1;
    while (end < m_text.size()) {
        const QChar c = m_text[end];
        if (c == u'\\') {
            end = std::min(m_text.size(), end + 2);
            continue;
        }
        // Only a backquote outside substitutions closes. In `a${`b`}c` the depth is 1 at the inner
        // pair, falls to 0 at the brace, and the last backquote ends the token.
        if (depth == 0 && c == u'`')
            return { TokenKind::Template, false, start, end + 1 - start };
        if (c == u'$' && At(end + 1) == u'{') {
            ++depth;
            // Passes the dollar; the step at the end of the loop passes the brace.
            ++end;
        } else if (c == u'}' && depth > 0) {
            --depth;
        }
        ++end;
    }
    return { TokenKind::Invalid, false, start, end - start };
}

Token JsLexer::RegExpLiteral(qsizetype start)
{
    // Inside a class a slash is plain text: `/[/]/g` is one token of six characters, flag
    // included.
    bool inClass = false;
    qsizetype end = start + 1;
    while (end < m_text.size() && !IsLineTerminator(m_text[end])) {
        const QChar c = m_text[end];
        if (c == u'\\') {
            // A backslash cannot carry the expression over a line end: it is passed alone, and the
            // loop then stops.
            end = std::min(m_text.size(), end + (IsLineTerminator(At(end + 1)) ? 1 : 2));
            continue;
        }
        if (c == u'[')
            inClass = true;
        else if (c == u']')
            inClass = false;
        else if (c == u'/' && !inClass) {
            ++end;
            while (end < m_text.size() && IsIdentifierPart(m_text[end]))
                ++end;
            return { TokenKind::RegExp, false, start, end - start };
        }
        ++end;
    }
    return { TokenKind::Invalid, false, start, std::max<qsizetype>(1, end - start) };
}

Token JsLexer::Punctuator(qsizetype start)
{
    // Four characters are enough, the length of the longest entry, `>>>=`.
    const QStringView rest = m_text.mid(start, 4);
    for (std::u16string_view p : Punctuators) {
        const QStringView candidate(p.data(), static_cast<qsizetype>(p.size()));
        // When `?.` is passed over, the search goes on to the single `?`, which leaves `.5` for
        // NumberLiteral.
        if (rest.startsWith(candidate)) {
            // "?." before a digit is a conditional and a number (a?.5:1).
            if (candidate == u"?." && At(start + 2).isDigit())
                continue;
            return { TokenKind::Punctuator, false, start, candidate.size() };
        }
    }
    // The table has no lone slash or dot. A slash gets here only when the caller ruled out a
    // regular expression.
    if (m_text[start] == u'/' || m_text[start] == u'.')
        return { TokenKind::Punctuator, false, start,
            At(start + 1) == u'=' && m_text[start] == u'/' ? 2 : 1 };
    return { TokenKind::Invalid, false, start, 1 };
}

} // namespace engines
