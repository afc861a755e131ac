/*
 * Turns script text into a SourceUnit by recursive descent: top-level statements go into
 * topLevel.body, procedures and classes into lists of their own, and ResolveNames binds the names
 * once the text is read. ParseStatement chooses a method by the first token, and the methods for
 * compound statements come back to it through ParseBlock or ParseLineRest. They share one token
 * position with the expression parser, so each must leave the tokens exactly where its caller goes
 * on. m_proc says whose slots a declaration uses, while the depth counters and m_withSlots
 * describe the blocks open around the current statement. A syntax error ends the parse as a
 * ParseError, which CompileError turns into a ScriptException.
 */
#include "engines/vbscript/Parser.h"

#include "engines/vbscript/DeclarationParser.h"
#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Operators.h"
#include "engines/vbscript/Resolver.h"

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

// Counted by ParseStatement in m_nesting: 150 statements may be open inside each other, and the
// next one fails with ErrOutOfStack.
constexpr int MaxBlockNesting = 150;

// The value of a Const that is a literal, possibly signed or in
// parentheses; empty for anything that has to run.
std::optional<Value> ConstantOf(const Expr& e)
{
    // Works from the inside out: for -(5) the minus asks for the value of the parentheses, these
    // for the literal 5, and Negate makes it -5.
    switch (e.kind) {
    case ExprKind::Literal:
        return static_cast<const LiteralExpr&>(e).value;
    case ExprKind::Paren:
        return ConstantOf(*static_cast<const ParenExpr&>(e).inner);
    case ExprKind::Unary: {
        const auto& u = static_cast<const UnaryExpr&>(e);
        const auto operand = ConstantOf(*u.operand);
        // Other unary operators and operands that are not numeric are not folded; they are left to
        // run.
        if (!operand || u.op != UnOp::Neg || !operand->isNumeric())
            return std::nullopt;
        return Negate(*operand);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

ScriptException CompileError(const ParseError& e)
{
    ScriptException ex(e.number, ErrorText(e.number), CompilationErrorSource());
    ex.line = e.line;
    ex.column = e.column;
    return ex;
}

// The unit must hold its text before the parser is built, and must outlive it, because the parser
// keeps a reference. m_expr reads from m_tokens, so statements and expressions advance the same
// position.
Parser::Parser(SourceUnit& unit, const Procedure* outer)
    : m_unit(unit)
    , m_tokens(unit.text)
    , m_expr(m_tokens)
    , m_outer(outer)
    , m_proc(&unit.topLevel)
{
    // Gives the slot of the innermost open With, or -1 outside any. It captures `this`, so the
    // parser must stay where it was built.
    m_expr.currentWithSlot = [this] { return m_withSlots.empty() ? -1 : m_withSlots.back(); };
}

std::unique_ptr<SourceUnit> Parser::ParseUnit(const QString& text, const Procedure* outer)
{
    auto unit = std::make_unique<SourceUnit>();
    unit->text = text;
    unit->IndexLines();
    // The raw pointer stays valid when the unit is handed on, since moving the unique_ptr does not
    // move the unit itself.
    unit->topLevel.unit = unit.get();
    unit->topLevel.owner = outer ? outer->owner : nullptr;
    Parser parser(*unit, outer);
    parser.ParseTopLevel();
    // Procedures are resolved once the whole text is read, since a class
    // method may use a field declared below it.
    for (auto& proc : unit->procedures)
        ResolveNames(*proc, nullptr, TopLevelScope::No);
    for (auto& cls : unit->classes)
        for (auto& proc : cls->procedures)
            ResolveNames(*proc, nullptr, TopLevelScope::No);
    // Only the top level is resolved against `outer`; the procedures and class methods above get
    // none.
    ResolveNames(unit->topLevel, outer, TopLevelScope::Yes);
    return unit;
}

std::unique_ptr<SourceUnit> Parser::ParseExpression(
    const QString& text, const Procedure* outer, ExprPtr& expression)
{
    auto unit = std::make_unique<SourceUnit>();
    unit->text = text;
    unit->IndexLines();
    unit->topLevel.unit = unit.get();
    unit->topLevel.owner = outer ? outer->owner : nullptr;
    Parser parser(*unit, outer);
    // ParseExpression opens no With block, so the hook that the constructor set is taken away.
    parser.m_expr.currentWithSlot = {};
    expression = parser.m_expr.Parse();
    // Blank lines after the expression are accepted; any other token left over is an error, so the
    // text must be one whole expression.
    while (parser.m_tokens.Is(Tok::Newline))
        parser.m_tokens.Take();
    if (!parser.m_tokens.Is(Tok::End))
        parser.m_tokens.Fail(ErrExpectedEndOfStatement);
    // The expression becomes the body of the unit's top level so that one
    // resolver pass binds its names.
    auto holder = std::make_unique<CallStmt>();
    holder->call = std::move(expression);
    unit->topLevel.body.push_back(std::move(holder));
    ResolveNames(unit->topLevel, outer, TopLevelScope::Yes);
    // The resolved tree goes back to the caller, and the body is emptied so that no statement with
    // its call moved out stays in the unit.
    expression = std::move(static_cast<CallStmt*>(unit->topLevel.body.back().get())->call);
    unit->topLevel.body.clear();
    return unit;
}

// Only checks and does not take the line end or colon; the loops in ParseBlock and ParseTopLevel
// skip it before the next statement.
void Parser::EndStatement()
{
    if (!m_tokens.AtStatementEnd())
        m_tokens.Fail(ErrExpectedEndOfStatement);
}

// Names are keyed in lower case, and declaring one again returns its first slot. With slotCount at
// 3, "Dim A, a" gives both names slot 3 and leaves slotCount at 4.
int Parser::DeclareLocal(const QString& name)
{
    const QString lower = name.toLower();
    auto it = m_proc->localSlots.constFind(lower);
    if (it != m_proc->localSlots.constEnd())
        return it.value();
    const int slot = m_proc->slotCount++;
    m_proc->localSlots.insert(lower, slot);
    return slot;
}

// Reserves a slot without an entry in localSlots, so no name in the script can refer to it.
// ParseWith keeps its object there.
int Parser::HiddenSlot()
{
    return m_proc->slotCount++;
}

void Parser::ParseTopLevel()
{
    while (true) {
        while (m_tokens.Is(Tok::Newline))
            m_tokens.Take();
        if (m_tokens.Is(Tok::End))
            return;
        const Token& t = m_tokens.Peek();
        if (t.kind == Tok::Identifier) {
            bool isPublic = true;
            bool hasScope = false;
            if (t.keyword == Kw::Public || t.keyword == Kw::Private) {
                isPublic = t.keyword == Kw::Public;
                hasScope = true;
                m_tokens.Take();
            }
            // Looked at after a possible Public or Private has been taken, so "Private Sub" and
            // "Sub" go the same way from here.
            const Kw kw = m_tokens.Peek().kind == Tok::Identifier ? m_tokens.Peek().keyword : Kw::None;
            if (kw == Kw::Sub || kw == Kw::Function) {
                m_tokens.Take();
                m_unit.procedures.push_back(
                    DeclarationParser(*this).ParseProcedure(kw, isPublic, false, nullptr));
                continue;
            }
            if (kw == Kw::Class && !hasScope) {
                m_tokens.Take();
                m_unit.classes.push_back(DeclarationParser(*this).ParseClass());
                continue;
            }
            // The flag is set on the unit as a whole, so it does not matter to it which statements
            // came before this line.
            if (kw == Kw::Option && !hasScope) {
                m_tokens.Take();
                m_tokens.ExpectKeyword(Kw::Explicit, ErrExpectedStatement);
                EndStatement();
                m_unit.optionExplicit = true;
                continue;
            }
            // Public or Private before a name that is no procedure declares it as Dim would, or as
            // Const when that word follows.
            if (hasScope) {
                if (m_tokens.AcceptKeyword(Kw::Const))
                    ParseConst(m_unit.topLevel.body);
                else
                    ParseDeclaration(m_unit.topLevel.body);
                EndStatement();
                continue;
            }
        }
        ParseStatement(m_unit.topLevel.body);
        if (!m_tokens.AtStatementEnd())
            m_tokens.Fail(ErrExpectedEndOfStatement);
    }
}

// Statements until a keyword that ends the enclosing block (End, Next, Loop,
// Wend, Else, ElseIf, Case), which is left for the caller.
void Parser::ParseBlock(Block& block)
{
    while (true) {
        while (m_tokens.Is(Tok::Newline))
            m_tokens.Take();
        // The end of the text ends a block too. The caller then looks for its closing keyword,
        // does not find it and reports the error.
        if (m_tokens.Is(Tok::End) || AtBlockEnd())
            break;
        ParseStatement(block);
        EndStatement();
    }
}

// Does not ask which block is open. A stray Wend inside an If ends the If's block, and ParseIf
// then fails because it finds no End.
bool Parser::AtBlockEnd() const
{
    if (m_tokens.Peek().kind != Tok::Identifier)
        return false;
    switch (m_tokens.Peek().keyword) {
    case Kw::End:
    case Kw::Next:
    case Kw::Loop:
    case Kw::Wend:
    case Kw::Else:
    case Kw::ElseIf:
    case Kw::Case:
        return true;
    default:
        return false;
    }
}

// "End <what>": a missing End is "Expected 'End'", a wrong word after it is
// the error naming the word that was expected.
void Parser::ParseEnd(Kw what, int error)
{
    if (!m_tokens.AcceptKeyword(Kw::End))
        m_tokens.Fail(ErrExpectedEnd);
    m_tokens.ExpectKeyword(what, error);
}

void Parser::ParseStatement(Block& block)
{
    // Statements nest through blocks and one-line Ifs; the bound keeps
    // parsing and running them inside the stack.
    struct Nesting {
        // The count goes down in the destructor, so every return in the switch below, and an
        // exception from a nested statement, leaves it right.
        Parser& parser;
        explicit Nesting(Parser& p)
            : parser(p)
        {
            if (++parser.m_nesting > MaxBlockNesting)
                parser.m_tokens.Fail(ErrOutOfStack);
        }
        ~Nesting() { --parser.m_nesting; }
    } nesting(*this);
    // A copy, because the cases take this token and still pass it on as the position of the
    // statement.
    const Token t = m_tokens.Peek();
    if (t.kind != Tok::Identifier) {
        // A leading dot, as in ".Name = 1", is a member of the With object. The dot is not taken
        // here, since it belongs to the target that ParseSimple reads.
        if (t.kind == Tok::Dot) {
            ParseSimple(block, t, false, false);
            return;
        }
        m_tokens.Fail(ErrExpectedStatement);
    }
    switch (t.keyword) {
    case Kw::Dim:
        m_tokens.Take();
        ParseDeclaration(block);
        return;
    case Kw::Const:
        m_tokens.Take();
        ParseConst(block);
        return;
    case Kw::ReDim:
        m_tokens.Take();
        ParseReDim(block);
        return;
    case Kw::Erase:
        m_tokens.Take();
        ParseErase(block);
        return;
    case Kw::If:
        m_tokens.Take();
        ParseIf(block, t);
        return;
    case Kw::Select:
        m_tokens.Take();
        ParseSelect(block, t);
        return;
    case Kw::For:
        m_tokens.Take();
        ParseFor(block, t);
        return;
    case Kw::Do:
        m_tokens.Take();
        ParseDo(block, t);
        return;
    case Kw::While:
        m_tokens.Take();
        ParseWhile(block, t);
        return;
    case Kw::With:
        m_tokens.Take();
        ParseWith(block, t);
        return;
    case Kw::Exit:
        m_tokens.Take();
        ParseExit(block, t);
        return;
    case Kw::On:
        m_tokens.Take();
        ParseOnError(block, t);
        return;
    case Kw::Set:
        m_tokens.Take();
        ParseSimple(block, t, true, false);
        return;
    case Kw::Let:
        m_tokens.Take();
        ParseSimple(block, t, false, false);
        return;
    case Kw::Call:
        m_tokens.Take();
        ParseSimple(block, t, false, true);
        return;
    // ParseBlock stops at Next and Loop, so they arrive here only from ParseTopLevel or
    // ParseLineRest, where no loop body is waiting for them. These cases have no break and rely on
    // Fail not returning.
    case Kw::Next:
        m_tokens.Fail(ErrUnexpectedNext);
    case Kw::Loop:
        m_tokens.Fail(ErrLoopWithoutDo);
    case Kw::Sub:
    case Kw::Function:
    case Kw::Public:
    case Kw::Private:
        ParseNestedProcedure();
        return;
    // ParseTopLevel reads both itself, so here they stand inside another statement, where they are
    // not allowed.
    case Kw::Class:
    case Kw::Option:
        m_tokens.Fail(ErrSyntax);
    default:
        // No debugger attaches, so Stop does nothing.
        if (t.keyword == Kw::None && t.text.compare(u"Stop"_s, Qt::CaseInsensitive) == 0) {
            m_tokens.Take();
            // Else may follow directly, as in "If x Then Stop Else y". Anything else is an error,
            // so Stop cannot be used as a variable at the start of a statement.
            if (m_tokens.AtStatementEnd() || m_tokens.IsKeyword(Kw::Else))
                return;
            m_tokens.Fail(ErrExpectedEndOfStatement);
        }
        ParseSimple(block, t, false, false);
        return;
    }
}

// A Sub or Function inside a block of top-level code ("If … Then Sub S …
// End Sub … End If") belongs to the script like any other: it is declared
// whether or not the block runs.
void Parser::ParseNestedProcedure()
{
    // Allowed in blocks of top-level code only; inside a procedure it is a syntax error.
    if (m_proc != &m_unit.topLevel)
        m_tokens.Fail(ErrSyntax);
    bool isPublic = true;
    if (m_tokens.IsKeyword(Kw::Public) || m_tokens.IsKeyword(Kw::Private))
        isPublic = m_tokens.Take().keyword == Kw::Public;
    const Kw kind = m_tokens.Peek().kind == Tok::Identifier ? m_tokens.Peek().keyword : Kw::None;
    if (kind != Kw::Sub && kind != Kw::Function)
        m_tokens.Fail(ErrSyntax);
    m_tokens.Take();
    // Goes to the unit's list and adds nothing to the enclosing block, so running the block has no
    // effect on it.
    m_unit.procedures.push_back(DeclarationParser(*this).ParseProcedure(kind, isPublic, false, nullptr));
}

// Assignment ("x = 1", "Set o = New C") or a call ("Foo 1, 2", "Call Foo(1)").
void Parser::ParseSimple(Block& block, const Token& start, bool isSet, bool isCall)
{
    ExprPtr target = isCall ? m_expr.ParseCallTarget() : m_expr.ParseStatementTarget();
    // Gives pointers to the argument list and flag inside the target node, so the code below can
    // fill them in for a Name and a Member alike. Other kinds have neither and give null pointers.
    auto args = [&](ExprPtr& e) -> std::pair<ExprList*, bool*> {
        if (e->kind == ExprKind::Name)
            return { &static_cast<NameExpr*>(e.get())->args, &static_cast<NameExpr*>(e.get())->hasArgs };
        if (e->kind == ExprKind::Member)
            return { &static_cast<MemberExpr*>(e.get())->args, &static_cast<MemberExpr*>(e.get())->hasArgs };
        return { nullptr, nullptr };
    };
    auto [list, has] = args(target);
    // "arr (0) = 1" assigns to an element despite the blank before '('.
    if (!isCall && list && !*has) {
        if (auto subscripts = m_expr.ParseSubscriptsBeforeEquals()) {
            *list = std::move(*subscripts);
            *has = true;
        }
    }
    // Call is left out, so "Call x = 1" is no assignment and fails below at the check for the end
    // of the statement.
    if (!isCall && m_tokens.Is(Tok::Eq)) {
        m_tokens.Take();
        auto stmt = NodeAt<AssignStmt>(start);
        stmt->target = std::move(target);
        stmt->isSet = isSet;
        stmt->value = m_expr.Parse();
        block.push_back(std::move(stmt));
        return;
    }
    if (isSet)
        m_tokens.Fail(ErrExpectedEquals);
    // A Name, Member or Index may stand alone as a call; any other expression is no statement.
    if (!list && target->kind != ExprKind::Index)
        m_tokens.Fail(ErrExpectedStatement);
    if (isCall) {
        // "Call Foo (1, 2)": the arguments may follow a blank.
        if (list && !*has && m_tokens.Is(Tok::LParen)) {
            m_tokens.Take();
            *list = m_expr.ParseArgumentsInParens();
            *has = true;
        }
        // Else is accepted as an end because the call may be inside a one-line If, as in "If a
        // Then Call F Else G".
        if (!m_tokens.AtStatementEnd() && !m_tokens.IsKeyword(Kw::Else))
            m_tokens.Fail(ErrExpectedEndOfStatement);
    } else if (list && *has) {
        // "Foo(x)" as a statement passes x in parentheses, that is by value;
        // more than one argument in parentheses needs Call.
        if (!m_tokens.AtStatementEnd() && !m_tokens.IsKeyword(Kw::Else))
            m_tokens.Fail(ErrExpectedEndOfStatement);
        // Reported at the start of the statement, because by now the tokens have been read past
        // the arguments.
        if (list->size() > 1)
            throw ParseError { ErrParenthesesInSubCall, start.line, start.column };
        // "Foo()" has no argument to wrap, and an entry may be null. The added parentheses take
        // over the position of the argument, so errors still point at it.
        if (list->size() == 1 && (*list)[0]) {
            auto paren = std::make_unique<ParenExpr>();
            paren->line = (*list)[0]->line;
            paren->column = (*list)[0]->column;
            paren->inner = std::move((*list)[0]);
            (*list)[0] = std::move(paren);
        }
    } else if (list) {
        *list = m_expr.ParseArgumentsToEnd();
        *has = !list->empty();
    }
    // A bare "Foo" gets here with an empty list and hasArgs false, which keeps it distinct from
    // "Foo()".
    auto stmt = NodeAt<CallStmt>(start);
    stmt->call = std::move(target);
    block.push_back(std::move(stmt));
}

// One DimStmt is added for each name, in the order written. ParseTopLevel also comes here for
// names after Public or Private.
void Parser::ParseDeclaration(Block& block)
{
    do {
        const Token t = m_tokens.Peek();
        if (!IsNameToken(t))
            m_tokens.Fail(ErrExpectedIdentifier);
        m_tokens.Take();
        auto stmt = NodeAt<DimStmt>(t);
        stmt->target = std::make_unique<NameExpr>();
        stmt->target->name = t.text;
        stmt->target->lower = t.text.toLower();
        stmt->target->line = t.line;
        stmt->target->column = t.column;
        if (m_tokens.Accept(Tok::LParen)) {
            // "Dim a()" is an array without bounds, "Dim a(3, 4)" one with two, and "Dim a" leaves
            // isArray unset.
            stmt->isArray = true;
            if (!m_tokens.Accept(Tok::RParen)) {
                do {
                    stmt->bounds.push_back(m_expr.Parse());
                } while (m_tokens.Accept(Tok::Comma));
                m_tokens.Expect(Tok::RParen, ErrExpectedRParen);
            }
        }
        // Only names in a procedure get a slot here; top-level names are left without one.
        if (m_proc != &m_unit.topLevel)
            DeclareLocal(t.text);
        block.push_back(std::move(stmt));
    } while (m_tokens.Accept(Tok::Comma));
}

void Parser::ParseConst(Block& block)
{
    do {
        const Token t = m_tokens.Peek();
        if (!IsNameToken(t))
            m_tokens.Fail(ErrExpectedIdentifier);
        m_tokens.Take();
        m_tokens.Expect(Tok::Eq, ErrExpectedEquals);
        auto stmt = NodeAt<AssignStmt>(t);
        auto name = std::make_unique<NameExpr>();
        name->name = t.text;
        name->lower = t.text.toLower();
        name->line = t.line;
        name->column = t.column;
        stmt->target = std::move(name);
        stmt->value = m_expr.Parse();
        stmt->isConst = true;
        // -1 marks a top-level constant, which has no local slot.
        const int slot = m_proc != &m_unit.topLevel ? DeclareLocal(t.text) : -1;
        // "Const K = -5" is also recorded with its value at parse time, while "Const K = 1 + 2" is
        // not, as ConstantOf does not fold binary operators. The assignment is added to the block
        // in both cases.
        if (auto value = ConstantOf(*stmt->value))
            m_proc->constants.push_back({ t.text, slot, std::move(*value) });
        block.push_back(std::move(stmt));
    } while (m_tokens.Accept(Tok::Comma));
}

// One Preserve covers the whole list, so "ReDim Preserve a(3), b(4)" sets it on both statements.
// In a procedure the names go into reDimNames and not through DeclareLocal, which would make them
// locals at once.
void Parser::ParseReDim(Block& block)
{
    const bool preserve = m_tokens.AcceptKeyword(Kw::Preserve);
    do {
        const Token t = m_tokens.Peek();
        if (t.kind != Tok::Identifier)
            m_tokens.Fail(ErrExpectedIdentifier);
        m_tokens.Take();
        // ReDim declares what it names; in a procedure the name still means
        // a global of that name when there is one.
        if (m_proc != &m_unit.topLevel)
            m_proc->reDimNames.insert(t.text.toLower());
        auto stmt = NodeAt<ReDimStmt>(t);
        auto name = std::make_unique<NameExpr>();
        name->name = t.text;
        name->lower = t.text.toLower();
        name->line = t.line;
        name->column = t.column;
        stmt->target = std::move(name);
        stmt->preserve = preserve;
        // Unlike in Dim, the parentheses are required and at least one bound is read.
        m_tokens.Expect(Tok::LParen, ErrExpectedLParen);
        do {
            stmt->bounds.push_back(m_expr.Parse());
        } while (m_tokens.Accept(Tok::Comma));
        m_tokens.Expect(Tok::RParen, ErrExpectedRParen);
        block.push_back(std::move(stmt));
    } while (m_tokens.Accept(Tok::Comma));
}

// "Erase a, b" becomes two statements, one for each target.
void Parser::ParseErase(Block& block)
{
    do {
        const Token t = m_tokens.Peek();
        auto stmt = NodeAt<EraseStmt>(t);
        stmt->target = m_expr.ParseStatementTarget();
        block.push_back(std::move(stmt));
    } while (m_tokens.Accept(Tok::Comma));
}

// Statements after "Then" or "Else" on the same line, separated by ':'.
void Parser::ParseLineRest(Block& block)
{
    // A colon arrives as a Newline token with its `colon` flag set, which is how a separator on
    // the line is told from the real end of the line. Repeated colons are skipped as empty
    // statements.
    while (true) {
        while (m_tokens.Is(Tok::Newline) && m_tokens.Peek().colon)
            m_tokens.Take();
        if (m_tokens.IsKeyword(Kw::Else) || m_tokens.AtStatementEnd())
            return;
        ParseStatement(block);
        // Stops at whatever follows without judging it, since that depends on the caller: after
        // "If x Then a End If", ParseIf still has to find the End.
        if (!(m_tokens.Is(Tok::Newline) && m_tokens.Peek().colon))
            return;
    }
}

void Parser::ParseIf(Block& block, const Token& start)
{
    auto stmt = NodeAt<IfStmt>(start);
    IfStmt::Branch first;
    first.condition = m_expr.Parse();
    m_tokens.ExpectKeyword(Kw::Then, ErrExpectedThen);
    // A ':' right after Then makes a one-line If too, possibly an empty one.
    if (!m_tokens.AtStatementEnd() || (m_tokens.Is(Tok::Newline) && m_tokens.Peek().colon)) {
        // In "If a Then If b Then c Else d" the inner If is parsed within this call and takes the
        // Else, so an Else belongs to the nearest If.
        ParseLineRest(first.body);
        stmt->branches.push_back(std::move(first));
        if (m_tokens.AcceptKeyword(Kw::Else)) {
            // A branch whose condition stays null is the Else branch; it is added last, after the
            // branches that have a condition.
            IfStmt::Branch otherwise;
            ParseLineRest(otherwise.body);
            stmt->branches.push_back(std::move(otherwise));
        }
        // An optional "End If" may close a one-line If.
        if (m_tokens.IsKeyword(Kw::End)) {
            m_tokens.Take();
            m_tokens.ExpectKeyword(Kw::If, ErrExpectedIf);
        }
        block.push_back(std::move(stmt));
        return;
    }
    // The block form, reached when the line really ends after Then. The branches keep their order
    // in the text.
    ParseBlock(first.body);
    stmt->branches.push_back(std::move(first));
    while (m_tokens.IsKeyword(Kw::ElseIf)) {
        m_tokens.Take();
        IfStmt::Branch branch;
        branch.condition = m_expr.Parse();
        m_tokens.ExpectKeyword(Kw::Then, ErrExpectedThen);
        // Statements may start on the line of the ElseIf. The block then goes on below it, so both
        // parts are collected in one body.
        if (!m_tokens.AtStatementEnd()) {
            ParseLineRest(branch.body);
            EndStatement();
        }
        ParseBlock(branch.body);
        stmt->branches.push_back(std::move(branch));
    }
    if (m_tokens.AcceptKeyword(Kw::Else)) {
        IfStmt::Branch otherwise;
        if (!m_tokens.AtStatementEnd()) {
            ParseLineRest(otherwise.body);
            EndStatement();
        }
        ParseBlock(otherwise.body);
        stmt->branches.push_back(std::move(otherwise));
    }
    // Only one Else is read, and nothing but "End If" may follow it; a later ElseIf ends the block
    // and fails here.
    ParseEnd(Kw::If, ErrExpectedIf);
    block.push_back(std::move(stmt));
}

void Parser::ParseSelect(Block& block, const Token& start)
{
    m_tokens.ExpectKeyword(Kw::Case, ErrExpectedCase);
    auto stmt = NodeAt<SelectStmt>(start);
    stmt->subject = m_expr.Parse();
    EndStatement();
    // Skips blank lines before the first Case. Later ones need no such loop, because ParseBlock
    // skips line ends and stops at the next Case.
    while (m_tokens.Is(Tok::Newline))
        m_tokens.Take();
    while (m_tokens.AcceptKeyword(Kw::Case)) {
        SelectStmt::Case c;
        if (m_tokens.AcceptKeyword(Kw::Else)) {
            c.isElse = true;
        } else {
            do {
                c.values.push_back(m_expr.Parse());
            } while (m_tokens.Accept(Tok::Comma));
        }
        // A body may start on the line of its Case, even without a colon. After a colon
        // AtStatementEnd is true, and ParseBlock reads the body alone.
        if (!m_tokens.AtStatementEnd())
            ParseLineRest(c.body);
        ParseBlock(c.body);
        const bool wasElse = c.isElse;
        stmt->cases.push_back(std::move(c));
        // Case Else has to be the last one: a Case after it is not read by this loop and makes
        // ParseEnd fail.
        if (wasElse)
            break;
    }
    ParseEnd(Kw::Select, ErrExpectedSelect);
    block.push_back(std::move(stmt));
}

void Parser::ParseFor(Block& block, const Token& start)
{
    if (m_tokens.AcceptKeyword(Kw::Each)) {
        auto stmt = NodeAt<ForEachStmt>(start);
        // May be a target of any kind that ParseStatementTarget reads, unlike the variable of a
        // counting loop below, which must be a plain name.
        stmt->variable = m_expr.ParseStatementTarget();
        m_tokens.ExpectKeyword(Kw::In, ErrExpectedIn);
        stmt->collection = m_expr.Parse();
        ParseForBody(stmt->body);
        block.push_back(std::move(stmt));
        return;
    }
    auto stmt = NodeAt<ForStmt>(start);
    const Token var = m_tokens.Peek();
    if (!IsNameToken(var))
        m_tokens.Fail(ErrExpectedIdentifier);
    stmt->variable = m_expr.ParseStatementTarget();
    // Refuses targets such as "a(0)" or "o.x". The error points at the variable, whose token was
    // copied before the target was read.
    if (stmt->variable->kind != ExprKind::Name || static_cast<NameExpr*>(stmt->variable.get())->hasArgs)
        throw ParseError { ErrInvalidForVariable, var.line, var.column };
    m_tokens.Expect(Tok::Eq, ErrExpectedEquals);
    stmt->from = m_expr.Parse();
    m_tokens.ExpectKeyword(Kw::To, ErrExpectedTo);
    stmt->to = m_expr.Parse();
    // Without Step the expression stays null.
    if (m_tokens.AcceptKeyword(Kw::Step))
        stmt->step = m_expr.Parse();
    ParseForBody(stmt->body);
    block.push_back(std::move(stmt));
}

// The body of either For loop up to its Next, which may name the loop variable.
void Parser::ParseForBody(Block& body)
{
    EndStatement();
    // Raised only while the body is read, so that ParseExit accepts "Exit For" there and refuses
    // it after the Next.
    ++m_forDepth;
    ParseBlock(body);
    --m_forDepth;
    m_tokens.ExpectKeyword(Kw::Next, ErrExpectedNext);
    // The name is optional and is not kept in the tree.
    if (IsNameToken(m_tokens.Peek()))
        m_tokens.Take();
}

void Parser::ParseDo(Block& block, const Token& start)
{
    auto stmt = NodeAt<DoStmt>(start);
    // The condition may stand after Do or after Loop. With neither it stays null, and the loop has
    // no test of its own.
    if (m_tokens.IsKeyword(Kw::While) || m_tokens.IsKeyword(Kw::Until)) {
        stmt->until = m_tokens.Take().keyword == Kw::Until;
        stmt->condition = m_expr.Parse();
    }
    EndStatement();
    ++m_doDepth;
    ParseBlock(stmt->body);
    --m_doDepth;
    m_tokens.ExpectKeyword(Kw::Loop, ErrExpectedLoop);
    if (m_tokens.IsKeyword(Kw::While) || m_tokens.IsKeyword(Kw::Until)) {
        // A condition after both Do and Loop is an error. The check comes before `until` and
        // `condition` are written, which would otherwise replace those read at the top.
        if (stmt->condition)
            m_tokens.Fail(ErrExpectedEndOfStatement);
        stmt->until = m_tokens.Take().keyword == Kw::Until;
        stmt->condition = m_expr.Parse();
        stmt->testAtTop = false;
    }
    block.push_back(std::move(stmt));
}

// Shares DoStmt with the Do loop but does not raise m_doDepth, so "Exit Do" inside While … Wend is
// accepted only when a Do loop is open around it.
void Parser::ParseWhile(Block& block, const Token& start)
{
    auto stmt = NodeAt<DoStmt>(start);
    stmt->isWhileWend = true;
    stmt->condition = m_expr.Parse();
    EndStatement();
    ParseBlock(stmt->body);
    m_tokens.ExpectKeyword(Kw::Wend, ErrExpectedWend);
    block.push_back(std::move(stmt));
}

void Parser::ParseWith(Block& block, const Token& start)
{
    auto stmt = NodeAt<WithStmt>(start);
    // Read before the new slot is pushed, so in a nested "With .Child" the dot still refers to the
    // outer With.
    stmt->object = m_expr.Parse();
    EndStatement();
    stmt->slot = HiddenSlot();
    // Pushed for the body alone. The pop below brings back the outer With, or none, for the
    // statements that follow.
    m_withSlots.push_back(stmt->slot);
    ParseBlock(stmt->body);
    m_withSlots.pop_back();
    ParseEnd(Kw::With, ErrExpectedWith);
    block.push_back(std::move(stmt));
}

void Parser::ParseExit(Block& block, const Token& start)
{
    auto stmt = NodeAt<ExitStmt>(start);
    // Taken whatever it is; a token that is no identifier leaves `valid` false and ends in the
    // error below.
    const Token what = m_tokens.Take();
    const bool inProc = m_proc != &m_unit.topLevel;
    bool valid = false;
    switch (what.kind == Tok::Identifier ? what.keyword : Kw::None) {
    case Kw::Do:
        stmt->what = ExitKind::Do;
        // Counts every Do around the statement, not just the innermost loop, so "Exit Do" is
        // accepted in a For loop that stands inside a Do.
        valid = m_doDepth > 0;
        break;
    case Kw::For:
        stmt->what = ExitKind::For;
        valid = m_forDepth > 0;
        break;
    case Kw::Sub:
        stmt->what = ExitKind::Sub;
        valid = inProc && m_proc->kind == ProcKind::Sub;
        break;
    case Kw::Function:
        stmt->what = ExitKind::Function;
        valid = inProc && m_proc->kind == ProcKind::Function;
        break;
    case Kw::Property:
        stmt->what = ExitKind::Property;
        // Depends on the order of ProcKind: each kind from PropertyGet on is treated as a
        // property, so a kind added after it would allow "Exit Property" too.
        valid = inProc && m_proc->kind >= ProcKind::PropertyGet;
        break;
    default:
        break;
    }
    // Reported at the word Exit and not at the word after it.
    if (!valid)
        throw ParseError { ErrInvalidExit, start.line, start.column };
    block.push_back(std::move(stmt));
}

void Parser::ParseOnError(Block& block, const Token& start)
{
    m_tokens.ExpectKeyword(Kw::Error, ErrSyntax);
    auto stmt = NodeAt<OnErrorStmt>(start);
    if (m_tokens.AcceptKeyword(Kw::Resume)) {
        m_tokens.ExpectKeyword(Kw::Next, ErrSyntax);
        stmt->resumeNext = true;
    } else {
        m_tokens.ExpectKeyword(Kw::GoTo, ErrSyntax);
        const Token zero = m_tokens.Take();
        // 0 is the only target accepted after GoTo; another number or a label is a syntax error at
        // that token.
        if (zero.kind != Tok::Integer || zero.integer != 0)
            throw ParseError { ErrSyntax, zero.line, zero.column };
        stmt->resumeNext = false;
    }
    block.push_back(std::move(stmt));
}

} // namespace engines::vbscript
