/*
 * Turns a pattern into a CRegexProgram by recursive descent, and lower-cases patterns and subjects
 * by one shared rule. RegexCompile has the escapes rewritten first; Compiler then descends from
 * Expression through Alternative and Piece to Atom, which returns to Expression for a group. Each
 * level appends nodes to m_code and returns the index of its first node, with flags that tell the
 * caller how the node may be used. Nodes are chained by relative offsets that are filled in once
 * the following node exists. Optimised derives the search hints last, and a parse error at any
 * depth reaches RegexCompile as a CompileFailure exception.
 */
#include "text/ClassicRegex.h"
#include "text/ClassicRegexNodes.h"

#include <cstdio>
#include <string>

using namespace classicregex;
using namespace Qt::StringLiterals;

namespace {

constexpr char32_t Backslash = u'\\';

std::u32string DecodeCodePoints(QStringView text)
{
    // Lone surrogates are kept as they are, so that a pattern can name any
    // unit a line may hold.
    std::u32string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

char32_t LowerCodePoint(char32_t c)
{
    const char32_t lower = QChar::toLower(c);
    // Keep every character in its own number of units, so offsets stay aligned.
    return QChar::requiresSurrogates(lower) == QChar::requiresSurrogates(c) ? lower : c;
}

// The program's escapes: "\t" is a tab; "\:" and a character name an entry of
// an escape table that nothing in the program fills, so they expand to
// nothing; any other backslash reaches the compiler with the character after
// it unchanged (but lower-cased like the rest).
std::u32string PreparePattern(QStringView pattern, RegexCase matchCase)
{
    const std::u32string in = DecodeCodePoints(pattern);
    const auto fold
        = [matchCase](char32_t c) { return matchCase == RegexCase::Insensitive ? LowerCodePoint(c) : c; };
    std::u32string out;
    for (size_t i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        if (c != Backslash || i + 1 == in.size()) {
            out.push_back(fold(c));
        } else if (in[i + 1] == u':') {
            // This lands on the character name and the loop's own increment passes it, so "\:ab"
            // leaves "b". A pattern that ends right after the colon simply ends the loop.
            i += 2;
        } else if (in[i + 1] == u't') {
            out.push_back(u'\t');
            ++i;
        } else {
            // The tests above see the character before it is folded, so "\T" without case reaches
            // the compiler as a backslash and "t" and means the letter, not a tab. Taking both
            // characters at once also keeps the second of two backslashes from starting an escape.
            out.push_back(Backslash);
            out.push_back(fold(in[++i]));
        }
    }
    return out;
}

// These characters end a literal run. A "]" is not among them, so outside a set it is an ordinary
// literal.
bool IsMeta(char32_t c)
{
    switch (c) {
    case u'^':
    case u'$':
    case u'.':
    case u'[':
    case u'(':
    case u')':
    case u'|':
    case u'?':
    case u'+':
    case u'*':
    case u'\\':
        return true;
    default:
        return false;
    }
}

bool IsRepeat(char32_t c)
{
    return c == u'*' || c == u'+' || c == u'?';
}

// Carries a string literal from Fail to RegexCompile, so the bare pointer stays valid while the
// stack unwinds.
struct CompileFailure {
    const char16_t* message;
};

// One compilation: the parser walks the prepared pattern once and emits nodes
// straight into a growing vector (no sizing pass is needed for that).
class Compiler {
public:
    explicit Compiler(std::u32string pattern)
        : m_pattern(std::move(pattern))
    {
    }

    CRegexProgram Compile()
    {
        // The magic unit takes index 0, so no node can have that index and 0 is free to mean "no
        // next node" when a chain is walked.
        m_code.push_back(CRegexProgram::Magic);
        const Parsed top = Expression(false);
        return Optimised(top.flags);
    }

private:
    // HasWidth: cannot match empty text. Simple: exactly one character, so a repeat can use the
    // compact Star or Plus. SpStart: begins with a "*" or "+" repeat, which makes a required
    // literal worth looking for.
    enum Flags { Worst = 0, HasWidth = 1, Simple = 2, SpStart = 4 };
    struct Parsed {
        qsizetype node;
        int flags;
    };

    [[noreturn]] static void Fail(const char16_t* message) { throw CompileFailure { message }; }

    // A pattern may itself hold a zero character, so the 0 given at the end is no proof of the
    // end; callers ask AtEnd for that.
    char32_t Peek() const { return m_pos < m_pattern.size() ? m_pattern[m_pos] : 0; }
    bool AtEnd() const { return m_pos >= m_pattern.size(); }

    void Emit(char16_t unit)
    {
        if (qsizetype(m_code.size()) >= CRegexProgram::MaxSize)
            Fail(u"regexp too big");
        m_code.push_back(unit);
    }
    void EmitCodePoint(char32_t c)
    {
        if (QChar::requiresSurrogates(c)) {
            Emit(QChar::highSurrogate(c));
            Emit(QChar::lowSurrogate(c));
        } else {
            Emit(char16_t(c));
        }
    }
    qsizetype Node(char16_t op)
    {
        const qsizetype at = qsizetype(m_code.size());
        Emit(op);
        // The offset to the next node; 0 marks the end of a chain until Tail fills it in.
        Emit(0);
        return at;
    }
    // Places a node header before the operand that starts at `at`.
    void InsertNode(char16_t op, qsizetype at)
    {
        if (qsizetype(m_code.size()) + HeaderSize >= CRegexProgram::MaxSize)
            Fail(u"regexp too big");
        // Everything from `at` on moves up by two units. Offsets are relative, so links inside the
        // operand stay right, and no link from before `at` crosses it yet: Alternative ties the
        // previous piece to this one only after Piece has returned.
        m_code.insert(m_code.begin() + at, { op, 0 });
    }
    // Points the last node of the chain that starts at `node` to `target`.
    void Tail(qsizetype node, qsizetype target)
    {
        qsizetype last = node;
        for (qsizetype next = NextNode(m_code, last); next != 0; next = NextNode(m_code, last))
            last = next;
        // The unit is unsigned, so a Back node stores its distance backwards: a Back at 9 that
        // returns to 3 holds 6, just as a forward node at 3 that leads to 9 does.
        const qsizetype offset = OpAt(m_code, last) == Back ? last - target : target - last;
        m_code[last + 1] = char16_t(offset);
    }
    void OperandTail(qsizetype node, qsizetype target)
    {
        // Extends the chain inside an alternative, not the chain of alternatives. Other nodes are
        // passed over, so Expression can call this for a group's opening node and the ender as
        // well.
        if (OpAt(m_code, node) == Branch)
            Tail(Operand(node), target);
    }

    Parsed Expression(bool parenthesised);
    Parsed Alternative();
    Parsed Piece();
    Parsed Atom();
    Parsed Set();
    Parsed LiteralRun();
    CRegexProgram Optimised(int flags) const;

    std::u32string m_pattern;
    size_t m_pos = 0;
    int m_groups = 1; // the next group number; 1..9 are available
    std::vector<char16_t> m_code;
};

Compiler::Parsed Compiler::Expression(bool parenthesised)
{
    int flags = HasWidth;
    qsizetype start = -1;
    int group = 0;
    if (parenthesised) {
        if (m_groups >= MaxGroups)
            Fail(u"too many ()");
        group = m_groups++;
        start = Node(char16_t(Open + group));
    }
    for (bool first = true;; first = false) {
        if (!first)
            ++m_pos; // the "|"
        const Parsed branch = Alternative();
        if (start < 0)
            start = branch.node;
        else
            Tail(start, branch.node);
        // The whole has width only if each alternative has. "(a|)" can match nothing, and Piece
        // therefore refuses "(a|)*".
        if (!(branch.flags & HasWidth))
            flags &= ~HasWidth;
        flags |= branch.flags & SpStart;
        if (Peek() != u'|' || AtEnd())
            break;
    }
    const qsizetype ender = Node(parenthesised ? char16_t(Close + group) : char16_t(End));
    // Two kinds of chain must reach the ender: the chain of alternatives, and the nodes inside
    // each alternative, so that whichever one matches goes on behind the group. The ender's own
    // offset is still 0, which stops the loop.
    Tail(start, ender);
    for (qsizetype branch = start; branch != 0; branch = NextNode(m_code, branch))
        OperandTail(branch, ender);
    if (parenthesised) {
        if (AtEnd() || Peek() != u')')
            Fail(u"unmatched ()");
        ++m_pos;
    } else if (!AtEnd()) {
        // Alternative stops at a ")" too, so at the top level something is left over only when a
        // ")" has no partner, as in "a)".
        Fail(u"junk on end");
    }
    return { start, flags };
}

Compiler::Parsed Compiler::Alternative()
{
    int flags = Worst;
    const qsizetype start = Node(Branch);
    qsizetype chain = -1;
    while (!AtEnd() && Peek() != u'|' && Peek() != u')') {
        const Parsed piece = Piece();
        flags |= piece.flags & HasWidth;
        // Only the first piece can say how the alternative begins; later pieces are just tied to
        // the chain.
        if (chain < 0)
            flags |= piece.flags & SpStart;
        else
            Tail(chain, piece.node);
        chain = piece.node;
    }
    // Gives the Branch an operand even when the alternative is empty, as the second one in "a|"
    // is.
    if (chain < 0)
        Node(Nothing);
    return { start, flags };
}

Compiler::Parsed Compiler::Piece()
{
    const Parsed atom = Atom();
    const char32_t op = Peek();
    if (AtEnd() || !IsRepeat(op))
        return atom;
    // Under "*" or "+" an operand that matches nothing could loop without advancing, so "(a*)*" is
    // refused. "?" tries its operand at most once and may take any.
    if (!(atom.flags & HasWidth) && op != u'?')
        Fail(u"*+ operand could be empty");
    const qsizetype at = atom.node;
    // A piece that starts with a repeat lets the search look for a required literal first.
    const int flags = op == u'+' ? (HasWidth | SpStart) : op == u'*' ? SpStart : Worst;
    if (op == u'*' && (atom.flags & Simple)) {
        InsertNode(Star, at);
    } else if (op == u'*') {
        // x* is a loop: either x and back to the start, or nothing.
        InsertNode(Branch, at);
        // The Back must hang on x before the next call, which finds it as the last node of x's
        // chain and points it at the Branch. The second Branch has the Nothing directly behind it
        // as its operand, and that Nothing is also where the following piece gets tied on.
        OperandTail(at, Node(Back));
        OperandTail(at, at);
        Tail(at, Node(Branch));
        Tail(at, Node(Nothing));
    } else if (op == u'+' && (atom.flags & Simple)) {
        InsertNode(Plus, at);
    } else if (op == u'+') {
        // x+ is x followed by the loop: either back to x, or nothing.
        const qsizetype branch = Node(Branch);
        Tail(at, branch);
        // The Back is emitted directly behind the Branch and so is its operand without further
        // linking.
        Tail(Node(Back), at);
        Tail(branch, Node(Branch));
        Tail(at, Node(Nothing));
    } else {
        // x? is either x or nothing, x first.
        InsertNode(Branch, at);
        Tail(at, Node(Branch));
        const qsizetype nothing = Node(Nothing);
        Tail(at, nothing);
        OperandTail(at, nothing);
    }
    ++m_pos;
    // This also refuses forms such as "a*?"; repeats are greedy only.
    if (!AtEnd() && IsRepeat(Peek()))
        Fail(u"nested *?+");
    return { at, flags };
}

Compiler::Parsed Compiler::Atom()
{
    if (AtEnd())
        Fail(u"internal urp");
    const char32_t c = m_pattern[m_pos++];
    switch (c) {
    case u'^':
        return { Node(Bol), Worst };
    case u'$':
        return { Node(Eol), Worst };
    case u'.':
        return { Node(Any), HasWidth | Simple };
    case u'[':
        return Set();
    case u'(': {
        const Parsed inner = Expression(true);
        // Simple is dropped even for "(a)": MatchesOne, which tests the operand of a Star or Plus,
        // knows no group nodes, so a repeated group takes the Branch loop in Piece.
        return { inner.node, inner.flags & (HasWidth | SpStart) };
    }
    case u'|':
    case u')':
        Fail(u"internal urp");
    case u'?':
    case u'+':
    case u'*':
        Fail(u"?+* follows nothing");
    case Backslash: {
        if (AtEnd())
            Fail(u"trailing \\");
        // An escaped character is a literal node of its own whatever it is, so "\d" stands for the
        // letter "d".
        const qsizetype node = Node(Exactly);
        const char32_t literal = m_pattern[m_pos++];
        Emit(QChar::requiresSurrogates(literal) ? 2 : 1);
        EmitCodePoint(literal);
        return { node, HasWidth | Simple };
    }
    default:
        --m_pos;
        return LiteralRun();
    }
}

Compiler::Parsed Compiler::Set()
{
    // A backslash has no special meaning in here: "[\]]" is a set holding just the backslash,
    // followed by a literal "]".
    const qsizetype node = Node(AnyOf);
    if (Peek() == u'^' && !AtEnd()) {
        m_code[node] = AnyBut;
        ++m_pos;
    }
    std::vector<std::pair<char32_t, char32_t>> ranges;
    char32_t last = 0;
    const auto add = [&](char32_t low, char32_t high) {
        ranges.emplace_back(low, high);
        last = high;
    };
    // In first place, also after "^", these two are plain members, so "[]a]" holds "]" and "a".
    if (!AtEnd() && (Peek() == u']' || Peek() == u'-')) {
        const char32_t member = m_pattern[m_pos++];
        add(member, member);
    }
    while (!AtEnd() && Peek() != u']') {
        const char32_t c = m_pattern[m_pos++];
        if (c != u'-') {
            add(c, c);
        } else if (AtEnd() || Peek() == u']') {
            add(u'-', u'-');
        } else {
            const char32_t end = m_pattern[m_pos++];
            if (end + 1 < last)
                Fail(u"invalid [] range");
            // The lower bound is already in the set as a single member, so only the rest is added:
            // "[a-f]" is stored as a-a and b-f.
            if (last + 1 <= end)
                add(last + 1, end);
            last = end;
        }
    }
    if (AtEnd())
        Fail(u"unmatched []");
    ++m_pos;
    // The length in units comes first, then four units a range: the upper and lower 16 bits of
    // each bound.
    Emit(char16_t(ranges.size() * UnitsPerRange));
    for (const auto& [low, high] : ranges) {
        for (const char32_t bound : { low, high }) {
            Emit(char16_t(bound >> 16));
            Emit(char16_t(bound & 0xFFFF));
        }
    }
    return { node, HasWidth | Simple };
}

Compiler::Parsed Compiler::LiteralRun()
{
    size_t length = 0;
    while (m_pos + length < m_pattern.size() && !IsMeta(m_pattern[m_pos + length]))
        ++length;
    if (length == 0)
        Fail(u"internal disaster");
    // A repeat after a run applies to its last character only.
    if (length > 1 && m_pos + length < m_pattern.size() && IsRepeat(m_pattern[m_pos + length]))
        --length;
    // "abc*" gives "ab" here. The next Atom call takes the "c" alone, which is Simple and can go
    // under a Star.
    const qsizetype node = Node(Exactly);
    const qsizetype lengthAt = qsizetype(m_code.size());
    Emit(0);
    for (size_t i = 0; i < length; ++i)
        EmitCodePoint(m_pattern[m_pos++]);
    // The length counts units, not characters, so it is known only once the run is written: "a"
    // and one surrogate pair make 3.
    m_code[lengthAt] = char16_t(qsizetype(m_code.size()) - lengthAt - 1);
    return { node, length == 1 ? HasWidth | Simple : HasWidth };
}

CRegexProgram Compiler::Optimised(int flags) const
{
    std::optional<char16_t> start;
    bool anchored = false;
    qsizetype mustOffset = -1;
    qsizetype mustLength = 0;
    const qsizetype first = 1;
    // The first Branch leads straight to End only when there is a single top-level alternative;
    // with several, no one start or literal need hold for all.
    if (OpAt(m_code, NextNode(m_code, first)) == End) {
        const qsizetype scan = Operand(first);
        if (OpAt(m_code, scan) == Exactly)
            start = m_code[Operand(scan) + 1];
        else if (OpAt(m_code, scan) == Bol)
            anchored = true;
        if (flags & SpStart) {
            // Only the top-level chain is walked, since a match may do without what sits inside an
            // operand. In "x*foo" the walk passes the Star and finds "foo" at index 12 with length
            // 3. Of equally long literals the last one wins.
            for (qsizetype node = scan; node != 0; node = NextNode(m_code, node)) {
                if (OpAt(m_code, node) == Exactly && m_code[Operand(node)] >= mustLength) {
                    mustOffset = Operand(node) + 1;
                    mustLength = m_code[Operand(node)];
                }
            }
        }
    }
    return CRegexProgram(m_code, start, anchored, mustOffset, mustLength);
}

} // namespace

// The literal is kept as an index, not a pointer, so it stays right when the program is copied or
// moved.
CRegexProgram::CRegexProgram(std::vector<char16_t> program, std::optional<char16_t> start, bool anchored,
    qsizetype mustOffset, qsizetype mustLength) noexcept
    : m_program(std::move(program))
    , m_start(start)
    , m_anchored(anchored)
    , m_mustOffset(mustOffset)
    , m_mustLength(mustLength)
{
}

QStringView CRegexProgram::MustContain() const noexcept
{
    if (m_mustOffset < 0)
        return {};
    // The view points into m_program and must not outlive this object.
    return QStringView(m_program.data() + m_mustOffset, m_mustLength);
}

void classicregex::ReportError(const QString& message)
{
    std::fprintf(stderr, "regerror: %s\n", message.toLocal8Bit().constData());
}

CRegexCompileResult RegexCompile(QStringView pattern, RegexCase matchCase)
{
    CRegexCompileResult result;
    try {
        Compiler compiler(PreparePattern(pattern, matchCase));
        result.program = std::make_unique<CRegexProgram>(compiler.Compile());
    } catch (const CompileFailure& failure) {
        // The throw came before the assignment, so `program` is still null, which is how callers
        // recognise the failure.
        result.error = QString::fromUtf16(failure.message);
        ReportError(result.error);
    }
    return result;
}

QString RegexLowerCase(QStringView text)
{
    // Uses the same LowerCodePoint as the pattern's preparation, so a folded pattern and a folded
    // subject agree. Lone surrogates stay as they are.
    QString lower = text.toString();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const char16_t unit = lower[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            const char32_t c = LowerCodePoint(QChar::surrogateToUcs4(unit, lower[i + 1].unicode()));
            // LowerCodePoint never turns a pair into a single unit, so both halves can be written
            // back in place.
            lower[i] = QChar(QChar::highSurrogate(c));
            lower[i + 1] = QChar(QChar::lowSurrogate(c));
            ++i;
        } else if (!QChar::isSurrogate(unit)) {
            lower[i] = QChar(char16_t(LowerCodePoint(unit)));
        }
    }
    return lower;
}
