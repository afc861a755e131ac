#pragma once

#include "engines/jscript/JScriptErrors.h"

#include <QString>
#include <cstdint>
#include <exception>

namespace engines::jscript {

enum class Tok : std::uint8_t {
    End,
    Identifier,
    Number,
    String,
    RegExp, // made by Scanner::RescanRegExp from a '/' or '/=' token
    // Keywords.
    Break,
    Case,
    Catch,
    Continue,
    Debugger,
    Default,
    Delete,
    Do,
    Else,
    False,
    Finally,
    For,
    Function,
    If,
    In,
    InstanceOf,
    New,
    Null,
    Return,
    Switch,
    This,
    Throw,
    True,
    Try,
    TypeOf,
    Var,
    Void,
    While,
    With,
    // Words the language keeps for later: no name may be one.
    Reserved,
    // Punctuators.
    LeftBrace,
    RightBrace,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Dot,
    Semicolon,
    Comma,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    StrictEqual,
    StrictNotEqual,
    Plus,
    Minus,
    Star,
    Percent,
    PlusPlus,
    MinusMinus,
    ShiftLeft,
    ShiftRight,
    UnsignedShiftRight,
    Ampersand,
    Bar,
    Caret,
    Bang,
    Tilde,
    AndAnd,
    OrOr,
    Question,
    Colon,
    Assign,
    PlusAssign,
    MinusAssign,
    StarAssign,
    PercentAssign,
    ShiftLeftAssign,
    ShiftRightAssign,
    UnsignedShiftRightAssign,
    AndAssign,
    OrAssign,
    XorAssign,
    Slash,
    SlashAssign,
};

// One token: where it starts (offset into the text, 0-based line and column),
// whether a line break came before it (for semicolon insertion and the
// restricted productions), and its value. `text` holds an identifier's name, a
// string's value, or a regular expression's pattern (with its flags in
// `flags`).
struct Token {
    Tok kind = Tok::End;
    bool newlineBefore = false;
    int offset = 0;
    int end = 0; // offset just past the token
    int line = 0;
    int column = 0;
    double number = 0;
    QString text;
    QString flags;
};

// A syntax error: JScript's number and where it was found.
struct SyntaxError : std::exception {
    SyntaxError(JsError error, int offset, int line, int column)
        : error(error)
        , offset(offset)
        , line(line)
        , column(column)
    {
    }
    const char* what() const noexcept override { return "JScript syntax error"; }

    JsError error;
    int offset;
    int line;
    int column;
};

} // namespace engines::jscript
