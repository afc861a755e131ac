/*
 * Turns script text into a Script holding a syntax tree with its names bound. Compile sets up the
 * state of the program itself, parses statements up to the end of the text and only then binds
 * names, because a variable may be declared after its use and a later eval changes how a name must
 * be found. The statement methods share the current token, at most one token peeked beyond it, and
 * the state of the function being parsed, with its labels, names and loop, switch and `with`
 * depths. The first syntax error is thrown and ends the compilation.
 */
#include "engines/jscript/Parser.h"

#include "engines/runtime/StackGuard.h"

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// Nesting deeper than this is refused even on a large stack: no script
// needs it, and every pass over the tree recurses with it.
constexpr int MaxNesting = 20000;

} // namespace

ScriptPtr Parser::Compile(
    const QString& text, CodeKind kind, std::uintptr_t cookie, std::uint32_t startingLine, const QString&)
{
    auto script = std::make_shared<Script>(Text(text), cookie, startingLine);
    // The parser views the text held by the script rather than the caller's, and the script
    // outlives the parser.
    Parser parser(script->Source().view(), *script);
    auto top = std::make_unique<FunctionState>();
    FunctionState& state = *top;
    parser.m_states.push_back(std::move(top));
    state.code = script->NewFunction();
    state.code->isProgram = true;
    state.code->isEval = kind == CodeKind::Eval;
    state.code->sourceStart = 0;
    state.code->sourceEnd = static_cast<std::int32_t>(text.size());
    script->SetProgram(state.code);
    parser.m_function = &state;
    // Loads the first token. The parsing methods expect a current token and a current function, so
    // both have to be set before the loop.
    parser.Advance();
    std::vector<Stmt*> body;
    while (!parser.At(Tok::End))
        body.push_back(parser.ParseStatement());
    state.code->body = script->Arena().List(body);
    // Outer functions come before inner ones here, as ParseFunction enters a state before it
    // parses the body. That order is needed: ResolveReference reads needsScope of the enclosing
    // functions, which Resolve must have set by then.
    for (const auto& s : parser.m_states)
        parser.Resolve(*s);
    return script;
}

Parser::Parser(QStringView text, Script& script)
    : m_scanner(text)
    , m_script(script)
{
}

void Parser::Advance()
{
    m_previous = std::move(m_token);
    if (m_hasNext) {
        m_token = std::move(m_next);
        m_hasNext = false;
    } else {
        m_token = m_scanner.Next();
    }
}

// Looks one token ahead without moving. Calling it again gives the same token, and the reference
// is good until the next Advance, which moves the token out.
const Token& Parser::PeekNext()
{
    if (!m_hasNext) {
        m_next = m_scanner.Next();
        m_hasNext = true;
    }
    return m_next;
}

void Parser::FailAt(JsError error, const Token& token) const
{
    throw SyntaxError(error, token.offset, token.line, token.column);
}

void Parser::Fail(JsError error) const
{
    FailAt(error, m_token);
}

void Parser::Expect(Tok kind, JsError error)
{
    if (!At(kind))
        Fail(error);
}

void Parser::EndStatement()
{
    if (At(Tok::Semicolon)) {
        Advance();
        return;
    }
    // The token is left in place, since a closing brace belongs to the enclosing block. `a = 1 b =
    // 2` on one line fails, while a line break between the two is enough to end the first.
    if (At(Tok::RightBrace) || At(Tok::End) || m_token.newlineBefore)
        return;
    Fail(JsError::ExpectedSemicolon);
}

void Parser::Deeper()
{
    // Each step counted here has to be given back by Shallower or by subtracting the length of a
    // chain. A failure leaves the count raised, since the exception ends the parse.
    if (++m_depth > MaxNesting || StackNearlyFull())
        Fail(JsError::OutOfStack);
}

// Copies the ids into the arena, since ParseLabelled clears its own list right after.
LabelSet Parser::Labels(const std::vector<std::uint32_t>& ids)
{
    LabelSet set;
    set.count = static_cast<std::uint32_t>(ids.size());
    set.ids = m_script.Arena().NewArray<std::uint32_t>(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        set.ids[i] = ids[i];
    return set;
}

// Declaring a name again returns its first index, so `var a, b, a` uses 0, 1 and 0. The index is
// the position in variableNames for program code and in slotNames for a function, so entries of
// those vectors must not be moved or removed once handed out.
std::uint32_t Parser::Declare(FunctionState& state, const PropertyKey* name)
{
    FunctionCode& code = *state.code;
    if (code.isProgram) {
        const auto it = state.names.constFind(name->Name().ToQString());
        if (it != state.names.constEnd())
            return *it;
        const auto index = static_cast<std::uint32_t>(code.variableNames.size());
        code.variableNames.push_back(name);
        state.names.insert(name->Name().ToQString(), index);
        return index;
    }
    const QString text = name->Name().ToQString();
    const auto it = state.names.constFind(text);
    if (it != state.names.constEnd())
        return *it;
    const auto slot = static_cast<std::uint32_t>(code.slotNames.size());
    code.slotNames.push_back(name);
    state.names.insert(text, slot);
    return slot;
}

IdentifierNode* Parser::NewIdentifier(const Token& token)
{
    auto* node = m_script.Arena().New<IdentifierNode>(NodeKind::Identifier, token.offset);
    node->name = m_script.Key(token.text);
    return node;
}

IdentifierNode* Parser::Reference(const Token& token)
{
    IdentifierNode* node = NewIdentifier(token);
    // Inside `with` the object may have the name: looked up at run time.
    if (m_function->withDepth > 0)
        node->binding.kind = Binding::Kind::Dynamic, node->binding.hops = 1;
    // Binding waits for Resolve, when the declarations are known. The Dynamic kind with hops 1 set
    // above is a mark for ResolveReference, which replaces it.
    m_function->references.push_back(node);
    return node;
}

Stmt* Parser::ParseStatement()
{
    Deeper();
    Stmt* result = nullptr;
    const Token start = m_token;
    switch (m_token.kind) {
    case Tok::LeftBrace:
        result = ParseBlock();
        break;
    case Tok::Var:
        result = ParseVar(false, true);
        break;
    case Tok::Semicolon:
        Advance();
        result = m_script.Arena().New<Node>(NodeKind::Empty, start.offset);
        break;
    case Tok::If:
        result = ParseIf();
        break;
    case Tok::Do:
        // The empty set is for a loop without labels; ParseLabelled calls the loop methods itself
        // to hand its labels in.
        result = ParseDoWhile({});
        break;
    case Tok::While:
        result = ParseWhile({});
        break;
    case Tok::For:
        result = ParseFor({});
        break;
    case Tok::Continue:
        result = ParseJump(false);
        break;
    case Tok::Break:
        result = ParseJump(true);
        break;
    case Tok::Return:
        result = ParseReturn();
        break;
    case Tok::With:
        result = ParseWith();
        break;
    case Tok::Switch:
        result = ParseSwitch({});
        break;
    case Tok::Throw:
        result = ParseThrow();
        break;
    case Tok::Try:
        result = ParseTry();
        break;
    case Tok::Debugger:
        Advance();
        EndStatement();
        result = m_script.Arena().New<Node>(NodeKind::Debugger, start.offset);
        break;
    case Tok::Function:
        // A named function is a declaration wherever it stands; an anonymous
        // one is an expression statement, so `function () {}();` calls it.
        if (PeekNext().kind == Tok::Identifier) {
            result = ParseFunctionDeclaration();
            break;
        }
        result = ParseExpressionStatement();
        break;
    case Tok::Identifier:
        if (PeekNext().kind == Tok::Colon) {
            result = ParseLabelled();
            break;
        }
        result = ParseExpressionStatement();
        break;
    case Tok::Reserved:
    case Tok::Case:
    case Tok::Default:
    case Tok::Catch:
    case Tok::Finally:
    case Tok::Else:
    case Tok::RightBrace:
    case Tok::End:
        Fail(JsError::Syntax);
    default:
        result = ParseExpressionStatement();
    }
    Shallower();
    return result;
}

Stmt* Parser::ParseExpressionStatement()
{
    auto* statement
        = m_script.Arena().New<ExpressionStatementNode>(NodeKind::ExpressionStatement, m_token.offset);
    // Noted before parsing moves the token on. If anything is applied to the function, as in
    // `function () {}()`, the expression is no longer a FunctionExpression and the ordinary end of
    // a statement is required.
    const bool startsWithFunction = At(Tok::Function);
    statement->expression = ParseExpression();
    // JScript takes a nameless function that stands alone as a statement: its
    // closing brace ends the statement, so another may follow on its line.
    if (startsWithFunction && statement->expression->kind == NodeKind::FunctionExpression
        && !At(Tok::Semicolon))
        return statement;
    EndStatement();
    return statement;
}

Stmt* Parser::ParseBlock()
{
    auto* block = m_script.Arena().New<BlockNode>(NodeKind::Block, m_token.offset);
    Consume(Tok::LeftBrace, JsError::ExpectedOpenBrace);
    std::vector<Stmt*> statements;
    while (!At(Tok::RightBrace)) {
        // Checked here so that a missing brace is reported as such; ParseStatement would report a
        // plain syntax error at the end of the text.
        if (At(Tok::End))
            Fail(JsError::ExpectedCloseBrace);
        statements.push_back(ParseStatement());
    }
    Advance();
    block->statements = m_script.Arena().List(statements);
    return block;
}

Stmt* Parser::ParseVar(bool noIn, bool endStatement)
{
    auto* node = m_script.Arena().New<VarNode>(NodeKind::Var, m_token.offset);
    Advance(); // var
    std::vector<Declarator> declarators;
    for (;;) {
        if (!At(Tok::Identifier))
            Fail(JsError::ExpectedIdentifier);
        Declarator d;
        // The name is both a reference and a declaration. Inside `with` the reference is looked up
        // at run time and may meet a property of the object, while the variable itself belongs to
        // the function.
        d.name = Reference(m_token);
        Declare(*m_function, d.name->name);
        Advance();
        if (At(Tok::Assign)) {
            Advance();
            d.init = ParseAssignment(noIn);
        }
        declarators.push_back(d);
        if (!At(Tok::Comma))
            break;
        Advance();
    }
    node->count = static_cast<std::uint32_t>(declarators.size());
    node->declarators = m_script.Arena().NewArray<Declarator>(declarators.size());
    std::copy(declarators.begin(), declarators.end(), node->declarators);
    if (endStatement)
        EndStatement();
    return node;
}

Stmt* Parser::ParseIf()
{
    auto* node = m_script.Arena().New<IfNode>(NodeKind::If, m_token.offset);
    Advance();
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    node->test = ParseExpression();
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    node->then = ParseStatement();
    if (At(Tok::Else)) {
        Advance();
        node->otherwise = ParseStatement();
    }
    return node;
}

Stmt* Parser::ParseLoopBody()
{
    ++m_function->loopDepth;
    Stmt* body = ParseStatement();
    --m_function->loopDepth;
    return body;
}

Stmt* Parser::ParseDoWhile(LabelSet labels)
{
    auto* node = m_script.Arena().New<LoopNode>(NodeKind::DoWhile, m_token.offset);
    node->labels = labels;
    Advance();
    node->body = ParseLoopBody();
    Consume(Tok::While, JsError::ExpectedWhile);
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    node->test = ParseExpression();
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    // The ';' after do-while may always be left out.
    if (At(Tok::Semicolon))
        Advance();
    return node;
}

Stmt* Parser::ParseWhile(LabelSet labels)
{
    auto* node = m_script.Arena().New<LoopNode>(NodeKind::While, m_token.offset);
    node->labels = labels;
    Advance();
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    node->test = ParseExpression();
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    node->body = ParseLoopBody();
    return node;
}

Stmt* Parser::ParseFor(LabelSet labels)
{
    const int position = m_token.offset;
    Advance();
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    Node* init = nullptr;
    if (At(Tok::Var)) {
        init = ParseVar(true, false);
    } else if (!At(Tok::Semicolon)) {
        init = ParseExpression(true);
    }
    // With `in` held back from the first part, it is still the current token here, and that tells
    // the two forms of the loop apart.
    if (At(Tok::In)) {
        const bool oneVar = init && init->kind == NodeKind::Var && static_cast<VarNode*>(init)->count == 1;
        // `for (var a, b in o)` is refused because it declares two variables, and `for (in o)`
        // because it has no target. A call is accepted as a target at this stage.
        const bool target = init
            && (oneVar || init->kind == NodeKind::Identifier || init->kind == NodeKind::Member
                || init->kind == NodeKind::Index || init->kind == NodeKind::Call);
        if (!target)
            Fail(JsError::Syntax);
        Advance();
        auto* node = m_script.Arena().New<ForInNode>(NodeKind::ForIn, position);
        node->labels = labels;
        node->target = init;
        node->object = ParseExpression();
        Consume(Tok::RightParen, JsError::ExpectedCloseParen);
        node->body = ParseLoopBody();
        return node;
    }
    auto* node = m_script.Arena().New<LoopNode>(NodeKind::For, position);
    node->labels = labels;
    node->init = init;
    Consume(Tok::Semicolon, JsError::ExpectedSemicolon);
    if (!At(Tok::Semicolon))
        node->test = ParseExpression();
    Consume(Tok::Semicolon, JsError::ExpectedSemicolon);
    if (!At(Tok::RightParen))
        node->update = ParseExpression();
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    node->body = ParseLoopBody();
    return node;
}

Stmt* Parser::ParseJump(bool isBreak)
{
    const Token keyword = m_token;
    auto* node
        = m_script.Arena().New<JumpNode>(isBreak ? NodeKind::Break : NodeKind::Continue, keyword.offset);
    Advance();
    // A label has to stand on the same line; after a line break the name begins a new statement.
    if (At(Tok::Identifier) && !m_token.newlineBefore) {
        const QString name = m_token.text;
        const Label* found = nullptr;
        // A label found here encloses the jump, as ParseLabelled removes it after its statement. A
        // labelled break therefore needs no loop around it, while continue needs a label marked as
        // being on a loop.
        for (auto it = m_function->labels.rbegin(); it != m_function->labels.rend(); ++it)
            if (it->name->Name().ToQString() == name) {
                found = &*it;
                break;
            }
        if (!found)
            Fail(JsError::LabelNotFound);
        if (!isBreak && !found->onLoop)
            Fail(JsError::ContinueOutsideLoop);
        node->label = found->id;
        Advance();
    } else if (isBreak ? m_function->loopDepth + m_function->switchDepth == 0 : m_function->loopDepth == 0) {
        // A switch is enough for an unlabelled break but not for continue. The error points at the
        // keyword, since the current token has moved on.
        FailAt(isBreak ? JsError::BreakOutsideLoop : JsError::ContinueOutsideLoop, keyword);
    }
    EndStatement();
    return node;
}

Stmt* Parser::ParseReturn()
{
    if (m_function->code->isProgram)
        Fail(JsError::ReturnOutsideFunction);
    auto* node = m_script.Arena().New<ReturnNode>(NodeKind::Return, m_token.offset);
    Advance();
    // A line break after `return` ends the statement, so an expression on the next line is a
    // statement of its own.
    if (!At(Tok::Semicolon) && !At(Tok::RightBrace) && !At(Tok::End) && !m_token.newlineBefore)
        node->value = ParseExpression();
    EndStatement();
    return node;
}

Stmt* Parser::ParseWith()
{
    auto* node = m_script.Arena().New<WithNode>(NodeKind::With, m_token.offset);
    Advance();
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    node->object = ParseExpression();
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    m_function->code->hasWith = true;
    // Raised only after the object has been parsed, because the names in that expression are
    // looked up outside it.
    ++m_function->withDepth;
    node->body = ParseStatement();
    --m_function->withDepth;
    return node;
}

Stmt* Parser::ParseSwitch(LabelSet labels)
{
    auto* node = m_script.Arena().New<SwitchNode>(NodeKind::Switch, m_token.offset);
    node->labels = labels;
    Advance();
    Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
    node->discriminant = ParseExpression();
    Consume(Tok::RightParen, JsError::ExpectedCloseParen);
    Consume(Tok::LeftBrace, JsError::ExpectedOpenBrace);
    std::vector<CaseNode> cases;
    bool seenDefault = false;
    ++m_function->switchDepth;
    while (!At(Tok::RightBrace)) {
        CaseNode c;
        if (At(Tok::Case)) {
            Advance();
            c.test = ParseExpression();
        } else if (At(Tok::Default)) {
            if (seenDefault)
                Fail(JsError::DuplicateDefault);
            seenDefault = true;
            Advance();
        } else {
            Fail(At(Tok::End) ? JsError::ExpectedCloseBrace : JsError::Syntax);
        }
        Consume(Tok::Colon, JsError::ExpectedColon);
        std::vector<Stmt*> body;
        // The body may be empty, so `case 1: case 2:` gives two entries. The cases keep their
        // source order, `default` included, which running on from one into the next depends on.
        while (!At(Tok::Case) && !At(Tok::Default) && !At(Tok::RightBrace)) {
            if (At(Tok::End))
                Fail(JsError::ExpectedCloseBrace);
            body.push_back(ParseStatement());
        }
        c.body = m_script.Arena().List(body);
        cases.push_back(c);
    }
    --m_function->switchDepth;
    Advance();
    node->count = static_cast<std::uint32_t>(cases.size());
    node->cases = m_script.Arena().NewArray<CaseNode>(cases.size());
    std::copy(cases.begin(), cases.end(), node->cases);
    return node;
}

Stmt* Parser::ParseThrow()
{
    auto* node = m_script.Arena().New<ThrowNode>(NodeKind::Throw, m_token.offset);
    const Token keyword = m_token;
    Advance();
    if (m_token.newlineBefore || At(Tok::Semicolon) || At(Tok::RightBrace) || At(Tok::End))
        FailAt(JsError::ThrowWithoutExpression, keyword);
    node->value = ParseExpression();
    EndStatement();
    return node;
}

Stmt* Parser::ParseTry()
{
    auto* node = m_script.Arena().New<TryNode>(NodeKind::Try, m_token.offset);
    Advance();
    node->block = ParseBlock();
    if (At(Tok::Catch)) {
        Advance();
        Consume(Tok::LeftParen, JsError::ExpectedOpenParen);
        if (!At(Tok::Identifier))
            Fail(JsError::ExpectedIdentifier);
        // The caught value lands in a variable of the enclosing function.
        node->catchName = Reference(m_token);
        Declare(*m_function, node->catchName->name);
        Advance();
        Consume(Tok::RightParen, JsError::ExpectedCloseParen);
        node->handler = ParseBlock();
    }
    if (At(Tok::Finally)) {
        Advance();
        node->finalizer = ParseBlock();
    }
    if (!node->handler && !node->finalizer)
        Fail(JsError::ExpectedCatch);
    return node;
}

Stmt* Parser::ParseLabelled()
{
    const Token name = m_token;
    Advance(); // the name
    Advance(); // ':'
    // Labels leave the list when their statement ends, so a name may be used again afterwards but
    // not inside itself.
    for (const Label& label : m_function->labels)
        if (label.name->Name().ToQString() == name.text)
            FailAt(JsError::LabelRedefined, name);
    const std::uint32_t id = ++m_function->code->labelCount;
    const bool loop = At(Tok::For) || At(Tok::While) || At(Tok::Do);
    const bool chained = At(Tok::Identifier) && PeekNext().kind == Tok::Colon;
    // Ids gather here through a run of labels until a loop or switch takes them: in `a: b: while
    // (x) y();` the ids of a and b both reach ParseWhile.
    m_pendingLabels.push_back(id);
    // A label on a loop lets continue name it; so does one on a label of a loop.
    m_function->labels.push_back({ m_script.Key(name.text), id, loop || chained });
    auto* node = m_script.Arena().New<LabelledNode>(NodeKind::Labelled, name.offset);
    node->label = id;
    if (loop || At(Tok::Switch)) {
        const LabelSet labels = Labels(m_pendingLabels);
        m_pendingLabels.clear();
        // The calls below go past ParseStatement in order to pass the labels, so the nesting it
        // would count is counted here.
        Deeper();
        if (At(Tok::For))
            node->body = ParseFor(labels);
        else if (At(Tok::While))
            node->body = ParseWhile(labels);
        else if (At(Tok::Do))
            node->body = ParseDoWhile(labels);
        else
            node->body = ParseSwitch(labels);
        Shallower();
    } else if (chained) {
        node->body = ParseStatement();
    } else {
        // The statement is neither a loop nor a switch, so its labels must not pass to one inside
        // it, as in `a: { b: while (x) y(); }`.
        m_pendingLabels.clear();
        node->body = ParseStatement();
    }
    m_pendingLabels.clear();
    m_function->labels.pop_back();
    return node;
}

Stmt* Parser::ParseFunctionDeclaration()
{
    const int position = m_token.offset;
    // ParseFunction enters the function in the declarations of the enclosing code, so the node
    // left among the statements carries no more than its kind and place.
    ParseFunction(true);
    return m_script.Arena().New<Node>(NodeKind::FunctionDeclaration, position);
}

} // namespace engines::jscript

namespace engines::jscript {

void Parser::Resolve(FunctionState& state)
{
    FunctionCode& code = *state.code;
    // Variables that an inner function, eval or `with` may need to reach are kept in a scope;
    // otherwise they are slots of the function's frame. This is set before the references are
    // bound, because binding reads it.
    code.needsScope = !code.isProgram && (!state.inner.empty() || code.hasEval || code.hasWith);
    for (IdentifierNode* node : state.references)
        ResolveReference(state, *node);
    // Counted last, because binding a reference may add a slot for `arguments`.
    code.slotCount = static_cast<std::uint32_t>(code.slotNames.size());
}

// Walks out from the function that holds the name: a slot of its own frame,
// a slot of an enclosing function's scope (counting the scopes on the way),
// the global object, or, where `with` or eval may have put the name
// somewhere else, a lookup by name at run time.
void Parser::ResolveReference(FunctionState& state, IdentifierNode& node)
{
    const QString name = node.name->Name().ToQString();
    // Written inside `with`: the object comes first.
    bool dynamic = node.binding.kind == Binding::Kind::Dynamic && node.binding.hops == 1;
    // `arguments` gets a slot the first time it is used, unless a parameter or variable already
    // has that name. Later uses find it among the function's names.
    if (!state.code->isProgram && name == u"arguments"_s && !state.names.contains(name)) {
        const std::uint32_t slot = Declare(state, node.name);
        state.code->argumentsSlot = static_cast<std::int32_t>(slot);
    }
    std::uint16_t hops = 0;
    for (FunctionState* s = &state; s; s = s->outer) {
        const FunctionCode& code = *s->code;
        if (code.isProgram) {
            node.binding.kind = dynamic || code.isEval ? Binding::Kind::Dynamic : Binding::Kind::Global;
            node.binding.hops = 0;
            return;
        }
        // The function's own names are tried before its eval is taken into account, so a parameter
        // keeps its slot even where eval is used, unless the name stands inside `with`.
        const auto it = s->names.constFind(name);
        if (it != s->names.constEnd()) {
            if (dynamic) {
                node.binding = { Binding::Kind::Dynamic, 0, 0 };
            } else if (s == &state && !code.needsScope) {
                node.binding = { Binding::Kind::Local, 0, *it };
            } else {
                // Hops count only the functions passed on the way that keep a scope. If h inside g
                // inside f uses f's x, and h has no inner function, eval or `with`, then h adds
                // nothing, g adds one for holding h, and x is bound with hops 1.
                node.binding = { Binding::Kind::Scoped, hops, *it };
            }
            return;
        }
        // Eval may have declared the name here; a function written inside
        // `with` has the object between it and its outer function.
        if (code.hasEval || s->insideWith)
            dynamic = true;
        if (code.needsScope)
            ++hops;
    }
    node.binding = { Binding::Kind::Dynamic, 0, 0 };
}

} // namespace engines::jscript
