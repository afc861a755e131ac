#pragma once

#include <QStringView>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace engines {

class RegexProgram;

// Why a pattern was refused, as the script engines name it.
enum class RegexSyntax : std::uint8_t {
    Ok,
    Invalid, // a syntax error of its own kind
    UnexpectedQuantifier,
    ExpectedBracket, // ']'
    ExpectedParen, // ')'
    InvalidRange,
    // Not the pattern's fault: the thread's stack was nearly full when it was
    // compiled; the engines raise "Out of stack space" (28).
    OutOfStack,
};

struct RegexOptions {
    bool ignoreCase = false;
    bool multiline = false;
};

struct RegexCompiled {
    std::shared_ptr<const RegexProgram> program; // null when refused
    RegexSyntax error = RegexSyntax::Ok;
};

// The regular expressions of both script engines: the pattern language of
// JScript's RegExp, which VBScript's RegExp object shares. Matching
// backtracks over a compiled program with its own stack (no recursion on the
// text, so long inputs cannot overflow the thread's stack), numbers the
// groups from 1, reads a back reference to a group that did not take part as
// the empty text, and keeps what a group inside a repetition matched last.
RegexCompiled CompileRegex(QStringView pattern, RegexOptions options);
int RegexGroupCount(const RegexProgram& program) noexcept;

// How long one match may run: a stop flag (the engine's interrupt) read as
// it goes, and a limit on its time, so a pattern that backtracks for ever
// cannot hang its script.
struct RegexLimits {
    const std::atomic<bool>* stop = nullptr;
    std::chrono::milliseconds timeLimit { 10000 };
};

enum class RegexOutcome : std::uint8_t {
    Match,
    NoMatch,
    Stopped, // the stop flag was set
    TooLong, // the time limit passed
    TooLarge, // the backtracking stack would pass its size limit
};

// Searches `text` from `start` for the first match. `captures` receives start
// and end of the whole match and of each group (-1 where a group did not
// take part).
RegexOutcome RegexSearch(const RegexProgram& program, QStringView text, qsizetype start,
    std::vector<qsizetype>& captures, const RegexLimits& limits);

} // namespace engines
