#pragma once

#include "engines/vbscript/Object.h"
#include "engines/vbscript/Value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace engines::vbscript {

struct Builtin;
struct ClassDef;
struct GlobalEntry;
struct Procedure;

// Where a name lives, decided when its code is compiled (locals, class members)
// or on first use (globals, which may be declared by later text).
struct Binding {
    enum class Kind : std::uint8_t {
        Unresolved, // look up globals, then builtins, then the named items
        Local, // slot in the running frame
        Outer, // slot in the frame that ran Execute/Eval
        Member, // field or procedure of the class of Me
        Global, // cached global entry
        Implicit, // undeclared in a procedure: a global if one exists, else `slot`
        Builtin, // a function or constant of the runtime library
        ItemMember, // a member of a named item with global members
    };
    Kind kind = Kind::Unresolved;
    int slot = -1; // Local/Outer/Implicit slot, class member id, or item index
    int memberId = -1; // ItemMember: the member's id
    int globalsSeen = -1; // Implicit: the global count when globals were last searched
    bool declared = false; // Implicit: ReDim declares the name, so Option Explicit allows it
    GlobalEntry* global = nullptr;
    const Builtin* builtin = nullptr;
};

enum class ExprKind : std::uint8_t { Literal, Name, Member, Index, Paren, Unary, Binary, New, Me };

enum class BinOp : std::uint8_t {
    Imp,
    Eqv,
    Xor,
    Or,
    And,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    Concat,
    Add,
    Sub,
    Mod,
    IntDiv,
    Mul,
    Div,
    Pow,
};
enum class UnOp : std::uint8_t { Neg, Not };

struct Expr {
    explicit Expr(ExprKind k)
        : kind(k)
    {
    }
    virtual ~Expr() = default;
    ExprKind kind;
    int line = 0;
    int column = 0;
};
using ExprPtr = std::unique_ptr<Expr>;
// A null entry is an omitted argument ("f 1,,3").
using ExprList = std::vector<ExprPtr>;

struct LiteralExpr : Expr {
    LiteralExpr()
        : Expr(ExprKind::Literal)
    {
    }
    Value value;
};

// A name, with an argument list when it has one: a variable, an array element,
// a call, or a global member of a named item.
struct NameExpr : Expr {
    NameExpr()
        : Expr(ExprKind::Name)
    {
    }
    QString name;
    QString lower;
    ExprList args;
    bool hasArgs = false;
    Binding binding;
};

// object.name(args); `object` is null for ".name" inside With, whose object is
// in the hidden slot `withSlot`.
struct MemberExpr : Expr {
    MemberExpr()
        : Expr(ExprKind::Member)
    {
    }
    ExprPtr object;
    int withSlot = -1;
    QString name;
    ExprList args;
    bool hasArgs = false;
    // Member id cached for the last member table seen here.
    const void* cachedTable = nullptr;
    int cachedId = UnknownMemberId;
};

// A further argument list applied to a value: f(1)(2), obj.Items(0)(1).
struct IndexExpr : Expr {
    IndexExpr()
        : Expr(ExprKind::Index)
    {
    }
    ExprPtr target;
    ExprList args;
};

// (expr): passing it to a ByRef parameter passes a copy.
struct ParenExpr : Expr {
    ParenExpr()
        : Expr(ExprKind::Paren)
    {
    }
    ExprPtr inner;
};

struct UnaryExpr : Expr {
    UnaryExpr()
        : Expr(ExprKind::Unary)
    {
    }
    UnOp op = UnOp::Neg;
    ExprPtr operand;
};

struct BinaryExpr : Expr {
    BinaryExpr()
        : Expr(ExprKind::Binary)
    {
    }
    BinOp op = BinOp::Add;
    ExprPtr left;
    ExprPtr right;
};

struct NewExpr : Expr {
    NewExpr()
        : Expr(ExprKind::New)
    {
    }
    QString className;
};

enum class StmtKind : std::uint8_t {
    Call,
    Assign,
    Dim,
    ReDim,
    Erase,
    If,
    Select,
    For,
    ForEach,
    Do,
    With,
    Exit,
    OnError,
};

struct Stmt {
    explicit Stmt(StmtKind k)
        : kind(k)
    {
    }
    virtual ~Stmt() = default;
    StmtKind kind;
    int line = 0;
    int column = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// A call used as a statement ("Foo 1, 2", "Call Foo(1, 2)", "obj.Run").
struct CallStmt : Stmt {
    CallStmt()
        : Stmt(StmtKind::Call)
    {
    }
    ExprPtr call;
};

// Let, Set or Const assignment.
struct AssignStmt : Stmt {
    AssignStmt()
        : Stmt(StmtKind::Assign)
    {
    }
    ExprPtr target;
    ExprPtr value;
    bool isSet = false;
    bool isConst = false;
    // Set on the first run that finds this to be "s = s & x" with s a local
    // and x unable to run script code for good (only locals, literals and the
    // pure runtime library, which no later code can rebind), so that later
    // runs append without checking again.
    mutable bool appendsInPlace = false;
};

// Dim/Private/Public of one variable, with array bounds when it has them.
struct DimStmt : Stmt {
    DimStmt()
        : Stmt(StmtKind::Dim)
    {
    }
    std::unique_ptr<NameExpr> target;
    std::vector<ExprPtr> bounds;
    bool isArray = false;
};

struct ReDimStmt : Stmt {
    ReDimStmt()
        : Stmt(StmtKind::ReDim)
    {
    }
    ExprPtr target;
    std::vector<ExprPtr> bounds;
    bool preserve = false;
};

struct EraseStmt : Stmt {
    EraseStmt()
        : Stmt(StmtKind::Erase)
    {
    }
    ExprPtr target;
};

struct IfStmt : Stmt {
    IfStmt()
        : Stmt(StmtKind::If)
    {
    }
    struct Branch {
        ExprPtr condition; // null for Else
        Block body;
    };
    std::vector<Branch> branches;
};

struct SelectStmt : Stmt {
    SelectStmt()
        : Stmt(StmtKind::Select)
    {
    }
    struct Case {
        std::vector<ExprPtr> values; // empty for Case Else
        Block body;
        bool isElse = false;
    };
    ExprPtr subject;
    std::vector<Case> cases;
};

struct ForStmt : Stmt {
    ForStmt()
        : Stmt(StmtKind::For)
    {
    }
    ExprPtr variable;
    ExprPtr from;
    ExprPtr to;
    ExprPtr step;
    Block body;
};

struct ForEachStmt : Stmt {
    ForEachStmt()
        : Stmt(StmtKind::ForEach)
    {
    }
    ExprPtr variable;
    ExprPtr collection;
    Block body;
};

// Do/Loop with the test at either end (or none), and While/Wend.
struct DoStmt : Stmt {
    DoStmt()
        : Stmt(StmtKind::Do)
    {
    }
    ExprPtr condition;
    bool testAtTop = true;
    bool until = false;
    bool isWhileWend = false;
    Block body;
};

struct WithStmt : Stmt {
    WithStmt()
        : Stmt(StmtKind::With)
    {
    }
    ExprPtr object;
    int slot = -1;
    Block body;
};

enum class ExitKind : std::uint8_t { None, Do, For, Sub, Function, Property };

struct ExitStmt : Stmt {
    ExitStmt()
        : Stmt(StmtKind::Exit)
    {
    }
    ExitKind what = ExitKind::Sub;
};

struct OnErrorStmt : Stmt {
    OnErrorStmt()
        : Stmt(StmtKind::OnError)
    {
    }
    bool resumeNext = true;
};

enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

// A Const whose value is a literal: it holds that value from the start of
// its scope, even when the statement that declares it never runs.
struct ConstantValue {
    QString name;
    int slot = -1; // local slot in a procedure; -1 for a global
    Value value;
};

struct Parameter {
    QString name;
    bool byVal = false;
    bool isArray = false; // "a()"
    // The body may change the parameter: assign it, pass it on by reference,
    // loop with it, ReDim or Erase it, or run text (Execute, Eval) that
    // might. Set by name resolution; an array element passed to a parameter
    // the body never changes needs no copy written back.
    bool written = true;
};

// A Sub, Function or Property, global or in a class. Slots: parameters first,
// then the result (for functions and Property Get), then Dim'd and implicit
// locals, then hidden slots of With and For Each.
struct Procedure {
    QString name;
    QString lower;
    ProcKind kind = ProcKind::Sub;
    std::vector<Parameter> params;
    Block body;
    int resultSlot = -1;
    int slotCount = 0;
    QHash<QString, int> localSlots; // lower-case name → slot
    std::vector<ConstantValue> constants;
    QSet<QString> reDimNames; // lower-case names a ReDim here declares
    ClassDef* owner = nullptr;
    bool isPublic = true;
    bool isDefault = false;
    int line = 0;
    // The text this procedure came from, for error reports.
    const struct SourceUnit* unit = nullptr;
};

// A Class block: its fields (with array bounds for "Dim a(3)"), procedures and
// properties. Member ids are 1-based positions in `members`.
struct ClassDef {
    struct Field {
        QString name;
        bool isPublic = true;
        std::vector<ExprPtr> bounds;
        bool isArray = false;
    };
    struct Member {
        QString name;
        bool isPublic = true;
        int field = -1; // index in `fields`, or -1
        Procedure* method = nullptr; // Sub or Function
        Procedure* get = nullptr;
        Procedure* let = nullptr;
        Procedure* set = nullptr;
    };
    QString name;
    std::vector<Field> fields;
    std::vector<Member> members;
    QHash<QString, int> memberIds; // lower-case name → 1-based id
    int defaultMember = -1; // 1-based id of the default member, -1 when none
    Procedure* initialize = nullptr;
    Procedure* terminate = nullptr;
    std::vector<std::unique_ptr<Procedure>> procedures;
};

// One parsed text: its top-level code, procedures and classes, and what
// errors need to point at it.
struct SourceUnit {
    QString text;
    std::vector<int> lineStarts;
    std::uintptr_t cookie = 0;
    std::uint32_t startingLine = 1;
    Procedure topLevel;
    std::vector<std::unique_ptr<Procedure>> procedures;
    std::vector<std::unique_ptr<ClassDef>> classes;
    bool optionExplicit = false;

    // Fills lineStarts from text.
    void IndexLines();
    QString LineText(int line) const;
};

} // namespace engines::vbscript
