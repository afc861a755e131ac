#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringView>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The program's own small backtracking regular-expression engine. A pattern
// is prepared (the program's escapes, optional lower-casing), compiled into a
// compact node program and then matched against one line of text at a time.
// The colouring rules, the classic editor search, word completion, find in
// files and the help-index search use it.
//
// A compiled `CRegexProgram` is immutable: every call keeps its working state
// on its own, so any number of threads may compile and match at once and may
// share one program. Match results come back in a `CRegexMatch` value.
// Offsets count UTF-16 units of the subject; a surrogate pair is one
// character to ".", a set and a repeat, and a literal never splits it.
// Errors are reported as one line "regerror: <text>" on standard error and
// returned with the failed result. Every match runs on a CRegexBudget: a
// match that has used it up fails with "timeout", as the regex search does.

enum class RegexCase { Sensitive, Insensitive };

class CRegexProgram {
public:
    // Node programs hold 16-bit forward offsets, so a program must stay below
    // this many units; larger patterns are refused with "regexp too big".
    static constexpr qsizetype MaxSize = 32767;
    // The first unit of every program, so a damaged program is recognised.
    static constexpr char16_t Magic = 0234;

    CRegexProgram(std::vector<char16_t> program, std::optional<char16_t> start, bool anchored,
        qsizetype mustOffset, qsizetype mustLength) noexcept;

    const std::vector<char16_t>& Code() const noexcept { return m_program; }
    // A unit that every match starts with, when the expression has one.
    std::optional<char16_t> StartUnit() const noexcept { return m_start; }
    bool IsAnchored() const noexcept { return m_anchored; }
    // A literal every match contains (empty when none), used to skip subjects.
    QStringView MustContain() const noexcept;

private:
    std::vector<char16_t> m_program; // Magic, then the nodes
    std::optional<char16_t> m_start;
    bool m_anchored = false;
    qsizetype m_mustOffset = -1; // index into m_program of the literal's first unit, or -1
    qsizetype m_mustLength = 0;
};

// The whole match (group 0) and groups 1 to 9 of one successful match, as
// offsets into the subject that was matched; -1 for a group that took no part.
class CRegexMatch {
public:
    static constexpr int GroupCount = 10;

    CRegexMatch() noexcept { Clear(); }
    void Clear() noexcept
    {
        m_start.fill(-1);
        m_end.fill(-1);
    }
    bool HasGroup(int group) const noexcept
    {
        return group >= 0 && group < GroupCount && m_start[group] >= 0 && m_end[group] >= 0;
    }
    qsizetype Start(int group) const noexcept { return HasGroup(group) ? m_start[group] : -1; }
    qsizetype End(int group) const noexcept { return HasGroup(group) ? m_end[group] : -1; }
    QStringView Text(QStringView subject, int group) const noexcept;

    std::array<qsizetype, GroupCount> m_start;
    std::array<qsizetype, GroupCount> m_end;
};

// How long matching may go on: nested repeats make a backtracking match take
// time exponential in the subject's length, and the callers (colouring rules
// from scripts, searches, word completion) run on the user-interface thread.
// A budget is given to one call or shared by the calls of one operation (a
// search over many rows); once spent, every call that gets it fails at once.
// Steps are counted, not timed: every 1024th step reads the clock, which
// starts at the first such read. A budget belongs to the thread that matches
// with it.
class CRegexBudget {
public:
    // The regex search's limit for one search operation.
    static constexpr std::chrono::milliseconds DefaultTimeLimit { 10000 };

    explicit CRegexBudget(std::chrono::milliseconds limit = DefaultTimeLimit) noexcept
        : m_limit(limit)
    {
    }

    // Counts one step of matching; false once the time is spent.
    bool Step()
    {
        if ((++m_steps & 1023) == 0)
            CheckClock();
        return !m_spent;
    }
    bool IsSpent() const noexcept { return m_spent; }

private:
    void CheckClock();

    std::chrono::milliseconds m_limit;
    QElapsedTimer m_clock;
    quint64 m_steps = 0;
    bool m_spent = false;
};

struct CRegexCompileResult {
    std::unique_ptr<CRegexProgram> program; // null after an error
    QString error; // the "regerror" text, empty on success
    explicit operator bool() const noexcept { return program != nullptr; }
};

struct CRegexMatchResult {
    std::optional<CRegexMatch> match; // empty when there is no match or on error
    QString error; // set when matching failed rather than found nothing
    explicit operator bool() const noexcept { return match.has_value(); }
};

// Prepares and compiles a pattern. With RegexCase::Insensitive the pattern is
// lower-cased; the matcher compares exactly, so such a caller matches a
// RegexLowerCase copy of its text.
CRegexCompileResult RegexCompile(QStringView pattern, RegexCase matchCase);

// The leftmost match anywhere in the subject ("^" matches only at its start).
// Without a budget the call gets one of the default limit for itself.
CRegexMatchResult RegexExecute(const CRegexProgram& program, QStringView subject, CRegexBudget& budget);
CRegexMatchResult RegexExecute(const CRegexProgram& program, QStringView subject);

// A match that starts at the very beginning of the subject.
CRegexMatchResult RegexMatchAt(const CRegexProgram& program, QStringView subject, CRegexBudget& budget);
CRegexMatchResult RegexMatchAt(const CRegexProgram& program, QStringView subject);

// The engine's lower-casing: one character at a time, so that every offset in
// the copy is the offset of the same character in the original.
QString RegexLowerCase(QStringView text);
