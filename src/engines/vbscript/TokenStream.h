#pragma once

#include "engines/vbscript/Lexer.h"

#include <memory>
#include <optional>

namespace engines::vbscript {

// A syntax error found while reading text: the language's error number and
// where it is (1-based line inside the text, 0-based column).
struct ParseError {
    int number = 0;
    int line = 0;
    int column = 0;
};

// Keywords that may still serve as plain names: of variables, parameters,
// procedures and classes, and in expressions.
inline bool IsNameToken(const Token& t) noexcept
{
    if (t.kind != Tok::Identifier)
        return false;
    switch (t.keyword) {
    case Kw::None:
    case Kw::Error:
    case Kw::Explicit:
    case Kw::Step:
    case Kw::Default:
    case Kw::Preserve:
    case Kw::Get:
    case Kw::Resume:
    case Kw::Property:
        return true;
    default:
        return false;
    }
}

// A new syntax node placed where token `t` stands.
template <class T> std::unique_ptr<T> NodeAt(const Token& t)
{
    auto node = std::make_unique<T>();
    node->line = t.line;
    node->column = t.column;
    return node;
}

// Tokens with one token of look-ahead, shared by the statement and expression
// parsers. Turns lexer failures into ParseError exceptions. An "End" is read
// together with the word after it, since "End Sub", "End Function", "End
// Property" and "End Class" also end the statement before them ("x = 1 End
// Sub"). A parser may mark a place and come back to it to try a reading.
class TokenStream {
public:
    struct Mark {
        Lexer::State lexer;
        Token current;
        std::optional<Token> next;
    };

    explicit TokenStream(const QString& text)
        : m_lexer(text)
    {
        Advance();
    }

    const Token& Peek() const noexcept { return m_current; }
    Token Take()
    {
        Token t = std::move(m_current);
        Advance();
        return t;
    }
    bool Is(Tok kind) const noexcept { return m_current.kind == kind; }
    bool IsKeyword(Kw kw) const noexcept
    {
        return m_current.kind == Tok::Identifier && m_current.keyword == kw;
    }
    bool AtStatementEnd() const noexcept
    {
        return m_current.kind == Tok::Newline || m_current.kind == Tok::End || AtDeclarationEnd();
    }
    // At "End Sub", "End Function", "End Property" or "End Class".
    bool AtDeclarationEnd() const noexcept
    {
        if (!IsKeyword(Kw::End) || !m_next || m_next->kind != Tok::Identifier)
            return false;
        const Kw what = m_next->keyword;
        return what == Kw::Sub || what == Kw::Function || what == Kw::Property || what == Kw::Class;
    }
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
    [[noreturn]] void Fail(int error) const { throw ParseError { error, m_current.line, m_current.column }; }

    Mark Here() const { return { m_lexer.Save(), m_current, m_next }; }
    void Return(Mark mark)
    {
        m_lexer.Restore(mark.lexer);
        m_current = std::move(mark.current);
        m_next = std::move(mark.next);
    }

private:
    void Advance()
    {
        if (m_next) {
            m_current = std::move(*m_next);
            m_next.reset();
        } else {
            m_current = Lex();
        }
        if (IsKeyword(Kw::End))
            m_next = Lex();
    }
    Token Lex()
    {
        Token t = m_lexer.Next();
        if (t.kind == Tok::Invalid)
            throw ParseError { static_cast<int>(t.integer), t.line, t.column };
        return t;
    }

    Lexer m_lexer;
    Token m_current;
    // The token after an "End", read early; empty otherwise.
    std::optional<Token> m_next;
};

} // namespace engines::vbscript
