#pragma once

// The limits every generated parser of the program shares, and what the
// answer of a bison parse function means. A grammar file includes this
// header in its prologue, before bison's own code, so that the stack-size
// macros below take effect: the state and value stacks are fixed arrays of
// MaxParseStates entries, made once per parse and never grown, and a text that
// nests deeper ends its parse instead of growing the stacks.

namespace platform::grammar {

// The most states a parse keeps on its stack.
inline constexpr int MaxParseStates = 500;

enum class ParseResult {
    Accepted,
    SyntaxError, // a token that no state takes ended the parse
    TooComplex, // the state stack was full
};

// The meaning of a bison parse function's answer (0, 1 or 2).
constexpr ParseResult ResultOfBisonParse(int answer) noexcept
{
    switch (answer) {
    case 0:
        return ParseResult::Accepted;
    case 2:
        return ParseResult::TooComplex;
    default:
        return ParseResult::SyntaxError;
    }
}

// Whether the text bison hands its error function says that the stack is
// full (its "memory exhausted") rather than that a token was unexpected.
bool IsStackFullMessage(const char* message) noexcept;

} // namespace platform::grammar

#ifndef YYMAXDEPTH
#define YYMAXDEPTH (platform::grammar::MaxParseStates)
#endif
#ifndef YYINITDEPTH
#define YYINITDEPTH YYMAXDEPTH
#endif
