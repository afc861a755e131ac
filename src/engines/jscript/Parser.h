#pragma once

#include "engines/jscript/Ast.h"
#include "engines/jscript/Scanner.h"

#include <QHash>
#include <vector>

namespace engines::jscript {

// What kind of text is compiled: a script part, eval code (its declarations
// go to the calling scope), or a Function constructor's body with its
// parameter list.
enum class CodeKind : std::uint8_t { Program, Eval, FunctionBody };

// Compiles JScript text into a Script: parses it with JScript's grammar
// (semicolon insertion, trailing commas in array literals counting as
// elements, function expressions as statements, declarations in blocks
// hoisted to their function, named function expressions declared in the
// enclosing code, catch names declared in the enclosing function), reports
// the first syntax error as a SyntaxError with JScript's number and position,
// and resolves every identifier to a slot, a scope, the global object or a
// lookup by name. Nesting past what the thread's stack allows is "Out of
// stack space".
class Parser {
public:
    // `parameters` is the parameter list of a FunctionBody ("a, b").
    static ScriptPtr Compile(const QString& text, CodeKind kind, std::uintptr_t cookie = 0,
        std::uint32_t startingLine = 1, const QString& parameters = {});

private:
    Parser(QStringView text, Script& script);

    struct Label {
        const PropertyKey* name;
        std::uint32_t id;
        bool onLoop; // labels an iteration statement (continue may name it)
    };
    // The function being parsed, with what the resolver needs of it.
    struct FunctionState {
        FunctionCode* code = nullptr;
        FunctionState* outer = nullptr;
        QHash<QString, std::uint32_t> names; // declared names -> slot (program code: their index)
        std::vector<IdentifierNode*> references;
        std::vector<Label> labels;
        int loopDepth = 0;
        int switchDepth = 0;
        int withDepth = 0;
        // The enclosing function's with depth where this one was written:
        // names it cannot find itself are looked up by name then.
        bool insideWith = false;
        std::vector<FunctionState*> inner;
    };

    void Advance();
    // The token after the current one, read ahead once.
    const Token& PeekNext();
    bool At(Tok kind) const noexcept { return m_token.kind == kind; }
    void Expect(Tok kind, JsError error);
    [[noreturn]] void Fail(JsError error) const;
    [[noreturn]] void FailAt(JsError error, const Token& token) const;
    void Consume(Tok kind, JsError error)
    {
        Expect(kind, error);
        Advance();
    }
    // A statement's end: ';', or a place where one is inserted.
    void EndStatement();
    void Deeper();
    void Shallower() noexcept { --m_depth; }

    void ParseFunctionBody(FunctionState& state, std::vector<Stmt*>& body);
    Stmt* ParseStatement();
    Stmt* ParseBlock();
    Stmt* ParseExpressionStatement();
    Stmt* ParseVar(bool noIn, bool endStatement);
    Stmt* ParseIf();
    Stmt* ParseDoWhile(LabelSet labels);
    Stmt* ParseWhile(LabelSet labels);
    Stmt* ParseFor(LabelSet labels);
    Stmt* ParseJump(bool isBreak);
    Stmt* ParseReturn();
    Stmt* ParseWith();
    Stmt* ParseSwitch(LabelSet labels);
    Stmt* ParseThrow();
    Stmt* ParseTry();
    Stmt* ParseLabelled();
    Stmt* ParseLoopBody();
    Stmt* ParseFunctionDeclaration();

    Expr* ParseExpression(bool noIn = false);
    Expr* ParseAssignment(bool noIn);
    Expr* ParseConditional(bool noIn);
    Expr* ParseBinary(int precedence, bool noIn);
    Expr* ParseUnary();
    Expr* ParsePostfix();
    Expr* ParseLeftHandSide();
    Expr* ParseMemberSuffixes(Expr* expression, bool allowCalls);
    NodeList<Expr> ParseArguments();
    Expr* ParsePrimary();
    Expr* ParseArrayLiteral();
    Expr* ParseObjectLiteral();
    // `function name(params) { body }` from the current 'function' token.
    FunctionCode* ParseFunction(bool requireName);

    // Notes the name an assignment or ++/-- writes, when its target is one.
    void NoteWrite(const Expr* target);
    // Whether `name` was noted since `mark` (a size of m_namesWritten); also
    // when too many names were noted to look through.
    bool WrittenSince(std::size_t mark, const PropertyKey* name) const noexcept;
    void FoldSelfAddition(AssignNode& node, const PropertyKey* name);
    IdentifierNode* NewIdentifier(const Token& token);
    IdentifierNode* Reference(const Token& token);
    std::uint32_t Declare(FunctionState& state, const PropertyKey* name);
    LabelSet Labels(const std::vector<std::uint32_t>& ids);

    // After parsing: names and bindings for every function.
    void Resolve(FunctionState& state);
    void ResolveReference(FunctionState& state, IdentifierNode& node);

    Scanner m_scanner;
    Script& m_script;
    Token m_token;
    Token m_previous;
    Token m_next;
    bool m_hasNext = false;
    FunctionState* m_function = nullptr;
    std::vector<std::unique_ptr<FunctionState>> m_states;
    // Labels of the statement being parsed, gathered by ParseLabelled.
    std::vector<std::uint32_t> m_pendingLabels;
    // Names written by the assignments and ++/-- parsed so far, in order.
    std::vector<const PropertyKey*> m_namesWritten;
    int m_depth = 0;
};

} // namespace engines::jscript
