#pragma once

#include <QChar>
#include <QString>

// The codes of the CAL reader's tokens and of the text the compiler writes.
// The same numbers reach the generated program as the code argument of
// gContext.appendOutput, where the output destinations act on them: text
// written with a code below FlushBeforeIndent marks its line as one that
// holds a command.
enum class CalToken : int {
    Character = 1, // literal text: the character travels in the token
    End = 0,
    Ordinary = -1,
    EscapedCharacter = -2,
    LineBreak = -3,
    Flush = -4,
    Reference = -5,
    InvocationStart = -6,
    InvocationEnd = -7,
    Indent = -8,
    Trim = -9,
    FlushBeforeIndent = -15,
    CallByName = -16,
    Parser = -17,
    Define = -19,
    LineComment = -20,
    BlockComment = -21,
    Else = -23,
    ElseIf = -24,
    EndBlock = -26,
    Foreach = -27,
    Function = -28,
    If = -29,
    Include = -30,
    Script = -31,
    Parse = -32,
    Set = -33,
    Open = -35,
    Close = -36,
    Statement = -37,
    Load = -38,
    LineStart = -39,
    Depends = -40,
};

constexpr int CalCode(CalToken token) noexcept
{
    return static_cast<int>(token);
}

// Whether text written with the code marks its line as one holding a command.
constexpr bool MarksCommandLine(int code) noexcept
{
    return code < CalCode(CalToken::FlushBeforeIndent);
}

struct CCALToken {
    CalToken code = CalToken::End;
    QChar character {}; // of a Character token
};

// What opened a block of generated code; a parser opens a Function block.
enum class CalBlockKind { Base, If, Foreach, Function };

// The name of a token in messages.
QString CalTokenName(CalToken token);
