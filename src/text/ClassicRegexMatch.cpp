/*
 * Runs a compiled program against one subject by backtracking. RegexExecute picks the starting
 * positions, using the program's hints to skip hopeless ones, and TryAt makes one attempt at each.
 * Within an attempt Run follows the nodes forward and pushes a ChoicePoint wherever another way
 * exists or a group slot is overwritten; when a node fails, Backtrack pops these until there is a
 * place to resume. An error such as a spent budget is kept in m_error, which ends the attempt and
 * the search, and Finish copies it into the result.
 */
#include "text/ClassicRegex.h"
#include "text/ClassicRegexNodes.h"

using namespace classicregex;
using namespace Qt::StringLiterals;

namespace {

// Backtracking keeps its choice points on this heap stack instead of the
// machine stack, so long lines and looping groups cannot overflow a thread's
// stack; the bound keeps a pathological match from taking all memory.
constexpr size_t MaxChoicePoints = 4'000'000;

// Alternative and Repeat are places to resume from; the two Restore kinds only undo a group slot
// on the way back to one. A node index fits easily in 32 bits, as programs stay within
// CRegexProgram::MaxSize.
struct ChoicePoint {
    enum Kind : quint8 { Alternative, Repeat, RestoreStart, RestoreEnd };
    Kind kind;
    quint8 group = 0;
    qint32 node = 0; // Alternative: the BRANCH to try; Repeat: the STAR or PLUS
    qsizetype position = 0; // input position; RestoreStart/End: the group's previous value
    qsizetype floor = 0; // Repeat: the shortest end the repeat may back off to
};

// One match attempt's working state: the subject, the program and the group
// slots. Each call owns one, which is what makes the engine reentrant.
class Matcher {
public:
    Matcher(const CRegexProgram& program, QStringView subject, CRegexBudget& budget)
        : m_code(program.Code())
        , m_subject(subject)
        , m_budget(budget)
    {
    }

    // Tries a match that starts exactly at `position`.
    bool TryAt(qsizetype position)
    {
        // A failed attempt may leave group ends and a successful one choice points, so both are
        // emptied. m_error is kept on purpose: it ends the search in RegexExecute.
        m_match.Clear();
        m_stack.clear();
        if (!Run(1, position))
            return false;
        // Set only on success; the other end of group 0 is written by the End node in Run.
        m_match.m_start[0] = position;
        return true;
    }

    qsizetype NextCharacter(qsizetype position) const
    {
        // At the end of the subject the first test fails before anything is read, and the result
        // is one past the end, which is what stops the loop in RegexExecute.
        return position + 1 < m_subject.size() && m_subject[position].isHighSurrogate()
                && m_subject[position + 1].isLowSurrogate()
            ? position + 2
            : position + 1;
    }

    const CRegexMatch& Match() const { return m_match; }
    const QString& Error() const { return m_error; }

private:
    bool Run(qsizetype node, qsizetype position);
    bool Backtrack(qsizetype& node, qsizetype& position);
    bool Push(ChoicePoint point);
    bool ResumeRepeat(ChoicePoint point, qsizetype& node, qsizetype& position);
    bool MatchesOne(qsizetype node, qsizetype position, qsizetype& after) const;
    bool InSet(qsizetype node, char32_t c) const;
    qsizetype RepeatEnd(qsizetype node, qsizetype position) const;
    char32_t CharacterAt(qsizetype position) const;
    qsizetype PreviousCharacter(qsizetype position, qsizetype floor) const;
    bool Failed(const QString& message)
    {
        m_error = message;
        return false;
    }
    bool Spend() { return m_budget.Step() || Failed(u"timeout"_s); }

    const std::vector<char16_t>& m_code;
    QStringView m_subject;
    CRegexBudget& m_budget;
    CRegexMatch m_match;
    std::vector<ChoicePoint> m_stack;
    QString m_error;
};

char32_t Matcher::CharacterAt(qsizetype position) const
{
    // The position must lie inside the subject; MatchesOne checks that before it asks.
    const char16_t unit = m_subject[position].unicode();
    if (NextCharacter(position) == position + 2)
        return QChar::surrogateToUcs4(unit, m_subject[position + 1].unicode());
    return unit;
}

qsizetype Matcher::PreviousCharacter(qsizetype position, qsizetype floor) const
{
    // Both halves of a pair must lie at or after the floor, so a step back never passes it.
    // Callers step back only from a position above the floor.
    if (position - 2 >= floor && m_subject[position - 1].isLowSurrogate()
        && m_subject[position - 2].isHighSurrogate())
        return position - 2;
    return position - 1;
}

bool Matcher::InSet(qsizetype node, char32_t c) const
{
    const qsizetype operand = Operand(node);
    const qsizetype end = operand + 1 + m_code[operand];
    for (qsizetype range = operand + 1; range < end; range += UnitsPerRange) {
        if (c >= RangeBound(&m_code[range]) && c <= RangeBound(&m_code[range + 2]))
            return true;
    }
    return false;
}

// Whether the one-character node (ANY, a set, or a literal) matches at the
// position; `after` is where the match ends.
bool Matcher::MatchesOne(qsizetype node, qsizetype position, qsizetype& after) const
{
    // No one-character node matches at the end, not even a negated set. `after` is written only on
    // success.
    if (position >= m_subject.size())
        return false;
    switch (OpAt(m_code, node)) {
    case Any:
        after = NextCharacter(position);
        return true;
    case AnyOf:
    case AnyBut:
        // One test serves both kinds: the character must be found for AnyOf and must not be found
        // for AnyBut.
        if (InSet(node, CharacterAt(position)) != (OpAt(m_code, node) == AnyOf))
            return false;
        after = NextCharacter(position);
        return true;
    case Exactly: {
        const qsizetype length = m_code[Operand(node)];
        const QStringView literal(&m_code[Operand(node) + 1], length);
        // The length may exceed one character, as Run uses this for whole literal runs too; under
        // a Star or Plus the literal is a single character.
        if (!m_subject.sliced(position).startsWith(literal))
            return false;
        after = position + length;
        return true;
    }
    default:
        return false;
    }
}

// How far a STAR or PLUS operand repeats from the position, greedily.
qsizetype Matcher::RepeatEnd(qsizetype node, qsizetype position) const
{
    const qsizetype operand = Operand(node);
    qsizetype after = position;
    // Each round moves forward by at least one unit, so the loop ends at the subject's end at the
    // latest.
    while (MatchesOne(operand, position, after)) {
        position = after;
        m_budget.Step(); // a spent budget stops the match at its next step in Run
    }
    return position;
}

bool Matcher::Push(ChoicePoint point)
{
    if (m_stack.size() >= MaxChoicePoints)
        return Failed(u"match too complex"_s);
    m_stack.push_back(point);
    return true;
}

// Takes the next shorter count of a repeat whose remainder failed. A count is
// tried only when the literal that follows the repeat can start after it.
bool Matcher::ResumeRepeat(ChoicePoint point, qsizetype& node, qsizetype& position)
{
    const qsizetype next = NextNode(m_code, point.node);
    const bool literalFollows = next != 0 && OpAt(m_code, next) == Exactly;
    const char16_t firstUnit = literalFollows ? m_code[Operand(next) + 1] : 0;
    // Example: "x*xy" on "xxxy" repeats up to 3 with floor 0. At 3 stands "y", not the "x" that
    // must follow, so 3 is dropped without a try; at 2 there is an "x", a choice for 1 is pushed,
    // and the match goes on at 2 and succeeds.
    for (qsizetype end = point.position;; end = PreviousCharacter(end, point.floor)) {
        if (!Spend())
            return false;
        if (!literalFollows || (end < m_subject.size() && m_subject[end] == firstUnit)) {
            // The next shorter count is pushed before this one is tried, so a repeat has one
            // choice point on the stack instead of one for each count.
            if (end > point.floor
                && !Push(
                    { ChoicePoint::Repeat, 0, point.node, PreviousCharacter(end, point.floor), point.floor }))
                return false;
            node = next;
            position = end;
            return true;
        }
        // False means that no count is left or that an error was set; Backtrack tells them apart
        // by m_error.
        if (end <= point.floor)
            return false;
    }
}

bool Matcher::Backtrack(qsizetype& node, qsizetype& position)
{
    // The error is tested before Spend so that an earlier message is not replaced by "timeout".
    while (!m_stack.empty() && m_error.isEmpty() && Spend()) {
        const ChoicePoint point = m_stack.back();
        m_stack.pop_back();
        switch (point.kind) {
        // Entries come off in reverse order, so by the time a choice is resumed the group slots
        // hold what they held when it was pushed. For "(a|ab)c" on "abc" the end 1 that "a" gave
        // group 1 is undone before "ab" is tried.
        case ChoicePoint::RestoreStart:
            m_match.m_start[point.group] = point.position;
            break;
        case ChoicePoint::RestoreEnd:
            m_match.m_end[point.group] = point.position;
            break;
        case ChoicePoint::Alternative: {
            const qsizetype next = NextNode(m_code, point.node);
            // The following alternative goes on the stack before this one is entered, so a list of
            // alternatives also needs just one entry at a time.
            if (next != 0 && OpAt(m_code, next) == Branch
                && !Push({ ChoicePoint::Alternative, 0, qint32(next), point.position }))
                return false;
            node = Operand(point.node);
            position = point.position;
            return true;
        }
        case ChoicePoint::Repeat:
            if (ResumeRepeat(point, node, position))
                return true;
            break;
        }
    }
    return false;
}

bool Matcher::Run(qsizetype node, qsizetype position)
{
    for (;;) {
        bool ok = true;
        // Every node costs a step, so even a loop that consumes little runs into the budget.
        if (!Spend())
            return false;
        if (node == 0)
            return Failed(u"corrupted pointers"_s);
        const char16_t op = OpAt(m_code, node);
        qsizetype after = position;
        switch (op) {
        case End:
            m_match.m_end[0] = position;
            return true;
        case Bol:
            // When a test fails, `node` has already moved on; that does no harm, because Backtrack
            // sets both node and position before the loop continues.
            ok = position == 0;
            node = NextNode(m_code, node);
            break;
        case Eol:
            ok = position == m_subject.size();
            node = NextNode(m_code, node);
            break;
        case Any:
        case AnyOf:
        case AnyBut:
        case Exactly:
            ok = MatchesOne(node, position, after);
            position = after;
            node = NextNode(m_code, node);
            break;
        case Nothing:
        // A Back differs from a Nothing only in the direction of its link, so following it
        // restarts the loop of a repeated group.
        case Back:
            node = NextNode(m_code, node);
            break;
        case Branch: {
            const qsizetype next = NextNode(m_code, node);
            // A last or only alternative pushes nothing, as there is nothing to return to.
            if (next != 0 && OpAt(m_code, next) == Branch
                && !Push({ ChoicePoint::Alternative, 0, qint32(next), position }))
                return false;
            node = Operand(node);
            break;
        }
        case Star:
        case Plus: {
            // Plus needs one character, so its floor lies behind the first one. If nothing
            // matched, RepeatEnd returns the position itself, which is below the floor, and the
            // node fails.
            const qsizetype floor = op == Plus
                ? (position < m_subject.size() ? NextCharacter(position) : position + 1)
                : position;
            const qsizetype end = RepeatEnd(node, position);
            ok = end >= floor
                && ResumeRepeat({ ChoicePoint::Repeat, 0, qint32(node), end, floor }, node, position);
            break;
        }
        default:
            if (IsOpen(op) || IsClose(op)) {
                const bool open = IsOpen(op);
                const quint8 group = quint8(op - (open ? Open : Close));
                auto& slot = open ? m_match.m_start[group] : m_match.m_end[group];
                // The old value is saved before it is overwritten. In a repeated group each round
                // replaces the slots, so the group reports its last round, and backing out of a
                // round brings the previous one back.
                if (!Push({ open ? ChoicePoint::RestoreStart : ChoicePoint::RestoreEnd, group, 0, slot }))
                    return false;
                slot = position;
                node = NextNode(m_code, node);
                break;
            }
            return Failed(u"memory corruption"_s);
        }
        if (!ok && !Backtrack(node, position))
            return false;
    }
}

CRegexMatchResult Finish(const Matcher& matcher, bool found)
{
    CRegexMatchResult result;
    // The group slots are copied only after success; after a failure they may hold leftovers. An
    // empty error with no match means that nothing was found.
    if (found)
        result.match = matcher.Match();
    result.error = matcher.Error();
    if (!result.error.isEmpty())
        ReportError(result.error);
    return result;
}

bool IsUsable(const CRegexProgram& program)
{
    // Only the first unit is checked here; broken links and unknown nodes show up as errors in
    // Run.
    return !program.Code().empty() && program.Code().front() == CRegexProgram::Magic;
}

CRegexMatchResult CorruptedProgram()
{
    CRegexMatchResult result;
    result.error = u"corrupted program"_s;
    ReportError(result.error);
    return result;
}

} // namespace

void CRegexBudget::CheckClock()
{
    // The clock starts at step 1024 and is first compared at step 2048, so short matches never
    // read it and even a limit of zero allows that many steps. Nothing resets m_spent, and a
    // shared budget's clock also runs between calls.
    if (!m_clock.isValid()) {
        m_clock.start();
        return;
    }
    if (m_clock.elapsed() >= m_limit.count())
        m_spent = true;
}

QStringView CRegexMatch::Text(QStringView subject, int group) const noexcept
{
    // The offsets belong to the subject that was matched; given a shorter text, this returns an
    // empty view instead of reading past its end.
    if (!HasGroup(group) || m_end[group] > subject.size() || m_start[group] > m_end[group])
        return {};
    return subject.sliced(m_start[group], m_end[group] - m_start[group]);
}

CRegexMatchResult RegexExecute(const CRegexProgram& program, QStringView subject, CRegexBudget& budget)
{
    if (!IsUsable(program))
        return CorruptedProgram();
    const QStringView must = program.MustContain();
    // Cheap rejection: without the required literal no position can match, so no attempt is made
    // and no step is spent.
    if (!must.isEmpty() && !subject.contains(must))
        return {};
    Matcher matcher(program, subject, budget);
    // "^" holds at position 0 only, so one attempt settles it.
    if (program.IsAnchored())
        return Finish(matcher, matcher.TryAt(0));
    const std::optional<char16_t> start = program.StartUnit();
    // The end itself is a starting position too, which lets "$" match "ab" at 2 and lets an empty
    // subject be tried once.
    for (qsizetype position = 0; position <= subject.size(); position = matcher.NextCharacter(position)) {
        if (start) {
            position = subject.indexOf(QChar(*start), position);
            if (position < 0)
                break;
        }
        if (matcher.TryAt(position))
            return Finish(matcher, true);
        // Without this test a spent budget or a full stack would be met again at each remaining
        // position.
        if (!matcher.Error().isEmpty())
            break;
    }
    return Finish(matcher, false);
}

CRegexMatchResult RegexExecute(const CRegexProgram& program, QStringView subject)
{
    CRegexBudget budget;
    return RegexExecute(program, subject, budget);
}

CRegexMatchResult RegexMatchAt(const CRegexProgram& program, QStringView subject, CRegexBudget& budget)
{
    if (!IsUsable(program))
        return CorruptedProgram();
    Matcher matcher(program, subject, budget);
    // Makes a single attempt and uses none of the hints; the match may end before the subject
    // does.
    return Finish(matcher, matcher.TryAt(0));
}

CRegexMatchResult RegexMatchAt(const CRegexProgram& program, QStringView subject)
{
    CRegexBudget budget;
    return RegexMatchAt(program, subject, budget);
}
