/*
 * Turns the text of a regular expression into a RegexProgram in two passes. CompileRegex creates
 * the program and has a recursive-descent parser build a tree of Nodes, during which the pattern's
 * character classes already go into the program. The tree is then walked once to append
 * instructions whose jump targets are indexes into the code. Any refusal while parsing is thrown
 * as Refused and becomes an error code in CompileRegex. Parsing has to come first, because the
 * number of capturing groups decides which registers the repeats get. The functions after the
 * compiler settle which characters count as equal, as line ends, as word characters or as members
 * of a class.
 */
#include "engines/runtime/RegexProgram.h"
#include "engines/runtime/StackGuard.h"

#include <algorithm>
#include <memory>

namespace engines {

namespace {

// Nesting of groups past this is refused: no pattern needs it.
constexpr int MaxNesting = 500;

// One piece of the parsed pattern. `value` depends on the kind: the character code for Char, an
// index into the program's classes for Class, the group's number for BackReference. `min`, `max`
// and `greedy` matter only to Repeat. Group, LookAhead and Repeat have exactly one child, which
// the emitter reads without checking.
struct Node {
    enum class Kind : std::uint8_t {
        Empty,
        Char,
        Any,
        Class,
        LineStart,
        LineEnd,
        WordBoundary,
        NotWordBoundary,
        Group, // value: capture index, or -1 for (?:…)
        LookAhead, // value: 1 when negative
        BackReference,
        Sequence,
        Alternation,
        Repeat,
    };
    Kind kind = Kind::Empty;
    std::int32_t value = 0;
    std::int32_t min = 0;
    // -1 means no upper limit.
    std::int32_t max = -1;
    bool greedy = true;
    std::vector<std::unique_ptr<Node>> children;
};

using NodePtr = std::unique_ptr<Node>;

NodePtr Make(Node::Kind kind, std::int32_t value = 0)
{
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->value = value;
    return node;
}

// Thrown from any depth of the parser and caught in CompileRegex; the half-built tree frees itself
// through its unique_ptrs on the way out.
struct Refused {
    RegexSyntax error;
};

// Gives -1 for anything that is no hex digit. That includes the null character Peek returns past
// the end, so an escape cut short by the end of the pattern fails like a malformed one.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Call Parse once, then Emit on the tree it returned, with the same program throughout: Class
// nodes hold only indexes into that program's class list. The pattern is a view and the program a
// reference, so both must outlive the compiler.
class Compiler {
public:
    Compiler(QStringView pattern, RegexProgram& program)
        : m_pattern(pattern)
        , m_program(program)
    {
    }

    NodePtr Parse()
    {
        // Must run before any parsing, since a back reference may stand before the group it names.
        m_groups = CountGroups();
        NodePtr root = ParseDisjunction();
        // ParseDisjunction stops only at the end or at a ')', and a group takes its own ')', so
        // text left over here begins with one that closes nothing.
        if (m_pos < m_pattern.size()) // an unmatched ')'
            throw Refused { RegexSyntax::Invalid };
        return root;
    }

    void Emit(const Node& node);

private:
    bool AtEnd() const noexcept { return m_pos >= m_pattern.size(); }
    // Past the end this gives the null character, so comparisons with pattern characters simply
    // fail without a bounds check. A pattern may also contain a real null character, so the end
    // itself has to be tested with AtEnd.
    QChar Peek(qsizetype ahead = 0) const noexcept
    {
        return m_pos + ahead < m_pattern.size() ? m_pattern[m_pos + ahead] : QChar();
    }

    // Capturing groups in the whole pattern, so that \10 knows whether it
    // is a back reference before group 10 has been read.
    int CountGroups() const
    {
        int count = 0;
        bool inClass = false;
        for (qsizetype i = 0; i < m_pattern.size(); ++i) {
            const QChar c = m_pattern[i];
            if (c == u'\\') {
                // Skips the escaped character, so that \( opens no group and \] does not close a
                // class.
                ++i;
            } else if (inClass) {
                inClass = c != u']';
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u'(' && !(i + 1 < m_pattern.size() && m_pattern[i + 1] == u'?')) {
                // A '(' inside a class is plain text and none of the accepted "(?" forms captures.
                // For example, (a)(?:b)[(] counts one group. The rules here must stay in step with
                // ParseGroup and ParseClass, or numbers would not match groups.
                ++count;
            }
        }
        return count;
    }

    // Parses alternatives up to the end or an unconsumed ')'. It runs for the whole pattern and
    // again for each group's body, so all of the parser's recursion passes through here, which is
    // why both depth guards sit at the top.
    NodePtr ParseDisjunction()
    {
        if (StackNearlyFull())
            throw Refused { RegexSyntax::OutOfStack };
        // The outermost call counts as one level, so 499 groups inside one another are accepted
        // and the 500th is refused.
        if (++m_depth > MaxNesting)
            throw Refused { RegexSyntax::Invalid };
        NodePtr first = ParseAlternative();
        // Without a '|' there is no Alternation node, so no Split is emitted for a lone
        // alternative.
        if (Peek() != u'|') {
            --m_depth;
            return first;
        }
        NodePtr alternation = Make(Node::Kind::Alternation);
        alternation->children.push_back(std::move(first));
        while (Peek() == u'|') {
            ++m_pos;
            alternation->children.push_back(ParseAlternative());
        }
        --m_depth;
        return alternation;
    }

    // May return a Sequence with no children: in "a|" the second alternative is empty and matches
    // the empty text.
    NodePtr ParseAlternative()
    {
        NodePtr sequence = Make(Node::Kind::Sequence);
        while (!AtEnd() && Peek() != u'|' && Peek() != u')')
            sequence->children.push_back(ParseTerm());
        return sequence;
    }

    // Parses one atom with its quantifier. Each path either moves past at least one character or
    // throws, which is what ends the loop in ParseAlternative.
    NodePtr ParseTerm()
    {
        const QChar c = Peek();
        NodePtr atom;
        // Cleared for atoms that only test a position, also by ParseGroup and ParseEscape through
        // the reference; ParseQuantifier then refuses a quantifier after them.
        bool quantifiable = true;
        switch (c.unicode()) {
        case u'^':
            ++m_pos;
            atom = Make(Node::Kind::LineStart);
            quantifiable = false;
            break;
        case u'$':
            ++m_pos;
            atom = Make(Node::Kind::LineEnd);
            quantifiable = false;
            break;
        case u'*':
        case u'+':
        case u'?':
            throw Refused { RegexSyntax::UnexpectedQuantifier };
        case u'{':
            // With nothing before it to repeat, {2} is refused, whereas the brace in "{x" is an
            // ordinary character.
            if (QuantifierAhead())
                throw Refused { RegexSyntax::UnexpectedQuantifier };
            ++m_pos;
            atom = Make(Node::Kind::Char, u'{');
            break;
        case u'.':
            ++m_pos;
            atom = Make(Node::Kind::Any);
            break;
        case u'[':
            atom = ParseClass();
            break;
        case u'(':
            atom = ParseGroup(quantifiable);
            break;
        case u'\\':
            atom = ParseEscape(quantifiable);
            break;
        default:
            ++m_pos;
            atom = Make(Node::Kind::Char, c.unicode());
        }
        return ParseQuantifier(std::move(atom), quantifiable);
    }

    // Whether a '{' here starts {n}, {n,} or {n,m}; otherwise it is a plain brace.
    bool QuantifierAhead() const
    {
        qsizetype i = m_pos + 1;
        const qsizetype digits = i;
        while (i < m_pattern.size() && m_pattern[i].isDigit())
            ++i;
        // At least one digit must follow the brace, so {,3} is plain text.
        if (i == digits)
            return false;
        if (i < m_pattern.size() && m_pattern[i] == u',') {
            ++i;
            while (i < m_pattern.size() && m_pattern[i].isDigit())
                ++i;
        }
        return i < m_pattern.size() && m_pattern[i] == u'}';
    }

    std::int32_t ReadNumber()
    {
        std::int64_t value = 0;
        while (!AtEnd() && Peek().isDigit()) {
            // Caps the number at the largest 32-bit value instead of letting it wrap: 99999999999
            // becomes 2147483647. The 64-bit type leaves room for the multiplication before the
            // cap applies.
            value = std::min<std::int64_t>(value * 10 + (Peek().unicode() - u'0'), 0x7FFFFFFF);
            ++m_pos;
        }
        return static_cast<std::int32_t>(value);
    }

    // Wraps the atom in a Repeat node if a quantifier follows, and otherwise hands it back
    // unchanged.
    NodePtr ParseQuantifier(NodePtr atom, bool quantifiable)
    {
        std::int32_t min = 0;
        std::int32_t max = -1;
        switch (Peek().unicode()) {
        case u'*':
            ++m_pos;
            break;
        case u'+':
            ++m_pos;
            min = 1;
            break;
        case u'?':
            ++m_pos;
            max = 1;
            break;
        case u'{':
            // Leaves the brace unread, so that the next ParseTerm takes it as a plain character,
            // as in "a{x}".
            if (!QuantifierAhead())
                return atom;
            ++m_pos;
            min = ReadNumber();
            max = min;
            if (Peek() == u',') {
                ++m_pos;
                // {2} gives 2 and 2, {2,} gives 2 and -1, {2,5} gives 2 and 5.
                max = Peek().isDigit() ? ReadNumber() : -1;
            }
            // QuantifierAhead has already made sure the closing brace is there.
            ++m_pos; // '}'
            if (max >= 0 && max < min)
                throw Refused { RegexSyntax::Invalid };
            break;
        default:
            return atom;
        }
        if (!quantifiable)
            throw Refused { RegexSyntax::UnexpectedQuantifier };
        NodePtr repeat = Make(Node::Kind::Repeat);
        repeat->min = min;
        repeat->max = max;
        if (Peek() == u'?') {
            ++m_pos;
            repeat->greedy = false;
        }
        // A second quantifier has no atom of its own, so a** and a{2}{3} are refused. A brace that
        // starts no quantifier, as in "a*{", stays plain text.
        if (Peek() == u'*' || Peek() == u'+' || Peek() == u'?' || (Peek() == u'{' && QuantifierAhead()))
            throw Refused { RegexSyntax::UnexpectedQuantifier };
        repeat->children.push_back(std::move(atom));
        return repeat;
    }

    // Handles (…), (?:…), (?=…) and (?!…). A look-ahead takes no text and so clears
    // `quantifiable`; the other groups may be repeated.
    NodePtr ParseGroup(bool& quantifiable)
    {
        ++m_pos; // '('
        NodePtr group;
        if (Peek() == u'?') {
            const QChar kind = Peek(1);
            m_pos += 2;
            if (kind == u':') {
                group = Make(Node::Kind::Group, -1);
            } else if (kind == u'=' || kind == u'!') {
                group = Make(Node::Kind::LookAhead, kind == u'!' ? 1 : 0);
                quantifiable = false;
            } else {
                throw Refused { RegexSyntax::Invalid };
            }
        } else {
            // The number is taken before the body is parsed, so groups count by their opening
            // parenthesis: in ((a)b) the outer one is 1 and the inner one 2.
            group = Make(Node::Kind::Group, ++m_nextGroup);
        }
        group->children.push_back(ParseDisjunction());
        if (Peek() != u')')
            throw Refused { RegexSyntax::ExpectedParen };
        ++m_pos;
        return group;
    }

    // An escape that stands for one character, or -1 when it is not one.
    int CharacterEscape(QChar e)
    {
        switch (e.unicode()) {
        case u'f':
            return u'\f';
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u't':
            return u'\t';
        case u'v':
            return u'\v';
        case u'c': {
            const QChar letter = Peek();
            if ((letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z')) {
                ++m_pos;
                // Both cases of a letter give the same control character: J is 74 and j is 106,
                // and both leave 10, the line feed.
                return letter.unicode() % 32;
            }
            // With no letter after it, \c stands for 'c', and what follows is read as ordinary
            // pattern text.
            return u'c';
        }
        case u'x':
        case u'u': {
            const int digits = e == u'x' ? 2 : 4;
            int value = 0;
            for (int i = 0; i < digits; ++i) {
                const int h = HexValue(Peek(i));
                // The position moves only after all digits have proved good, so \x4g is read as
                // the text "x4g", while \x41 gives 4 * 16 + 1 = 65, an 'A'.
                if (h < 0)
                    return e.unicode(); // a bad escape is the letter
                value = value * 16 + h;
            }
            m_pos += digits;
            return value;
        }
        default:
            return -1;
        }
    }

    // Octal digits after a backslash (up to three, below 256).
    int OctalEscape(QChar first)
    {
        int value = first.unicode() - u'0';
        if (Peek() >= u'0' && Peek() <= u'7') {
            value = value * 8 + (Peek().unicode() - u'0');
            ++m_pos;
            // A third digit is taken only after a first digit of 0 to 3, which keeps the value
            // below 256: \377 is 255, but \400 is \40 (32) followed by the character '0'.
            if (first <= u'3' && Peek() >= u'0' && Peek() <= u'7') {
                value = value * 8 + (Peek().unicode() - u'0');
                ++m_pos;
            }
        }
        return value;
    }

    // Parses an escape outside a class. ClassAtom has its own rules, since \b and digits mean
    // something else there.
    NodePtr ParseEscape(bool& quantifiable)
    {
        ++m_pos; // '\'
        if (AtEnd())
            throw Refused { RegexSyntax::Invalid };
        const QChar e = Peek();
        ++m_pos;
        switch (e.unicode()) {
        case u'b':
            quantifiable = false;
            return Make(Node::Kind::WordBoundary);
        case u'B':
            quantifiable = false;
            return Make(Node::Kind::NotWordBoundary);
        case u'd':
        case u'D':
        case u's':
        case u'S':
        case u'w':
        case u'W': {
            RegexClass cls;
            cls.builtins = BuiltinOf(e);
            return ClassNode(std::move(cls));
        }
        default:
            break;
        }
        if (e >= u'1' && e <= u'9') {
            // A back reference when there are that many groups; else octal
            // digits or the digit itself.
            qsizetype end = m_pos;
            std::int32_t number = e.unicode() - u'0';
            while (end < m_pattern.size() && m_pattern[end].isDigit() && number * 10 + 9 <= m_groups) {
                number = number * 10 + (m_pattern[end].unicode() - u'0');
                ++end;
            }
            if (number <= m_groups) {
                m_pos = end;
                return Make(Node::Kind::BackReference, number);
            }
            // In a pattern without groups, \12 is octal: 1 * 8 + 2 = 10, a line feed.
            if (e <= u'7')
                return Make(Node::Kind::Char, OctalEscape(e));
            return Make(Node::Kind::Char, e.unicode());
        }
        if (e == u'0')
            return Make(Node::Kind::Char, OctalEscape(e));
        const int c = CharacterEscape(e);
        // An escape with no meaning of its own is the character itself, which is how \. and \*
        // match literally.
        return Make(Node::Kind::Char, c >= 0 ? c : e.unicode());
    }

    static std::uint8_t BuiltinOf(QChar e)
    {
        switch (e.unicode()) {
        case u'd':
            return RegexClass::Digit;
        case u'D':
            return RegexClass::NotDigit;
        case u's':
            return RegexClass::Space;
        case u'S':
            return RegexClass::NotSpace;
        case u'w':
            return RegexClass::Word;
        default:
            return RegexClass::NotWord;
        }
    }

    // Stores the class in the program and returns a node holding just its index, which Emit passes
    // on as the instruction's operand.
    NodePtr ClassNode(RegexClass cls)
    {
        m_program.classes.push_back(std::move(cls));
        return Make(Node::Kind::Class, static_cast<std::int32_t>(m_program.classes.size() - 1));
    }

    // One member of a class: a character (its code) or a built-in class (-1).
    int ClassAtom(RegexClass& cls)
    {
        const QChar c = Peek();
        ++m_pos;
        if (c != u'\\')
            return c.unicode();
        // Inside a class a trailing backslash is reported as the missing ']', not as the general
        // error ParseEscape gives.
        if (AtEnd())
            throw Refused { RegexSyntax::ExpectedBracket };
        const QChar e = Peek();
        ++m_pos;
        if (QStringView(u"dDsSwW").contains(e)) {
            cls.builtins |= BuiltinOf(e);
            return -1;
        }
        // In a class \b is the backspace character, not a word boundary.
        if (e == u'b')
            return u'\b';
        if (e >= u'0' && e <= u'7')
            return OctalEscape(e);
        const int value = CharacterEscape(e);
        return value >= 0 ? value : e.unicode();
    }

    NodePtr ParseClass()
    {
        ++m_pos; // '['
        RegexClass cls;
        if (Peek() == u'^') {
            cls.negated = true;
            ++m_pos;
        }
        // A ']' straight after the opening ends the class: [] matches no character and [^] matches
        // any. At the end of the pattern Peek differs from ']', so the loop is entered and the
        // check inside throws.
        while (Peek() != u']') {
            if (AtEnd())
                throw Refused { RegexSyntax::ExpectedBracket };
            const int low = ClassAtom(cls);
            // A '-' makes a range only between two members. In [a-] it is itself a member, and
            // after a built-in class such as \d, where `low` is -1, it is read as a character too.
            if (low >= 0 && Peek() == u'-' && Peek(1) != u']' && m_pos + 1 < m_pattern.size()) {
                ++m_pos;
                const int high = ClassAtom(cls);
                // A range cannot end in a built-in class, so [a-\d] means 'a', '-' and the digits;
                // ClassAtom has already added the digits to the class.
                if (high < 0) {
                    cls.ranges.push_back({ static_cast<char16_t>(low), static_cast<char16_t>(low) });
                    cls.ranges.push_back({ u'-', u'-' });
                    continue;
                }
                if (high < low)
                    throw Refused { RegexSyntax::InvalidRange };
                cls.ranges.push_back({ static_cast<char16_t>(low), static_cast<char16_t>(high) });
            } else if (low >= 0) {
                cls.ranges.push_back({ static_cast<char16_t>(low), static_cast<char16_t>(low) });
            }
        }
        ++m_pos; // ']'
        return ClassNode(std::move(cls));
    }

    std::int32_t Here() const noexcept { return static_cast<std::int32_t>(m_program.code.size()); }
    // Returns the new instruction's index, so that callers can fill in a target that is not known
    // yet.
    std::int32_t Add(RegexOp op, std::int32_t a = 0, std::int32_t b = 0)
    {
        m_program.code.push_back({ op, a, b });
        return Here() - 1;
    }
    static bool IsSingleCharacter(const Node& node) noexcept
    {
        return node.kind == Node::Kind::Char || node.kind == Node::Kind::Any
            || node.kind == Node::Kind::Class;
    }
    void EmitRepeat(const Node& node);
    // Whether every match of the node takes at least one character.
    static bool AlwaysConsumes(const Node& node) noexcept;

    QStringView m_pattern;
    RegexProgram& m_program;
    qsizetype m_pos = 0;
    int m_depth = 0;
    int m_groups = 0;
    // Number of the capturing group opened last; it is raised before use, so the first group is 1.
    int m_nextGroup = 0;

public:
    int Groups() const noexcept { return m_groups; }
};

// Appends the node's instructions, children in order. Forward targets are patched once the code
// they lead to has been placed. Indexes are kept rather than references, because the code vector
// may move as it grows.
void Compiler::Emit(const Node& node)
{
    switch (node.kind) {
    case Node::Kind::Empty:
        break;
    case Node::Kind::Char:
        Add(RegexOp::Char, m_program.ignoreCase ? RegexFold(static_cast<char16_t>(node.value)) : node.value);
        break;
    case Node::Kind::Any:
        Add(RegexOp::Any);
        break;
    case Node::Kind::Class:
        Add(RegexOp::Class, node.value);
        break;
    case Node::Kind::LineStart:
        Add(RegexOp::LineStart);
        break;
    case Node::Kind::LineEnd:
        Add(RegexOp::LineEnd);
        break;
    case Node::Kind::WordBoundary:
        Add(RegexOp::WordBoundary);
        break;
    case Node::Kind::NotWordBoundary:
        Add(RegexOp::NotWordBoundary);
        break;
    case Node::Kind::Group:
        // Group n saves its start in register 2n and its end in 2n + 1, so group 1 uses 2 and 3,
        // and no group uses 0 and 1. A (?:…) group has -1 and saves nothing.
        if (node.value > 0)
            Add(RegexOp::Save, 2 * node.value);
        Emit(*node.children[0]);
        if (node.value > 0)
            Add(RegexOp::Save, 2 * node.value + 1);
        break;
    case Node::Kind::LookAhead: {
        const std::int32_t start = Add(RegexOp::LookAhead, 0, node.value);
        Emit(*node.children[0]);
        // Tells the LookAhead where its body ends. Since C++17 the right side of an assignment is
        // evaluated first, so Add has already grown the vector when the element is looked up.
        m_program.code[static_cast<std::size_t>(start)].a = Add(RegexOp::LookEnd);
        break;
    }
    case Node::Kind::BackReference:
        Add(RegexOp::BackReference, node.value);
        break;
    case Node::Kind::Sequence:
        for (const NodePtr& child : node.children)
            Emit(*child);
        break;
    // Each alternative but the last gets a Split in front and a Jump behind. For a|b the code is
    // 0: Split 1, 3; 1: Char a; 2: Jump 4; 3: Char b, and matching goes on at 4.
    case Node::Kind::Alternation: {
        std::vector<std::int32_t> jumps;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i + 1 < node.children.size()) {
                const std::int32_t split = Add(RegexOp::Split, Here() + 1);
                Emit(*node.children[i]);
                jumps.push_back(Add(RegexOp::Jump));
                m_program.code[static_cast<std::size_t>(split)].b = Here();
            } else {
                Emit(*node.children[i]);
            }
        }
        for (std::int32_t jump : jumps)
            m_program.code[static_cast<std::size_t>(jump)].a = Here();
        break;
    }
    case Node::Kind::Repeat:
        EmitRepeat(node);
        break;
    }
}

// x* and x? of one character need no counting: a loop of one character
// always moves on. Everything else counts its rounds and stops a round that
// matched nothing once the minimum is reached.
void Compiler::EmitRepeat(const Node& node)
{
    const Node& body = *node.children[0];
    // For x* the code is 0: Split 1, 3; 1: x; 2: Jump 0, with the exit at 3. x? is the same
    // without the Jump.
    if (IsSingleCharacter(body) && node.min == 0 && (node.max == -1 || node.max == 1)) {
        const std::int32_t split = Add(RegexOp::Split);
        Emit(body);
        if (node.max == -1)
            Add(RegexOp::Jump, split);
        // Taken only after the last Add, which could have moved the vector. The preferred branch
        // goes in `a`: the body when greedy, the exit when lazy.
        auto& s = m_program.code[static_cast<std::size_t>(split)];
        s.a = node.greedy ? split + 1 : Here();
        s.b = node.greedy ? Here() : split + 1;
        return;
    }
    // Each counted repeat owns two registers behind those of the captures. With one group these
    // start at 4, so the first repeat gets 4 and 5. A repeat nested in the body reserves its own
    // pair when the body is emitted.
    const std::int32_t counter = m_program.registers;
    m_program.registers += 2;
    const auto index = static_cast<std::int32_t>(m_program.repeats.size());
    // Body and exit are filled in below. The entry is added before the body is emitted, since
    // nested repeats append theirs to the same list.
    m_program.repeats.push_back({ node.min, node.max, node.greedy, 0, 0, AlwaysConsumes(body) });
    Add(RegexOp::RepeatStart, counter);
    const std::int32_t check = Add(RegexOp::RepeatCheck, counter, index);
    const std::int32_t bodyStart = Here();
    Emit(body);
    // Goes back to the check and not to RepeatStart, which runs once on entry. For (?:ab){2,3}
    // alone, the check is at 1, the body at 2 and 3, this Jump at 4 and the exit at 5.
    Add(RegexOp::Jump, check);
    // Looked up again by index, because a repeat inside the body may have moved the vector.
    RegexRepeat& r = m_program.repeats[static_cast<std::size_t>(index)];
    r.body = bodyStart;
    r.exit = Here();
}

// Answers true only when an empty match is impossible. A sequence needs one child that consumes,
// an alternation needs that of every branch, and a repeat needs a minimum above zero as well:
// (?:a?)+ must run a round, yet that round may be empty.
bool Compiler::AlwaysConsumes(const Node& node) noexcept
{
    switch (node.kind) {
    case Node::Kind::Char:
    case Node::Kind::Any:
    case Node::Kind::Class:
        return true;
    case Node::Kind::Group:
        return AlwaysConsumes(*node.children[0]);
    case Node::Kind::Sequence:
        return std::any_of(node.children.begin(), node.children.end(),
            [](const NodePtr& child) { return AlwaysConsumes(*child); });
    case Node::Kind::Alternation:
        return std::all_of(node.children.begin(), node.children.end(),
            [](const NodePtr& child) { return AlwaysConsumes(*child); });
    case Node::Kind::Repeat:
        return node.min > 0 && AlwaysConsumes(*node.children[0]);
    default: // empty, anchors, look-aheads and back references may take nothing
        return false;
    }
}

} // namespace

char16_t RegexFold(char16_t c) noexcept
{
    if (c < 128)
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    const char16_t upper = QChar::toUpper(c);
    // A character outside ASCII whose capital is an ASCII letter stays as it is. The long s
    // (U+017F), for instance, does not fold to 'S'.
    return upper < 128 ? c : upper;
}

bool RegexIsLineTerminator(char16_t c) noexcept
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// ASCII only: an accented letter such as é is no word character, so \W takes it.
bool RegexIsWordChar(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool RegexClass::Contains(char16_t c, bool ignoreCase) const noexcept
{
    auto inRanges = [&](char16_t x) {
        for (const auto& [low, high] : ranges)
            if (x >= low && x <= high)
                return true;
        return false;
    };
    bool found = inRanges(c);
    if (!found && ignoreCase) {
        // The ranges are stored as written, so the text's character is tried in both cases: 'B' is
        // found in [a-c] through 'b'.
        const char16_t upper = QChar::toUpper(c);
        const char16_t lower = QChar::toLower(c);
        found = inRanges(upper) || inRanges(lower);
    }
    if (!found && builtins) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
        const bool word = RegexIsWordChar(c);
        found = ((builtins & Digit) && digit) || ((builtins & NotDigit) && !digit)
            || ((builtins & Space) && space) || ((builtins & NotSpace) && !space)
            || ((builtins & Word) && word) || ((builtins & NotWord) && !word);
    }
    // Negation comes last and covers ranges and built-in classes together: [^\da] refuses both '5'
    // and 'a'.
    return found != negated;
}

RegexCompiled CompileRegex(QStringView pattern, RegexOptions options)
{
    auto program = std::make_shared<RegexProgram>();
    program->ignoreCase = options.ignoreCase;
    program->multiline = options.multiline;
    Compiler compiler(pattern, *program);
    try {
        const NodePtr root = compiler.Parse();
        program->groups = compiler.Groups();
        // A start and an end for each group plus one more pair. This must be set before Emit,
        // which adds the repeats' registers after them.
        program->registers = 2 * (program->groups + 1);
        compiler.Emit(*root);
    } catch (const Refused& refused) {
        return { nullptr, refused.error };
    }
    // Jumps and repeat exits patched to the end of the pattern land on this instruction. It also
    // means the code is never empty, even for an empty pattern, so front() below is valid.
    program->code.push_back({ RegexOp::Match });
    // A match must begin with this character only if the first instruction is a Char: "abc" gives
    // 'a', while a|b starts with a Split and (a) with a Save. When case is ignored the stored
    // character is folded, so the text could begin with another one.
    if (!program->ignoreCase && program->code.front().op == RegexOp::Char)
        program->firstChar = program->code.front().a;
    return { std::move(program), RegexSyntax::Ok };
}

int RegexGroupCount(const RegexProgram& program) noexcept
{
    return program.groups;
}

} // namespace engines
