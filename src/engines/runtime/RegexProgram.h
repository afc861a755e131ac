#pragma once

#include "engines/runtime/Regex.h"

#include <QChar>
#include <cstdint>
#include <vector>

namespace engines {

// A set of characters: ranges, with the built-in classes (\d \s \w and their
// negations) kept as flags, possibly negated as a whole.
struct RegexClass {
    enum Builtin : std::uint8_t { Digit = 1, NotDigit = 2, Space = 4, NotSpace = 8, Word = 16, NotWord = 32 };
    std::vector<std::pair<char16_t, char16_t>> ranges;
    std::uint8_t builtins = 0;
    bool negated = false;

    bool Contains(char16_t c, bool ignoreCase) const noexcept;
};

// The instructions of the backtracking matcher. `a` and `b` are operands:
// a character, a class index, a register, jump targets, counts.
enum class RegexOp : std::uint8_t {
    Char, // a: the character (folded when ignoring case)
    Any, // anything but a line end
    Class, // a: class index
    LineStart,
    LineEnd,
    WordBoundary,
    NotWordBoundary,
    Split, // try a, then b
    Jump, // a
    Save, // register a = position
    BackReference, // group a
    LookAhead, // a: end of the look-ahead's body (its LookEnd), b: 1 when negative
    LookEnd,
    RepeatStart, // a: counter register (its position register follows)
    RepeatCheck, // a: counter register, b: index into the repeat table
    Match,
};

struct RegexInstruction {
    RegexOp op;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// Bounds of a counted repetition: {min, max} (max -1: no bound), greedy or
// not, where its body starts and where the loop leaves, and whether every
// round of the body takes at least one character (then no round can match
// nothing, and where the last round began need not be kept).
struct RegexRepeat {
    std::int32_t min = 0;
    std::int32_t max = -1;
    bool greedy = true;
    std::int32_t body = 0;
    std::int32_t exit = 0;
    bool consumes = false;
};

class RegexProgram {
public:
    std::vector<RegexInstruction> code;
    std::vector<RegexClass> classes;
    std::vector<RegexRepeat> repeats;
    int groups = 0; // capturing groups, not counting the whole match
    int registers = 0; // 2 × (groups + 1) captures, then two per repetition
    bool ignoreCase = false;
    bool multiline = false;
    // A character every match must start with (-1: none known), to skip
    // starting points quickly.
    std::int32_t firstChar = -1;
};

// Case folding of the pattern language: upper case, unless that would take
// a character outside ASCII into it or make more than one character.
char16_t RegexFold(char16_t c) noexcept;
bool RegexIsLineTerminator(char16_t c) noexcept;
bool RegexIsWordChar(char16_t c) noexcept;

} // namespace engines
