/*
 * Matches a compiled regular expression against a text by backtracking. RegexSearch checks the
 * start and builds one Matcher, whose Search tries start positions from left to right and calls
 * Run at each. Run steps through the instructions and puts choices on the stack as Branch entries
 * and register changes as Restore entries, so popping back to a choice also brings back the
 * registers it was made with. Stack, registers, step count and clock are shared by nested runs,
 * and step count and clock span all start positions, so the limits cover the search as a whole.
 */
#include "engines/runtime/RegexProgram.h"
#include "engines/runtime/StackGuard.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>
#include <type_traits>

namespace engines {

namespace {

// Entries on the backtracking stack: a choice to come back to, or a
// register's value to put back when backtracking passes it.
struct Entry {
    enum Kind : std::int32_t { Branch, Restore };
    Kind kind;
    // A Branch left by a lazy repetition holds -(index + 2) here instead of a program counter:
    // repeat 0 is stored as -2, repeat 3 as -5. The sign tells the two apart.
    std::int32_t target; // Branch: program counter; Restore: register
    qsizetype value; // Branch: text position; Restore: the old value
};

// Past this many entries the match gives up rather than take the memory.
constexpr std::size_t MaxEntries = std::size_t(1) << 24;

// The backtracking stack. A long text puts millions of entries on it; grown
// with realloc, a large block moves by remapping its pages instead of copying
// them, which a vector cannot do.
class EntryStack {
public:
    static_assert(std::is_trivially_copyable_v<Entry>);
    EntryStack() = default;
    EntryStack(const EntryStack&) = delete;
    EntryStack& operator=(const EntryStack&) = delete;
    ~EntryStack() { std::free(m_entries); }

    std::size_t size() const noexcept { return m_size; }
    void clear() noexcept { m_size = 0; }
    void resize(std::size_t smaller) noexcept { m_size = smaller; }
    Entry& operator[](std::size_t i) noexcept { return m_entries[i]; }
    Entry& back() noexcept { return m_entries[m_size - 1]; }
    void pop_back() noexcept { --m_size; }
    void push_back(const Entry& entry)
    {
        if (m_size == m_capacity)
            Grow();
        m_entries[m_size++] = entry;
    }

private:
    void Grow()
    {
        const std::size_t capacity = m_capacity ? m_capacity * 2 : 256;
        // The result goes to a local first because a failed realloc leaves the old block
        // allocated; m_entries must still point at it for the destructor to free.
        void* grown = std::realloc(m_entries, capacity * sizeof(Entry));
        if (!grown)
            throw std::bad_alloc();
        m_entries = static_cast<Entry*>(grown);
        m_capacity = capacity;
    }

    Entry* m_entries = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
constexpr std::uint32_t CheckEvery = 1u << 12;

// Program and limits are held by reference and the text as a view, so all three must outlive the
// object.
class Matcher {
public:
    Matcher(const RegexProgram& program, QStringView text, const RegexLimits& limits)
        : m_program(program)
        , m_text(text)
        , m_limits(limits)
        , m_started(std::chrono::steady_clock::now())
        , m_registers(static_cast<std::size_t>(program.registers), -1)
    {
    }

    RegexOutcome Search(qsizetype start, std::vector<qsizetype>& captures)
    {
        for (qsizetype at = start; at <= m_text.size(); ++at) {
            if (m_program.firstChar >= 0) {
                at = m_text.indexOf(QChar(static_cast<char16_t>(m_program.firstChar)), at);
                if (at < 0)
                    return RegexOutcome::NoMatch;
            }
            std::fill(m_registers.begin(), m_registers.end(), -1);
            m_stack.clear();
            qsizetype end = 0;
            const RegexOutcome outcome = Run(0, at, 0, end);
            if (outcome == RegexOutcome::Match) {
                // The whole match's pair is filled in here, not by Run. With 2 groups, 2 * 3 = 6
                // values are copied, which leaves out the repetition registers behind them.
                m_registers[0] = at;
                m_registers[1] = end;
                captures.assign(m_registers.begin(), m_registers.begin() + 2 * (m_program.groups + 1));
                return outcome;
            }
            if (outcome != RegexOutcome::NoMatch)
                return outcome;
        }
        return RegexOutcome::NoMatch;
    }

private:
    // The old value is pushed before the write, so backtracking can undo it. A register written
    // directly would keep its value after a failed path.
    void Set(std::int32_t reg, qsizetype value)
    {
        m_stack.push_back({ Entry::Restore, reg, m_registers[static_cast<std::size_t>(reg)] });
        m_registers[static_cast<std::size_t>(reg)] = value;
    }

    // Counts one more round of a repetition in its first register and keeps
    // where it starts in the second. Past its minimum and past the first
    // round, an unbounded repetition's count decides nothing, and where a
    // round starts only matters to a body that may match nothing; what is
    // not needed is not kept, so a long run puts fewer entries on the stack.
    void StartRound(const RegexRepeat& r, std::int32_t reg, qsizetype sp)
    {
        // For {3,} the count goes 1, 2, 3 and stays there; for {0,} it stops at 1, which still
        // tells RepeatCheck that a round has begun.
        const qsizetype count = m_registers[static_cast<std::size_t>(reg)];
        if (r.max >= 0 || count < std::max<qsizetype>(r.min, 1))
            Set(reg, count + 1);
        if (!r.consumes)
            Set(reg + 1, sp);
    }

    // Positions outside the text count as non-word, so asking for -1 or the length is allowed and
    // a word at either end has a boundary there.
    bool WordAt(qsizetype i) const noexcept
    {
        return i >= 0 && i < m_text.size() && RegexIsWordChar(m_text[i].unicode());
    }

    bool Same(char16_t a, char16_t b) const noexcept
    {
        return a == b || (m_program.ignoreCase && RegexFold(a) == RegexFold(b));
    }

    // Runs from `pc` at `sp` until Match (or a LookEnd, inside a look-ahead),
    // backtracking down to `base` at most.
    RegexOutcome Run(std::int32_t pc, qsizetype sp, std::size_t base, qsizetype& end);

    // An empty result means go on. The stack's size is compared with MaxEntries only here, so
    // between two checks it may grow somewhat past it.
    std::optional<RegexOutcome> Budget()
    {
        if (m_limits.stop && m_limits.stop->load(std::memory_order_relaxed))
            return RegexOutcome::Stopped;
        if (std::chrono::steady_clock::now() - m_started > m_limits.timeLimit)
            return RegexOutcome::TooLong;
        if (m_stack.size() > MaxEntries)
            return RegexOutcome::TooLarge;
        return std::nullopt;
    }

    const RegexProgram& m_program;
    QStringView m_text;
    const RegexLimits& m_limits;
    std::chrono::steady_clock::time_point m_started;
    std::vector<qsizetype> m_registers;
    EntryStack m_stack;
    std::uint32_t m_steps = 0;
};

// On NoMatch the stack is back at `base` and the registers hold what they held on entry. On Match
// the entries above `base` are left for the caller, because LookAhead needs them to undo or keep
// what its body set. Any other outcome is passed straight up and ends the search.
RegexOutcome Matcher::Run(std::int32_t pc, qsizetype sp, std::size_t base, qsizetype& end)
{
    const std::vector<RegexInstruction>& code = m_program.code;
    const qsizetype length = m_text.size();
    for (;;) {
        // The count is not reset between runs, so many short runs still reach a check, one in
        // every 4096 steps.
        if (++m_steps % CheckEvery == 0) {
            if (const std::optional<RegexOutcome> stop = Budget())
                return *stop;
        }
        const RegexInstruction& in = code[static_cast<std::size_t>(pc)];
        bool ok = true;
        switch (in.op) {
        case RegexOp::Char:
            ok = sp < length
                && (m_program.ignoreCase ? RegexFold(m_text[sp].unicode()) == in.a
                                         : m_text[sp].unicode() == in.a);
            if (ok) {
                ++sp;
                ++pc;
            }
            break;
        case RegexOp::Any:
            ok = sp < length && !RegexIsLineTerminator(m_text[sp].unicode());
            if (ok) {
                ++sp;
                ++pc;
            }
            break;
        case RegexOp::Class:
            ok = sp < length
                && m_program.classes[static_cast<std::size_t>(in.a)].Contains(
                    m_text[sp].unicode(), m_program.ignoreCase);
            if (ok) {
                ++sp;
                ++pc;
            }
            break;
        case RegexOp::LineStart:
            ok = sp == 0 || (m_program.multiline && RegexIsLineTerminator(m_text[sp - 1].unicode()));
            ++pc;
            break;
        case RegexOp::LineEnd:
            ok = sp == length || (m_program.multiline && RegexIsLineTerminator(m_text[sp].unicode()));
            ++pc;
            break;
        case RegexOp::WordBoundary:
        case RegexOp::NotWordBoundary:
            ok = (WordAt(sp - 1) != WordAt(sp)) == (in.op == RegexOp::WordBoundary);
            ++pc;
            break;
        case RegexOp::Split:
            m_stack.push_back({ Entry::Branch, in.b, sp });
            pc = in.a;
            break;
        case RegexOp::Jump:
            pc = in.a;
            break;
        case RegexOp::Save:
            Set(in.a, sp);
            ++pc;
            break;
        case RegexOp::BackReference: {
            // An unset group holds -1, and a reference to it matches nothing without failing. With
            // the group at 2 to 4 and sp at 5, characters 2 and 3 are compared with 5 and 6, and
            // sp becomes 7.
            const qsizetype from = m_registers[static_cast<std::size_t>(2 * in.a)];
            const qsizetype to = m_registers[static_cast<std::size_t>(2 * in.a + 1)];
            if (from >= 0 && to >= from) {
                const qsizetype n = to - from;
                ok = sp + n <= length;
                for (qsizetype i = 0; ok && i < n; ++i)
                    ok = Same(m_text[from + i].unicode(), m_text[sp + i].unicode());
                if (ok)
                    sp += n;
            }
            ++pc;
            break;
        }
        case RegexOp::LookAhead: {
            // Look-aheads recurse on the thread's call stack, which MaxEntries does not bound, so
            // it is tested separately before the call.
            if (StackNearlyFull())
                return RegexOutcome::TooLarge;
            // With the mark as its base, the body cannot backtrack into choices made before the
            // look-ahead. Its end position is dropped, so sp stays put.
            const std::size_t mark = m_stack.size();
            qsizetype ignored = 0;
            const RegexOutcome inner = Run(pc + 1, sp, mark, ignored);
            if (inner != RegexOutcome::Match && inner != RegexOutcome::NoMatch)
                return inner;
            const bool negative = in.b != 0;
            if (inner == RegexOutcome::Match) {
                if (negative) {
                    // Undo what the body set, then fail here.
                    while (m_stack.size() > mark) {
                        const Entry e = m_stack.back();
                        m_stack.pop_back();
                        if (e.kind == Entry::Restore)
                            m_registers[static_cast<std::size_t>(e.target)] = e.value;
                    }
                    ok = false;
                } else {
                    // The body's groups stay set; its choices are not revisited.
                    std::size_t kept = mark;
                    // Restore entries stay, in order, so that backtracking past the look-ahead
                    // later takes its captures back. Branch, Restore, Branch, Restore above the
                    // mark shrinks to the two Restores.
                    for (std::size_t i = mark; i < m_stack.size(); ++i)
                        if (m_stack[i].kind == Entry::Restore)
                            m_stack[kept++] = m_stack[i];
                    m_stack.resize(kept);
                }
            } else {
                ok = negative;
            }
            pc = in.a + 1;
            break;
        }
        case RegexOp::LookEnd:
        case RegexOp::Match:
            end = sp;
            return RegexOutcome::Match;
        case RegexOp::RepeatStart:
            Set(in.a, 0);
            Set(in.a + 1, -1);
            ++pc;
            break;
        case RegexOp::RepeatCheck: {
            const RegexRepeat& r = m_program.repeats[static_cast<std::size_t>(in.b)];
            const qsizetype count = m_registers[static_cast<std::size_t>(in.a)];
            const qsizetype last = m_registers[static_cast<std::size_t>(in.a + 1)];
            const bool mustRepeat = count < r.min;
            // If the last round began at the present position, it took nothing and another would
            // do the same; refusing it keeps loops such as (a*)* from running forever. Rounds
            // below the minimum are exempt, so {2,} over an empty body still runs twice. For a
            // body that consumes, the position register stays -1 and cannot equal sp.
            const bool mayRepeat = !mustRepeat && (r.max < 0 || count < r.max) && !(count > 0 && last == sp);
            if (!mustRepeat && !mayRepeat) {
                pc = r.exit;
                break;
            }
            if (mayRepeat) {
                if (!r.greedy) {
                    // Leave first; coming back here enters the body.
                    m_stack.push_back({ Entry::Branch, -(in.b + 2), sp });
                    pc = r.exit;
                    break;
                }
                // Pushed before StartRound, so that popping undoes the round's registers first and
                // then leaves the loop with the values from before it.
                m_stack.push_back({ Entry::Branch, r.exit, sp });
            }
            StartRound(r, in.a, sp);
            pc = r.body;
            break;
        }
        }
        if (ok)
            continue;
        // Back to the last choice.
        for (;;) {
            if (m_stack.size() <= base)
                return RegexOutcome::NoMatch;
            const Entry e = m_stack.back();
            m_stack.pop_back();
            if (e.kind == Entry::Restore) {
                m_registers[static_cast<std::size_t>(e.target)] = e.value;
                continue;
            }
            sp = e.value;
            if (e.target >= 0) {
                pc = e.target;
            } else {
                // A lazy repetition's postponed round.
                const std::int32_t index = -e.target - 2;
                const RegexRepeat& r = m_program.repeats[static_cast<std::size_t>(index)];
                // Relies on RepeatCheck standing directly before the body, as its operand names
                // the counter register. Restores above this entry are already popped, so the count
                // is the one from when the loop was left.
                const std::int32_t check = r.body - 1;
                const std::int32_t reg = code[static_cast<std::size_t>(check)].a;
                StartRound(r, reg, sp);
                pc = r.body;
            }
            break;
        }
    }
}

} // namespace

// A start equal to the text's length is valid. The whole text is passed on, so assertions at the
// start still see the character before it, and captured positions count from the text's beginning.
RegexOutcome RegexSearch(const RegexProgram& program, QStringView text, qsizetype start,
    std::vector<qsizetype>& captures, const RegexLimits& limits)
{
    if (start < 0 || start > text.size())
        return RegexOutcome::NoMatch;
    Matcher matcher(program, text, limits);
    return matcher.Search(start, captures);
}

} // namespace engines
