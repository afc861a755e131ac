/*
 * Builds expression trees by recursive descent, from the comma operator down through assignment,
 * conditional, binary, unary and postfix levels to primaries. The methods share the current token
 * and leave it on the first one past what they parsed; nodes go into the script's arena. A nesting
 * count is raised on the way down and given back on the way out. Writes to plain names are logged,
 * so that an assignment can tell whether its value also writes its target. Function bodies go back
 * to the statement parser under a state of their own, and the names used are queued for binding
 * later.
 */
#include "engines/jscript/NumberFormat.h"
#include "engines/jscript/Object.h"
#include "engines/jscript/Parser.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// A larger precedence binds tighter, from 1 for `||` to 10 for `*`. `logical` sets apart the two
// operators whose right side may not run; they get a Logical node.
struct BinaryOperator {
    Op op;
    int precedence;
    bool logical;
};

std::optional<BinaryOperator> BinaryOf(Tok kind, bool noIn)
{
    switch (kind) {
    case Tok::OrOr:
        return BinaryOperator { Op::Or, 1, true };
    case Tok::AndAnd:
        return BinaryOperator { Op::And, 2, true };
    case Tok::Bar:
        return BinaryOperator { Op::BitOr, 3, false };
    case Tok::Caret:
        return BinaryOperator { Op::BitXor, 4, false };
    case Tok::Ampersand:
        return BinaryOperator { Op::BitAnd, 5, false };
    case Tok::Equal:
        return BinaryOperator { Op::Equal, 6, false };
    case Tok::NotEqual:
        return BinaryOperator { Op::NotEqual, 6, false };
    case Tok::StrictEqual:
        return BinaryOperator { Op::StrictEqual, 6, false };
    case Tok::StrictNotEqual:
        return BinaryOperator { Op::StrictNotEqual, 6, false };
    case Tok::Less:
        return BinaryOperator { Op::Less, 7, false };
    case Tok::Greater:
        return BinaryOperator { Op::Greater, 7, false };
    case Tok::LessEqual:
        return BinaryOperator { Op::LessEqual, 7, false };
    case Tok::GreaterEqual:
        return BinaryOperator { Op::GreaterEqual, 7, false };
    case Tok::InstanceOf:
        return BinaryOperator { Op::InstanceOf, 7, false };
    case Tok::In:
        // In a for header `in` has to end the expression so that ParseFor finds it as the current
        // token; returning nothing here stops the loop in ParseBinary.
        if (noIn)
            return std::nullopt;
        return BinaryOperator { Op::In, 7, false };
    case Tok::ShiftLeft:
        return BinaryOperator { Op::ShiftLeft, 8, false };
    case Tok::ShiftRight:
        return BinaryOperator { Op::ShiftRight, 8, false };
    case Tok::UnsignedShiftRight:
        return BinaryOperator { Op::UnsignedShiftRight, 8, false };
    case Tok::Plus:
        return BinaryOperator { Op::Add, 9, false };
    case Tok::Minus:
        return BinaryOperator { Op::Sub, 9, false };
    case Tok::Star:
        return BinaryOperator { Op::Mul, 10, false };
    case Tok::Slash:
        return BinaryOperator { Op::Div, 10, false };
    case Tok::Percent:
        return BinaryOperator { Op::Mod, 10, false };
    default:
        return std::nullopt;
    }
}

// A compound assignment yields the operator it applies, so `a += b` is stored with Op::Add, while
// plain `=` yields Op::Assign. FoldSelfAddition relies on that difference.
std::optional<Op> AssignmentOf(Tok kind)
{
    switch (kind) {
    case Tok::Assign:
        return Op::Assign;
    case Tok::PlusAssign:
        return Op::Add;
    case Tok::MinusAssign:
        return Op::Sub;
    case Tok::StarAssign:
        return Op::Mul;
    case Tok::SlashAssign:
        return Op::Div;
    case Tok::PercentAssign:
        return Op::Mod;
    case Tok::ShiftLeftAssign:
        return Op::ShiftLeft;
    case Tok::ShiftRightAssign:
        return Op::ShiftRight;
    case Tok::UnsignedShiftRightAssign:
        return Op::UnsignedShiftRight;
    case Tok::AndAssign:
        return Op::BitAnd;
    case Tok::OrAssign:
        return Op::BitOr;
    case Tok::XorAssign:
        return Op::BitXor;
    default:
        return std::nullopt;
    }
}

} // namespace

void Parser::NoteWrite(const Expr* target)
{
    if (target->kind == NodeKind::Identifier)
        m_namesWritten.push_back(static_cast<const IdentifierNode*>(target)->name);
}

bool Parser::WrittenSince(std::size_t mark, const PropertyKey* name) const noexcept
{
    // Names are one key per spelling in a script. The bound keeps nested
    // assignments (`a += b += c += …`) from costing the square of their depth.
    constexpr std::size_t MostLookedThrough = 32;
    // Answering true without a search is the cautious side, as it merely leaves valueKeepsTarget
    // false. With 32 entries after the mark they are searched, with 33 they are not. The
    // subtraction needs a mark no larger than the current size.
    if (m_namesWritten.size() - mark > MostLookedThrough)
        return true;
    return std::find(m_namesWritten.begin() + static_cast<std::ptrdiff_t>(mark), m_namesWritten.end(), name)
        != m_namesWritten.end();
}

Expr* Parser::ParseExpression(bool noIn)
{
    Expr* left = ParseAssignment(noIn);
    int chained = 0;
    while (At(Tok::Comma)) {
        auto* node = m_script.Arena().New<BinaryNode>(NodeKind::Comma, left->position);
        Advance();
        Deeper();
        ++chained;
        node->left = left;
        node->right = ParseAssignment(noIn);
        left = node;
    }
    // `a, b, c` became Comma(Comma(a, b), c), whose left side is as deep as the list is long, so
    // each link was counted. The links are given back together once the chain is done.
    m_depth -= chained;
    return left;
}

Expr* Parser::ParseAssignment(bool noIn)
{
    Deeper();
    Expr* target = ParseConditional(noIn);
    if (const std::optional<Op> op = AssignmentOf(m_token.kind)) {
        auto* node = m_script.Arena().New<AssignNode>(NodeKind::Assign, target->position);
        Advance();
        node->op = *op;
        node->target = target;
        const std::size_t mark = m_namesWritten.size();
        node->value = ParseAssignment(noIn);
        if (target->kind == NodeKind::Identifier) {
            const PropertyKey* name = static_cast<const IdentifierNode*>(target)->name;
            FoldSelfAddition(*node, name);
            node->valueKeepsTarget = !WrittenSince(mark, name);
        }
        // Logged after the check, or the target would always seem to be written by its own value.
        // Enclosing assignments do see it: in `a = (a = 1)` the inner one logs a, so the outer one
        // gets valueKeepsTarget false.
        NoteWrite(target);
        target = node;
    }
    Shallower();
    return target;
}

// `s = s + t` reads s, then t, and adds them, as `s += t` does: made the one
// into the other, a string built piece by piece grows in place instead of
// being copied at every step. A longer chain, `s = s + a + b`, is marked for
// the interpreter to add its operands to s's text one after another.
void Parser::FoldSelfAddition(AssignNode& node, const PropertyKey* name)
{
    if (node.op != Op::Assign)
        return;
    // The chain leans left, so its first operand is at the bottom of the left links. `s = s + t`
    // has one addition and becomes Op::Add with the value t; `s = s + a + b` has two and keeps its
    // tree, with the flag set. `s = t + s` starts with t and `s = s * 2 + t` with a product, so
    // both are left alone.
    const Expr* leftmost = node.value;
    int additions = 0;
    while (leftmost->kind == NodeKind::Binary && static_cast<const BinaryNode*>(leftmost)->op == Op::Add) {
        leftmost = static_cast<const BinaryNode*>(leftmost)->left;
        ++additions;
    }
    if (additions == 0 || leftmost->kind != NodeKind::Identifier
        || static_cast<const IdentifierNode*>(leftmost)->name != name)
        return;
    if (additions > 1) {
        node.addsChainToTarget = true;
        return;
    }
    node.op = Op::Add;
    node.value = static_cast<const BinaryNode*>(node.value)->right;
}

Expr* Parser::ParseConditional(bool noIn)
{
    Expr* test = ParseBinary(0, noIn);
    if (!At(Tok::Question))
        return test;
    auto* node = m_script.Arena().New<ConditionalNode>(NodeKind::Conditional, test->position);
    Advance();
    node->test = test;
    // Between `?` and `:` an `in` cannot be mistaken for that of a for header, so it is allowed
    // again. The last branch has no closing token and keeps the caller's noIn.
    node->then = ParseAssignment(false);
    Consume(Tok::Colon, JsError::ExpectedColon);
    node->otherwise = ParseAssignment(noIn);
    return node;
}

// The loop takes operators that bind tighter than `precedence` and leaves the rest to the caller.
// The right side is parsed with the operator's own precedence, so equal operators come back to
// this loop and group to the left: in `1 - 2 - 3` the inner call gets 9, takes 2 and stops at the
// second minus, giving (1 - 2) - 3. In `1 + 2 * 3` the inner call also gets 9 but goes on through
// `*`, which has 10.
Expr* Parser::ParseBinary(int precedence, bool noIn)
{
    Expr* left = ParseUnary();
    int chained = 0;
    for (;;) {
        const std::optional<BinaryOperator> op = BinaryOf(m_token.kind, noIn);
        if (!op || op->precedence <= precedence)
            break;
        auto* node = m_script.Arena().New<BinaryNode>(
            op->logical ? NodeKind::Logical : NodeKind::Binary, left->position);
        Advance();
        // A long chain is as deep as its length for the passes that follow.
        Deeper();
        ++chained;
        node->op = op->op;
        node->left = left;
        node->right = ParseBinary(op->precedence, noIn);
        left = node;
    }
    m_depth -= chained;
    return left;
}

Expr* Parser::ParseUnary()
{
    Op op;
    NodeKind kind = NodeKind::Unary;
    switch (m_token.kind) {
    case Tok::Delete:
        op = Op::Delete;
        break;
    case Tok::Void:
        op = Op::Void;
        break;
    case Tok::TypeOf:
        op = Op::TypeOf;
        break;
    case Tok::Plus:
        op = Op::Plus;
        break;
    case Tok::Minus:
        op = Op::Minus;
        break;
    case Tok::Tilde:
        op = Op::BitNot;
        break;
    case Tok::Bang:
        op = Op::Not;
        break;
    case Tok::PlusPlus:
        op = Op::PreIncrement;
        kind = NodeKind::Update;
        break;
    case Tok::MinusMinus:
        op = Op::PreDecrement;
        kind = NodeKind::Update;
        break;
    default:
        return ParsePostfix();
    }
    auto* node = m_script.Arena().New<UnaryNode>(kind, m_token.offset);
    Advance();
    Deeper();
    node->op = op;
    node->operand = ParseUnary();
    if (kind == NodeKind::Update)
        NoteWrite(node->operand);
    Shallower();
    return node;
}

Expr* Parser::ParsePostfix()
{
    Expr* operand = ParseLeftHandSide();
    // A line break before `++` ends the expression, so `a` followed by `++b` on the next line
    // reads as two statements. At most one such suffix is taken.
    if ((At(Tok::PlusPlus) || At(Tok::MinusMinus)) && !m_token.newlineBefore) {
        auto* node = m_script.Arena().New<UnaryNode>(NodeKind::Update, operand->position);
        node->op = At(Tok::PlusPlus) ? Op::PostIncrement : Op::PostDecrement;
        node->operand = operand;
        NoteWrite(operand);
        Advance();
        return node;
    }
    return operand;
}

Expr* Parser::ParseLeftHandSide()
{
    if (!At(Tok::New))
        return ParseMemberSuffixes(ParsePrimary(), true);
    // new callee(args): the callee is a member expression without calls;
    // `new new X()()` nests.
    auto* node = m_script.Arena().New<CallNode>(NodeKind::New, m_token.offset);
    Advance();
    Deeper();
    // Calls are held back while a plain callee is read, so that the first argument list belongs to
    // `new`. In `new a.b(1).c` the callee is a.b, the list is (1), and `.c` is read from the new
    // object. The list may be left out, as in `new X`.
    Expr* callee = At(Tok::New) ? ParseLeftHandSide() : ParseMemberSuffixes(ParsePrimary(), false);
    Shallower();
    node->callee = callee;
    if (At(Tok::LeftParen))
        node->arguments = ParseArguments();
    return ParseMemberSuffixes(node, true);
}

// Each round wraps what has been built so far, so `a.b[c](d)` becomes Call(Index(Member(a, b), c),
// d). Without allowCalls the loop stops at `(` and leaves it for the caller.
Expr* Parser::ParseMemberSuffixes(Expr* expression, bool allowCalls)
{
    int chained = 0;
    for (;;) {
        if (At(Tok::Dot)) {
            Advance();
            // Only a plain name follows the dot: `a.default` is an error here.
            if (!At(Tok::Identifier))
                Fail(JsError::ExpectedIdentifier);
            auto* node = m_script.Arena().New<MemberNode>(NodeKind::Member, expression->position);
            node->object = expression;
            node->name = m_script.Key(m_token.text);
            node->entryName = IsEntryName(*node->name);
            Advance();
            expression = node;
        } else if (At(Tok::LeftBracket)) {
            Advance();
            auto* node = m_script.Arena().New<IndexNode>(NodeKind::Index, expression->position);
            node->object = expression;
            node->index = ParseExpression();
            Consume(Tok::RightBracket, JsError::ExpectedCloseBracket);
            expression = node;
        } else if (At(Tok::LeftParen) && allowCalls) {
            auto* node = m_script.Arena().New<CallNode>(NodeKind::Call, expression->position);
            node->callee = expression;
            node->arguments = ParseArguments();
            expression = node;
        } else {
            break;
        }
        Deeper();
        ++chained;
    }
    m_depth -= chained;
    return expression;
}

NodeList<Expr> Parser::ParseArguments()
{
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    std::vector<Expr*> arguments;
    if (!At(Tok::RightParen)) {
        for (;;) {
            // An argument is parsed at assignment level because a comma separates arguments here.
            // `f()` skips the loop, and `f(1,)` fails since `)` cannot begin an expression.
            arguments.push_back(ParseAssignment(false));
            if (!At(Tok::Comma))
                break;
            Advance();
        }
    }
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    return m_script.Arena().List(arguments);
}

Expr* Parser::ParsePrimary()
{
    const Token t = m_token;
    switch (t.kind) {
    case Tok::This:
        Advance();
        m_function->code->usesThis = true;
        return m_script.Arena().New<Node>(NodeKind::This, t.offset);
    case Tok::Null:
        Advance();
        return m_script.Arena().New<Node>(NodeKind::Null, t.offset);
    case Tok::True:
        Advance();
        return m_script.Arena().New<Node>(NodeKind::True, t.offset);
    case Tok::False:
        Advance();
        return m_script.Arena().New<Node>(NodeKind::False, t.offset);
    case Tok::Number: {
        auto* node = m_script.Arena().New<NumberNode>(NodeKind::Number, t.offset);
        node->value = t.number;
        Advance();
        return node;
    }
    case Tok::String: {
        auto* node = m_script.Arena().New<StringNode>(NodeKind::String, t.offset);
        node->value = m_script.String(t.text);
        Advance();
        return node;
    }
    case Tok::Slash:
    case Tok::SlashAssign: {
        // Where an operand is expected a slash cannot be division, so the scanner reads it again
        // as a regular expression, which may also begin with `/=`. No token may have been peeked
        // past the slash; that holds because PeekNext is called only while a name or `function` is
        // current.
        const Token literal = m_scanner.RescanRegExp(t);
        auto* node = m_script.Arena().New<RegExpNode>(NodeKind::RegExp, t.offset);
        node->pattern = m_script.String(literal.text);
        node->flags = m_script.String(literal.flags);
        m_token = literal;
        Advance();
        return node;
    }
    case Tok::Identifier: {
        IdentifierNode* node = Reference(t);
        if (t.text == u"eval"_s) {
            node->isEval = true;
            // The mere use of the name counts, called or not. The flag makes Resolve keep the
            // function's variables in a scope, and names not found in this function become lookups
            // at run time.
            m_function->code->hasEval = true;
        }
        Advance();
        return node;
    }
    case Tok::LeftBracket:
        return ParseArrayLiteral();
    case Tok::LeftBrace:
        return ParseObjectLiteral();
    case Tok::Function: {
        auto* node = m_script.Arena().New<FunctionNode>(NodeKind::FunctionExpression, t.offset);
        node->code = ParseFunction(false);
        return node;
    }
    case Tok::LeftParen: {
        Advance();
        Expr* inner = ParseExpression();
        Consume(Tok::RightParen, JsError::ExpectedCloseParen);
        // Parentheses leave no node behind, so `(a) = 1` has a plain name as its target and `s =
        // (s + a) + b` still counts as a chain.
        return inner;
    }
    default:
        Fail(JsError::Syntax);
    }
}

// JScript counts every place between commas: [1,] has two elements and
// [,] two holes.
Expr* Parser::ParseArrayLiteral()
{
    auto* node = m_script.Arena().New<ArrayLiteralNode>(NodeKind::ArrayLiteral, m_token.offset);
    Advance();
    std::vector<Expr*> elements;
    if (!At(Tok::RightBracket)) {
        for (;;) {
            // A null entry marks a hole, so code that reads the list has to allow for it. In
            // `[1,]` the loop comes round with `]` current and adds a null after the 1, while `[]`
            // never enters the loop.
            if (At(Tok::Comma) || At(Tok::RightBracket))
                elements.push_back(nullptr);
            else
                elements.push_back(ParseAssignment(false));
            if (!At(Tok::Comma))
                break;
            Advance();
        }
    }
    Consume(Tok::RightBracket, JsError::ExpectedCloseBracket);
    node->elements = m_script.Arena().List(elements);
    return node;
}

Expr* Parser::ParseObjectLiteral()
{
    auto* node = m_script.Arena().New<ObjectLiteralNode>(NodeKind::ObjectLiteral, m_token.offset);
    Advance();
    std::vector<PropertyNode> properties;
    if (!At(Tok::RightBrace)) {
        for (;;) {
            PropertyNode p;
            // A number is turned into its text, so `{ 1: x }` and `{ "1": x }` name the same
            // property. A repeated key is not refused: it stays as a further entry, in source
            // order.
            if (At(Tok::Identifier) || At(Tok::String))
                p.key = m_script.Key(m_token.text);
            else if (At(Tok::Number))
                p.key = m_script.Key(NumberToQString(m_token.number));
            else
                Fail(JsError::ExpectedPropertyName); // also after a trailing comma
            Advance();
            Consume(Tok::Colon, JsError::ExpectedColon);
            p.value = ParseAssignment(false);
            properties.push_back(p);
            if (!At(Tok::Comma))
                break;
            Advance();
        }
    }
    Consume(Tok::RightBrace, JsError::ExpectedCloseBrace);
    node->count = static_cast<std::uint32_t>(properties.size());
    node->properties = m_script.Arena().NewArray<PropertyNode>(properties.size());
    std::copy(properties.begin(), properties.end(), node->properties);
    return node;
}

FunctionCode* Parser::ParseFunction(bool requireName)
{
    const Token keyword = m_token;
    Advance(); // function
    Token name;
    const bool named = At(Tok::Identifier);
    if (named) {
        name = m_token;
        Advance();
    } else if (requireName) {
        Fail(JsError::ExpectedIdentifier);
    }
    auto owned = std::make_unique<FunctionState>();
    FunctionState& state = *owned;
    m_states.push_back(std::move(owned));
    FunctionState& outer = *m_function;
    state.outer = &outer;
    state.insideWith = outer.withDepth > 0;
    outer.inner.push_back(&state);
    FunctionCode* code = m_script.NewFunction();
    state.code = code;
    code->parent = outer.code;
    code->sourceStart = keyword.offset;
    if (named)
        code->name = m_script.Key(name.text);
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    if (!At(Tok::RightParen)) {
        for (;;) {
            if (!At(Tok::Identifier))
                Fail(JsError::ExpectedIdentifier);
            const PropertyKey* param = m_script.Key(m_token.text);
            code->params.push_back(param);
            code->paramSlots.push_back(Declare(state, param));
            Advance();
            if (!At(Tok::Comma))
                break;
            Advance();
        }
    }
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    // The flag survives only if parameter i has slot i. `(a, b)` gives the slots 0 and 1; for `(a,
    // b, a)` Declare returns the first slot of a again, giving 0, 1, 0, and the flag is cleared.
    for (std::uint32_t i = 0; i < code->paramSlots.size(); ++i)
        code->paramsInOrder = code->paramsInOrder && code->paramSlots[i] == i;
    Expect(Tok::LeftBrace, JsError::ExpectedOpenBrace);
    // Holds for just the body: names, labels and loop counts inside go to the new state, so a
    // `break` there cannot reach a loop around the function.
    m_function = &state;
    Advance();
    std::vector<Stmt*> body;
    while (!At(Tok::RightBrace)) {
        if (At(Tok::End))
            Fail(JsError::ExpectedCloseBrace);
        body.push_back(ParseStatement());
    }
    code->sourceEnd = m_token.end;
    code->body = m_script.Arena().List(body);
    m_function = &outer;
    Advance(); // }
    // Declarations, and named expressions too, give the enclosing code a
    // variable of their name holding a function made when it is entered.
    if (named) {
        // The name belongs to the outer function, which is current again. NewIdentifier is used
        // rather than Reference, which would mark the name as dynamic inside `with`: the
        // declaration fills the function's own variable, not a property of the object.
        IdentifierNode* target = NewIdentifier(name);
        outer.references.push_back(target);
        Declare(outer, code->name);
        outer.code->declarations.push_back({ code, target });
    }
    return code;
}

} // namespace engines::jscript
