#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace engines {

enum class TokenKind : std::uint8_t {
    End,
    Identifier, // names and keywords alike
    Number,
    String,
    Template, // a whole template literal, substitutions included
    RegExp,
    Punctuator,
    Invalid, // an unterminated string, comment or regular expression, or a stray character
};

struct Token {
    TokenKind kind = TokenKind::End;
    bool newlineBefore = false; // a line end (or a comment holding one) precedes it
    qsizetype start = 0; // offset in the text
    qsizetype length = 0;

    qsizetype End() const { return start + length; }
};

// Splits JScript source into tokens for the pre-pass that rewrites legacy
// forms. Whether a `/` starts a regular expression depends on the grammar, so
// the caller says so with each request. Never fails: text it cannot read comes
// back as an Invalid token of at least one character, so a caller always
// advances. Works on a view of text owned by the caller.
class JsLexer {
public:
    explicit JsLexer(QStringView text)
        : m_text(text)
    {
    }

    Token Next(bool regexAllowed);
    // Reads the token after the current position without consuming it.
    Token Peek(bool regexAllowed);

    QStringView TextOf(const Token& token) const { return m_text.mid(token.start, token.length); }
    bool Is(const Token& token, QStringView text) const
    {
        return (token.kind == TokenKind::Identifier || token.kind == TokenKind::Punctuator)
            && TextOf(token) == text;
    }
    QStringView Text() const { return m_text; }

    static bool IsLineTerminator(QChar c) noexcept
    {
        return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
    }

private:
    // Skips white space and comments; the offset of a comment that never
    // closes, else -1.
    qsizetype SkipSpace(bool& newline);
    Token Identifier(qsizetype start);
    Token NumberLiteral(qsizetype start);
    Token Quoted(qsizetype start);
    Token TemplateLiteral(qsizetype start);
    Token RegExpLiteral(qsizetype start);
    Token Punctuator(qsizetype start);
    QChar At(qsizetype index) const { return index < m_text.size() ? m_text[index] : QChar(); }

    QStringView m_text;
    qsizetype m_position = 0;
};

} // namespace engines
