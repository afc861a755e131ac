#pragma once

#include "engines/jscript/PropertyKey.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace engines::jscript {

struct FunctionCode;
class Script;

// Syntax tree nodes live in an arena owned by their Script and are freed all
// at once with it: no node owns another, so neither a long chain `a+a+…+a`
// nor deep nesting recurses when the tree goes. Nodes hold no counted values;
// names and texts are pointers into the Script's tables. `position` is the
// offset of the node's first character in the text.
enum class NodeKind : std::uint8_t {
    // Expressions.
    Number,
    String,
    RegExp,
    Identifier,
    This,
    Null,
    True,
    False,
    ArrayLiteral,
    ObjectLiteral,
    FunctionExpression,
    Member, // a.name
    Index, // a[b]
    Call,
    New,
    Unary,
    Update,
    Binary,
    Logical,
    Conditional,
    Assign,
    Comma,
    // Statements.
    Block,
    Var,
    Empty,
    ExpressionStatement,
    If,
    DoWhile,
    While,
    For,
    ForIn,
    Continue,
    Break,
    Return,
    With,
    Switch,
    Labelled,
    Throw,
    Try,
    FunctionDeclaration,
    Debugger,
};

enum class Op : std::uint8_t {
    // Unary.
    Delete,
    Void,
    TypeOf,
    Plus,
    Minus,
    BitNot,
    Not,
    // Update.
    PreIncrement,
    PreDecrement,
    PostIncrement,
    PostDecrement,
    // Binary (also the operation of a compound assignment).
    Mul,
    Div,
    Mod,
    Add,
    Sub,
    ShiftLeft,
    ShiftRight,
    UnsignedShiftRight,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    InstanceOf,
    In,
    Equal,
    NotEqual,
    StrictEqual,
    StrictNotEqual,
    BitAnd,
    BitXor,
    BitOr,
    // Logical.
    And,
    Or,
    // Plain assignment.
    Assign,
};

struct Node {
    NodeKind kind;
    std::int32_t position = 0;
};

using Expr = Node;
using Stmt = Node;

// Where an identifier's value lives, found when the code was compiled.
struct Binding {
    enum class Kind : std::uint8_t {
        Local, // slot of the running function's frame
        Scoped, // slot of a scope `hops` steps out along the scope chain
        Global, // a property of the global object (or a global member)
        Dynamic, // looked up by name along the scope chain at run time
    };
    Kind kind = Kind::Dynamic;
    std::uint16_t hops = 0;
    std::uint32_t slot = 0;
};

template <class T> struct NodeList {
    T** items = nullptr;
    std::uint32_t count = 0;
    T* const* begin() const noexcept { return items; }
    T* const* end() const noexcept { return items + count; }
    std::uint32_t size() const noexcept { return count; }
    T* operator[](std::size_t i) const noexcept { return items[i]; }
};

struct NumberNode : Node {
    double value = 0;
};
struct StringNode : Node {
    const Text* value = nullptr;
};
struct RegExpNode : Node {
    const Text* pattern = nullptr;
    const Text* flags = nullptr;
};
struct IdentifierNode : Node {
    const PropertyKey* name = nullptr;
    Binding binding;
    // `eval` by this name: a call of it runs text in the caller's scope.
    bool isEval = false;
    // A global name's entry in the global object, found once: valid while
    // the object's properties keep the version they had then.
    mutable std::uint32_t cachedVersion = 0;
    mutable std::uint32_t cachedIndex = 0;
};
struct ArrayLiteralNode : Node {
    NodeList<Expr> elements; // null items are holes
};
struct PropertyNode {
    const PropertyKey* key = nullptr;
    Expr* value = nullptr;
};
struct ObjectLiteralNode : Node {
    PropertyNode* properties = nullptr;
    std::uint32_t count = 0;
};
struct FunctionNode : Node {
    FunctionCode* code = nullptr;
};
struct MemberNode : Node {
    Expr* object = nullptr;
    const PropertyKey* name = nullptr;
    // The name is one objects keep among their entries (IsEntryName), so a
    // read first tries where it found the name last time: the entry at
    // `cachedIndex` of the object the read starts from (`cachedDepth` 0) or
    // of that object's prototype (1). A guess, checked on every use.
    bool entryName = false;
    mutable std::uint8_t cachedDepth = 0;
    mutable std::uint32_t cachedIndex = 0;
};
struct IndexNode : Node {
    Expr* object = nullptr;
    Expr* index = nullptr;
};
struct CallNode : Node {
    Expr* callee = nullptr;
    NodeList<Expr> arguments;
};
struct UnaryNode : Node {
    Op op = Op::Void;
    Expr* operand = nullptr;
};
struct BinaryNode : Node {
    Op op = Op::Add;
    Expr* left = nullptr;
    Expr* right = nullptr;
};
struct ConditionalNode : Node {
    Expr* test = nullptr;
    Expr* then = nullptr;
    Expr* otherwise = nullptr;
};
struct AssignNode : Node {
    Op op = Op::Assign; // Assign, or the binary operation of a compound assignment
    Expr* target = nullptr;
    Expr* value = nullptr;
    // A name assigned with an operator whose right side assigns, increments
    // or decrements no variable of that name: only eval can change it while
    // the right side runs.
    bool valueKeepsTarget = false;
    // `name = name + a + b …`, two operands or more added to the name: the
    // value is that chain of additions, the name its leftmost operand.
    bool addsChainToTarget = false;
};

struct BlockNode : Node {
    NodeList<Stmt> statements;
};
struct Declarator {
    IdentifierNode* name = nullptr;
    Expr* init = nullptr;
};
struct VarNode : Node {
    Declarator* declarators = nullptr;
    std::uint32_t count = 0;
};
struct ExpressionStatementNode : Node {
    Expr* expression = nullptr;
};
struct IfNode : Node {
    Expr* test = nullptr;
    Stmt* then = nullptr;
    Stmt* otherwise = nullptr;
};
// The labels a loop or block answers to: break L and continue L find their
// statement by these ids (0 is unlabelled).
struct LabelSet {
    std::uint32_t* ids = nullptr;
    std::uint32_t count = 0;
    bool Has(std::uint32_t id) const noexcept
    {
        for (std::uint32_t i = 0; i < count; ++i)
            if (ids[i] == id)
                return true;
        return false;
    }
};
struct LoopNode : Node {
    LabelSet labels;
    Stmt* body = nullptr;
    Expr* test = nullptr; // while, do-while, for (may be null)
    Node* init = nullptr; // for: a Var statement or an expression (may be null)
    Expr* update = nullptr; // for (may be null)
};
struct ForInNode : Node {
    LabelSet labels;
    Node* target = nullptr; // a Var statement of one declarator, or an expression
    Expr* object = nullptr;
    Stmt* body = nullptr;
};
struct JumpNode : Node {
    std::uint32_t label = 0; // 0: the innermost loop or switch
};
struct ReturnNode : Node {
    Expr* value = nullptr;
};
struct WithNode : Node {
    Expr* object = nullptr;
    Stmt* body = nullptr;
};
struct CaseNode {
    Expr* test = nullptr; // null for default
    NodeList<Stmt> body;
};
struct SwitchNode : Node {
    LabelSet labels;
    Expr* discriminant = nullptr;
    CaseNode* cases = nullptr;
    std::uint32_t count = 0;
};
struct LabelledNode : Node {
    std::uint32_t label = 0;
    Stmt* body = nullptr;
};
struct ThrowNode : Node {
    Expr* value = nullptr;
};
struct TryNode : Node {
    Stmt* block = nullptr;
    IdentifierNode* catchName = nullptr; // null without a catch
    Stmt* handler = nullptr;
    Stmt* finalizer = nullptr;
};

// Bump allocation of nodes and node lists for one Script.
class AstArena {
public:
    AstArena() = default;
    AstArena(const AstArena&) = delete;
    AstArena& operator=(const AstArena&) = delete;

    template <class T> T* New(NodeKind kind, std::int32_t position)
    {
        T* node = new (Allocate(sizeof(T), alignof(T))) T();
        node->kind = kind;
        node->position = position;
        return node;
    }
    template <class T> T* NewPlain() { return new (Allocate(sizeof(T), alignof(T))) T(); }
    template <class T> T* NewArray(std::size_t count)
    {
        if (count == 0)
            return nullptr;
        T* items = static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
        for (std::size_t i = 0; i < count; ++i)
            new (items + i) T();
        return items;
    }
    template <class T> NodeList<T> List(const std::vector<T*>& items)
    {
        NodeList<T> list;
        list.count = static_cast<std::uint32_t>(items.size());
        list.items = NewArray<T*>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            list.items[i] = items[i];
        return list;
    }

private:
    void* Allocate(std::size_t size, std::size_t align);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};

// One function's code: its parameters and body, the names its frame holds
// (parameters first, then variables, inner function names and catch names,
// each in a slot), the inner functions it declares (made when it is
// entered), and what the resolver found out about it. Program and eval code
// are functions too (isProgram), whose names are properties of the global
// object or of the calling scope rather than slots.
struct FunctionCode {
    Script* script = nullptr;
    FunctionCode* parent = nullptr;
    const PropertyKey* name = nullptr; // null when anonymous
    std::vector<const PropertyKey*> params;
    std::vector<std::uint32_t> paramSlots; // the slot of each parameter
    std::vector<const PropertyKey*> slotNames; // slot -> name
    NodeList<Stmt> body;
    // Function declarations and named function expressions (which JScript
    // also declares in the enclosing code): made at entry, in text order.
    struct Declaration {
        FunctionCode* code;
        IdentifierNode* target; // the name, resolved like any other
    };
    std::vector<Declaration> declarations;
    // Variable names of program and eval code, declared when the code runs.
    std::vector<const PropertyKey*> variableNames;
    std::int32_t sourceStart = 0; // the text `toString` gives: [sourceStart, sourceEnd)
    std::int32_t sourceEnd = 0;
    std::uint32_t slotCount = 0;
    std::int32_t argumentsSlot = -1; // the slot named "arguments" the body uses, or -1
    bool isProgram = false;
    bool isEval = false;
    // Code inside refers to this function's names from an inner function,
    // `with` or eval: its names live in a scope object, not on the stack.
    bool needsScope = false;
    bool hasEval = false; // calls something named eval
    bool hasWith = false;
    bool usesThis = false;
    // Parameter i is in slot i (no name given twice), so a call may
    // evaluate its arguments straight into the slots.
    bool paramsInOrder = true;
    std::uint32_t labelCount = 0;
};

// One compiled text: the syntax tree, the tables its nodes point into, and
// what error reports need (where lines start, the starting line number given
// with the text, the site's cookie). Shared by the functions made from it.
class Script : public std::enable_shared_from_this<Script> {
public:
    Script(Text source, std::uintptr_t cookie, std::uint32_t startingLine);
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    const Text& Source() const noexcept { return m_source; }
    std::uintptr_t Cookie() const noexcept { return m_cookie; }
    std::uint32_t StartingLine() const noexcept { return m_startingLine; }
    // Text made while scripts ran (eval, the Function constructor) has no
    // line numbers of its own: its errors count at the code that made it.
    bool MadeAtRunTime() const noexcept { return m_startingLine == 0; }
    // 0-based line and column of an offset.
    void Locate(std::int32_t offset, int& line, int& column) const;
    QString LineText(int line) const;

    AstArena& Arena() noexcept { return m_arena; }
    const PropertyKey* Key(const QString& name);
    const Text* String(const QString& text);
    FunctionCode* NewFunction();
    FunctionCode* Program() const noexcept { return m_program; }
    void SetProgram(FunctionCode* program) noexcept { m_program = program; }

private:
    Text m_source;
    std::uintptr_t m_cookie;
    std::uint32_t m_startingLine;
    std::vector<std::int32_t> m_lineStarts;
    AstArena m_arena;
    std::deque<PropertyKey> m_keys;
    QHash<QString, const PropertyKey*> m_keyIndex;
    std::deque<Text> m_strings;
    std::vector<std::unique_ptr<FunctionCode>> m_functions;
    FunctionCode* m_program = nullptr;
};

using ScriptPtr = std::shared_ptr<Script>;

} // namespace engines::jscript
