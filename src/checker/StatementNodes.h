#pragma once

#include "checker/ObjectModel.h"

// The statements of both script languages. Running a statement does not
// follow the script's control flow: every part of every statement runs
// exactly once, in a fixed order, whatever its conditions would yield (both
// branches of a conditional, a loop body once, jumps nothing), so that every
// name in it is resolved and reported. Each statement pushes itself on the
// context stack while it runs.

class CStatementListOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CStatementListOM)

public:
    CStatementListOM() = default;
    // A first statement is appended when it is not null.
    CStatementListOM(PositionRecord position, CObjectModel* first);
    void Append(CObjectModel* statement) { m_statements.push_back(statement); }
    bool IsEmpty() const noexcept { return m_statements.empty(); }
    const std::vector<CObjectModel*>& List() const noexcept { return m_statements; }
    void Execute() override;

private:
    std::vector<CObjectModel*> m_statements; // in text order; not owned
};

class CIfStmtOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CIfStmtOM)

public:
    CIfStmtOM() = default;
    CIfStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* statement);
    void Execute() override;

private:
    CObjectModel* m_condition = nullptr;
    CObjectModel* m_statement = nullptr;
};

class CIfElseStmtOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CIfElseStmtOM)

public:
    CIfElseStmtOM() = default;
    CIfElseStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* thenStatement,
        CObjectModel* elseStatement);
    void Execute() override;

private:
    CObjectModel* m_condition = nullptr;
    CObjectModel* m_then = nullptr;
    CObjectModel* m_else = nullptr;
};

// One part of a VBScript If ... ElseIf ... Else chain (no condition: Else).
class CIfElseSequenceOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CIfElseSequenceOM)

public:
    CIfElseSequenceOM() = default;
    CIfElseSequenceOM(
        PositionRecord position, CObjectModel* condition, CObjectModel* statements, CObjectModel* rest);
    void Execute() override;

private:
    CObjectModel* m_condition = nullptr;
    CObjectModel* m_statements = nullptr;
    CObjectModel* m_rest = nullptr;
};

class CWhileStmtOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CWhileStmtOM)

public:
    CWhileStmtOM() = default;
    CWhileStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* body);
    void Execute() override;

private:
    CObjectModel* m_condition = nullptr;
    CObjectModel* m_body = nullptr;
};

class CUntilStmtOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CUntilStmtOM)

public:
    CUntilStmtOM() = default;
    CUntilStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* body);
    void Execute() override;

private:
    CObjectModel* m_condition = nullptr;
    CObjectModel* m_body = nullptr;
};

class CIterationBlockOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CIterationBlockOM)

public:
    CIterationBlockOM() = default;
    CIterationBlockOM(PositionRecord position, CObjectModel* body);
    void Execute() override;

private:
    CObjectModel* m_body = nullptr;
};

// The base of the loops whose body the parser hands over after their head.
class CIterationOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CIterationOM)

public:
    CIterationOM() = default;
    explicit CIterationOM(PositionRecord position, CObjectModel* body = nullptr)
        : CObjectModel(position)
        , m_body(body)
    {
    }
    void SetBody(CObjectModel* body) noexcept { m_body = body; }
    void Execute() override;

protected:
    void RunBody();

private:
    CObjectModel* m_body = nullptr;
};

class CForStmtOM : public CIterationOM {
    OBJECT_MODEL_CLASS(CForStmtOM)

public:
    CForStmtOM() = default;
    CForStmtOM(
        PositionRecord position, CObjectModel* initialiser, CObjectModel* condition, CObjectModel* update);
    void Execute() override;

private:
    CObjectModel* m_initialiser = nullptr;
    CObjectModel* m_update = nullptr;
    CObjectModel* m_condition = nullptr;
};

class CVBForStmtOM : public CIterationOM {
    OBJECT_MODEL_CLASS(CVBForStmtOM)

public:
    CVBForStmtOM() = default;
    CVBForStmtOM(PositionRecord position, CObjectModel* variable, CObjectModel* start, CObjectModel* end,
        CObjectModel* step, CObjectModel* body);
    void Execute() override;

private:
    CObjectModel* m_variable = nullptr;
    CObjectModel* m_start = nullptr;
    CObjectModel* m_end = nullptr;
    CObjectModel* m_step = nullptr;
};

// for-in and For Each: only the body is checked.
class CForVarInStmtOM : public CIterationOM {
    OBJECT_MODEL_CLASS(CForVarInStmtOM)

public:
    CForVarInStmtOM() = default;
    CForVarInStmtOM(
        QStringView variableName, CObjectModel* collection, CObjectModel* body, PositionRecord position);
    void Execute() override;

private:
    CObjectModel* m_collection = nullptr; // not looked at
    QString m_variableName; // not looked at
};

// While its body runs, names resolve first among the members and methods of
// the object's value.
class CWithStmtOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CWithStmtOM)

public:
    CWithStmtOM() = default;
    CWithStmtOM(PositionRecord position, CObjectModel* object, CObjectModel* body);
    void Execute() override;
    CObjectModel* FindMember(QStringView name, NameCompare compare) override;
    CObjectModel* FindMethod(QStringView name, NameCompare compare) override;

private:
    CObjectModel* m_object = nullptr;
    CObjectModel* m_body = nullptr;
    CObjectModel* m_currentObject = nullptr; // set only while the statement runs
};

// Stores its value as the result of the innermost script function.
class CReturnOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CReturnOM)

public:
    CReturnOM() = default;
    CReturnOM(PositionRecord position, CObjectModel* value);
    void Execute() override;

private:
    CObjectModel* m_value = nullptr;
};

// Jumps do nothing: the statements after them run too.
class CBreakOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CBreakOM)

public:
    CBreakOM() = default;
    explicit CBreakOM(PositionRecord position)
        : CObjectModel(position)
    {
    }
    void Execute() override;
};

class CContinueOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CContinueOM)

public:
    CContinueOM() = default;
    explicit CContinueOM(PositionRecord position)
        : CObjectModel(position)
    {
    }
    void Execute() override;
};

// The VBScript exits do nothing at all, not even push themselves.
#define CHECKER_DECLARE_EXIT(Class)                                                                          \
    class Class : public CObjectModel {                                                                      \
        OBJECT_MODEL_CLASS(Class)                                                                            \
                                                                                                             \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        explicit Class(PositionRecord position)                                                              \
            : CObjectModel(position)                                                                         \
        {                                                                                                    \
        }                                                                                                    \
    };
CHECKER_DECLARE_EXIT(CVBExitDoOM)
CHECKER_DECLARE_EXIT(CVBExitForOM)
CHECKER_DECLARE_EXIT(CVBExitFunctionOM)
CHECKER_DECLARE_EXIT(CVBExitSubOM)
#undef CHECKER_DECLARE_EXIT

class CVBSelectOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CVBSelectOM)

public:
    CVBSelectOM() = default;
    CVBSelectOM(PositionRecord position, CObjectModel* selector, CObjectModel* cases);
    void Execute() override;

private:
    CObjectModel* m_selector = nullptr;
    CObjectModel* m_cases = nullptr;
};

class CCaseSequenceOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CCaseSequenceOM)

public:
    CCaseSequenceOM() = default;
    CCaseSequenceOM(
        PositionRecord position, CObjectModel* values, CObjectModel* statements, CObjectModel* rest);
    void Execute() override;

private:
    CObjectModel* m_values = nullptr;
    CObjectModel* m_statements = nullptr;
    CObjectModel* m_rest = nullptr;
};

class CCaseElseOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CCaseElseOM)

public:
    CCaseElseOM() = default;
    CCaseElseOM(PositionRecord position, CObjectModel* statements, CObjectModel* rest);
    void Execute() override;

private:
    CObjectModel* m_statements = nullptr;
    CObjectModel* m_rest = nullptr;
};

class CCaseValueListOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CCaseValueListOM)

public:
    CCaseValueListOM() = default;
    CCaseValueListOM(PositionRecord position, CObjectModel* first);
    void Append(CObjectModel* value) { m_values.push_back(value); }
    void Execute() override;

private:
    std::vector<CObjectModel*> m_values; // not owned
};

class CCaseValueRangeOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CCaseValueRangeOM)

public:
    CCaseValueRangeOM() = default;
    CCaseValueRangeOM(PositionRecord position, CObjectModel* low, CObjectModel* high);
    void Execute() override;

private:
    CObjectModel* m_low = nullptr;
    CObjectModel* m_high = nullptr;
};

// Runs the part when it is not null.
void RunPart(CObjectModel* part);
// Evaluates the part with a fresh reported flag and drops the result.
void EvaluatePart(CObjectModel* part);
