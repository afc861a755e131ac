#pragma once

#include <QString>
#include <cstdint>

namespace engines::vbscript {

enum class Tok : std::uint8_t {
    End, // end of the text
    Newline, // line end or ':'
    Identifier, // names and keywords (see `keyword`)
    Integer, // Integer or Long literal
    Float,
    String,
    Date,
    // punctuation and operators
    LParen,
    RParen,
    Comma,
    Dot,
    Amp,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Invalid, // a character the language does not know
};

enum class Kw : std::uint8_t {
    None,
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Default,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Error,
    Exit,
    Explicit,
    False,
    For,
    Function,
    Get,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Let,
    Loop,
    Me,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Preserve,
    Private,
    Property,
    Public,
    ReDim,
    Resume,
    Select,
    Set,
    Step,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

struct Token {
    Tok kind = Tok::End;
    Kw keyword = Kw::None;
    bool colon = false; // a Newline token that was ':'
    bool spaceBefore = false; // white space right before the token
    int line = 1; // 1-based line in the parsed text
    int column = 0; // 0-based
    int offset = 0; // offset of the token in the text
    QString text; // identifier (without brackets) or string contents
    std::int64_t integer = 0;
    double number = 0; // float literal, or the OLE date of a date literal
};

// Splits VBScript text into tokens: folds line continuations, drops ' and Rem
// comments, reads numbers (decimal, &H, &O), strings with doubled quotes, #date#
// literals and [bracketed] names. Errors come back as Tok::Invalid tokens
// whose `integer` holds the error number.
class Lexer {
public:
    // Where the lexer stands, so that a parser may read ahead and come back.
    struct State {
        int pos = 0;
        int line = 1;
        int lineStart = 0;
        Tok previous = Tok::Newline;
    };

    explicit Lexer(const QString& text);
    Token Next();
    State Save() const noexcept { return { m_pos, m_line, m_lineStart, m_previous }; }
    void Restore(const State& s) noexcept
    {
        m_pos = s.pos;
        m_line = s.line;
        m_lineStart = s.lineStart;
        m_previous = s.previous;
    }

private:
    void SkipBlanks(bool& sawSpace);
    Token Make(Tok kind, int start) const;
    Token Fail(int error, int start) const;
    Token ReadNumber(int start);
    Token ReadHexOrOctal(int start);
    Token ReadString(int start);
    Token ReadDate(int start);
    Token ReadName(int start);
    Token ReadOperator(int start);
    void SkipToLineEnd();

    const QString& m_text;
    int m_pos = 0;
    int m_line = 1;
    int m_lineStart = 0;
    // The kind of the token returned last: after a '.' a name is a member
    // ("obj.Rem"), never a comment.
    Tok m_previous = Tok::Newline;
};

Kw KeywordOf(const QString& lowerName);

} // namespace engines::vbscript
