#pragma once

#include "engines/vbscript/Lexer.h"

namespace engines::vbscript {

// A syntax error found while reading text: the language's error number and
// where it is (1-based line inside the text, 0-based column).
struct ParseError {
    int number = 0;
    int line = 0;
    int column = 0;
};

// Tokens with one token of look-ahead, shared by the statement and expression
// parsers. Turns lexer failures into ParseError exceptions.
class TokenStream {
public:
    explicit TokenStream(const QString& text) : m_lexer(text) { Advance(); }

    const Token& Peek() const noexcept { return m_current; }
    Token Take()
    {
        Token t = std::move(m_current);
        Advance();
        return t;
    }
    bool Is(Tok kind) const noexcept { return m_current.kind == kind; }
    bool IsKeyword(Kw kw) const noexcept { return m_current.kind == Tok::Identifier && m_current.keyword == kw; }
    bool AtStatementEnd() const noexcept { return m_current.kind == Tok::Newline || m_current.kind == Tok::End; }
    bool Accept(Tok kind)
    {
        if (!Is(kind))
            return false;
        Advance();
        return true;
    }
    bool AcceptKeyword(Kw kw)
    {
        if (!IsKeyword(kw))
            return false;
        Advance();
        return true;
    }
    void Expect(Tok kind, int error)
    {
        if (!Accept(kind))
            Fail(error);
    }
    void ExpectKeyword(Kw kw, int error)
    {
        if (!AcceptKeyword(kw))
            Fail(error);
    }
    [[noreturn]] void Fail(int error) const { throw ParseError{error, m_current.line, m_current.column}; }

private:
    void Advance()
    {
        m_current = m_lexer.Next();
        if (m_current.kind == Tok::Invalid)
            throw ParseError{static_cast<int>(m_current.integer), m_current.line, m_current.column};
    }

    Lexer m_lexer;
    Token m_current;
};

} // namespace engines::vbscript
