/*
 * Walks a script's statement tree to look at the code on its different paths, not to run it as an
 * interpreter would. Conditions choose nothing and loops do not repeat: one Execute visits both
 * branches, each case and the loop body once. Nodes pass control down through RunPart and
 * EvaluatePart, which accept a missing part. Two nodes also carry a result: CWithStmtOM lends its
 * object to name lookups while its body runs, and CReturnOM stores a value in the enclosing
 * function.
 */
#include "checker/StatementNodes.h"

#include "checker/CallNodes.h"
#include "checker/EvaluationBudget.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"

// Each record pairs a class with its base and has to agree with the class declaration: the three
// For classes stand under CIterationOM, the others directly under CObjectModel.
OBJECT_MODEL_CLASS_RECORD(CStatementListOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CIfStmtOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CIfElseStmtOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CIfElseSequenceOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CWhileStmtOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CUntilStmtOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CIterationBlockOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CIterationOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CForStmtOM, CIterationOM)
OBJECT_MODEL_CLASS_RECORD(CVBForStmtOM, CIterationOM)
OBJECT_MODEL_CLASS_RECORD(CForVarInStmtOM, CIterationOM)
OBJECT_MODEL_CLASS_RECORD(CWithStmtOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CReturnOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CBreakOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CContinueOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CVBExitDoOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CVBExitForOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CVBExitFunctionOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CVBExitSubOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CVBSelectOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CCaseSequenceOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CCaseElseOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CCaseValueListOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CCaseValueRangeOM, CObjectModel)

void RunPart(CObjectModel* part)
{
    // Optional parts are held as null, so the Execute methods need no test of their own.
    if (part)
        part->Execute();
}

void EvaluatePart(CObjectModel* part)
{
    // Evaluate needs a flag to work with; it starts false for each part and is dropped along with
    // the result, as only the visit matters here.
    bool reported = false;
    if (part)
        part->Evaluate(reported);
}

// ---- lists ----

CStatementListOM::CStatementListOM(PositionRecord position, CObjectModel* first)
    : CObjectModel(position)
{
    // A null first statement leaves the list empty, and Execute then only opens its step.
    if (first)
        m_statements.push_back(first);
}

void CStatementListOM::Execute()
{
    const CEvaluationStep step(this);
    // No statement ends this loop early by its kind: a return or break just finishes its own
    // Execute, so in "return 1; f();" the call is visited too.
    for (CObjectModel* statement : m_statements)
        RunPart(statement);
}

// ---- conditionals ----

CIfStmtOM::CIfStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* statement)
    : CObjectModel(position)
    , m_condition(condition)
    , m_statement(statement)
{
}

// The condition's value is dropped, so the statement is visited whether it would be true or false.
void CIfStmtOM::Execute()
{
    const CEvaluationStep step(this);
    EvaluatePart(m_condition);
    RunPart(m_statement);
}

CIfElseStmtOM::CIfElseStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* thenStatement,
    CObjectModel* elseStatement)
    : CObjectModel(position)
    , m_condition(condition)
    , m_then(thenStatement)
    , m_else(elseStatement)
{
}

// For "if (a) x(); else y();" the order is a, x(), y(), so the else part is visited with whatever
// state the then part left behind.
void CIfElseStmtOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_condition);
    RunPart(m_then);
    RunPart(m_else);
}

CIfElseSequenceOM::CIfElseSequenceOM(
    PositionRecord position, CObjectModel* condition, CObjectModel* statements, CObjectModel* rest)
    : CObjectModel(position)
    , m_condition(condition)
    , m_statements(statements)
    , m_rest(rest)
{
}

// When m_rest is itself a sequence, the chain is walked by recursion: three links in a row have
// three steps open at once, in the order of the chain.
void CIfElseSequenceOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_condition);
    RunPart(m_statements);
    RunPart(m_rest);
}

// ---- loops ----

CWhileStmtOM::CWhileStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* body)
    : CObjectModel(position)
    , m_condition(condition)
    , m_body(body)
{
}

// One pass whatever the condition says, so "while (true)" ends here as soon as its body has been
// visited once.
void CWhileStmtOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_condition);
    RunPart(m_body);
}

CUntilStmtOM::CUntilStmtOM(PositionRecord position, CObjectModel* condition, CObjectModel* body)
    : CObjectModel(position)
    , m_condition(condition)
    , m_body(body)
{
}

// The condition comes before the body here as well, so it is visited without the body's effects.
void CUntilStmtOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_condition);
    RunPart(m_body);
}

CIterationBlockOM::CIterationBlockOM(PositionRecord position, CObjectModel* body)
    : CObjectModel(position)
    , m_body(body)
{
}

void CIterationBlockOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_body);
}

// Leaves the body alone: the For classes override this and place RunBody among their own parts,
// each opening its own step instead of calling this one.
void CIterationOM::Execute()
{
    const CEvaluationStep step(this);
}

void CIterationOM::RunBody()
{
    RunPart(m_body);
}

// Takes no body, unlike the other two For constructors, so the base class is built from the
// position alone; RunBody accepts a body that is still null.
CForStmtOM::CForStmtOM(
    PositionRecord position, CObjectModel* initialiser, CObjectModel* condition, CObjectModel* update)
    : CIterationOM(position)
    , m_initialiser(initialiser)
    , m_update(update)
    , m_condition(condition)
{
}

// The update is visited ahead of the body and the condition last. Moving a part changes which
// state the later ones see, even though each runs just once.
void CForStmtOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_initialiser);
    RunPart(m_update);
    RunBody();
    RunPart(m_condition);
}

CVBForStmtOM::CVBForStmtOM(PositionRecord position, CObjectModel* variable, CObjectModel* start,
    CObjectModel* end, CObjectModel* step, CObjectModel* body)
    : CIterationOM(position, body)
    , m_variable(variable)
    , m_start(start)
    , m_end(end)
    , m_step(step)
{
}

// Nothing is counted from start to end, so a null m_step is simply passed over and no default step
// is needed.
void CVBForStmtOM::Execute()
{
    const CEvaluationStep step(this);
    EvaluatePart(m_variable);
    RunPart(m_start);
    RunPart(m_step);
    RunBody();
    RunPart(m_end);
}

// The name arrives as a view, which does not own its characters; toString makes a copy, so the
// node does not depend on the script text staying alive.
CForVarInStmtOM::CForVarInStmtOM(
    QStringView variableName, CObjectModel* collection, CObjectModel* body, PositionRecord position)
    : CIterationOM(position, body)
    , m_collection(collection)
    , m_variableName(variableName.toString())
{
}

// The body is visited once, without regard to how many items the collection holds.
void CForVarInStmtOM::Execute()
{
    const CEvaluationStep step(this);
    RunBody();
}

// ---- with ----

CWithStmtOM::CWithStmtOM(PositionRecord position, CObjectModel* object, CObjectModel* body)
    : CObjectModel(position)
    , m_object(object)
    , m_body(body)
{
}

void CWithStmtOM::Execute()
{
    const CEvaluationStep step(this);
    bool reported = false;
    m_currentObject = m_object ? m_object->Evaluate(reported) : nullptr;
    // Holds a reference to m_currentObject and nulls it on every way out, an exception included,
    // so that later lookups through this node cannot reach the object of a finished body.
    struct ClearOnExit {
        CObjectModel*& object;
        ~ClearOnExit() { object = nullptr; }
    } clear { m_currentObject };
    RunPart(m_body);
}

CObjectModel* CWithStmtOM::FindMember(QStringView name, NameCompare compare)
{
    // Answers only while the body runs and the object evaluated to something; otherwise null says
    // that this node does not know the name.
    return m_currentObject ? m_currentObject->FindMember(name, compare) : nullptr;
}

CObjectModel* CWithStmtOM::FindMethod(QStringView name, NameCompare compare)
{
    return m_currentObject ? m_currentObject->FindMethod(name, compare) : nullptr;
}

// ---- return and jumps ----

CReturnOM::CReturnOM(PositionRecord position, CObjectModel* value)
    : CObjectModel(position)
    , m_value(value)
{
}

void CReturnOM::Execute()
{
    const CEvaluationStep step(this);
    CScriptMethodOM* function = FindContextOf<CScriptMethodOM>();
    // A return without a value, or outside a function, changes nothing; the value expression is
    // then not evaluated either.
    if (!m_value || !function)
        return;
    bool reported = false;
    CObjectModel* value = m_value->Evaluate(reported);
    CObjectModel* result = nullptr;
    {
        // The lookup has to yield the variable node itself, because SetValue is called on it
        // below. The inner block ends the guard right after the lookup, and the value was
        // evaluated before it began.
        const CKeepVariableNodes keep;
        result = function->FindMember(u"functionResult", NameCompare::CaseSensitive);
    }
    // The kind check is what makes the static_cast valid. The value is not checked, so SetValue
    // may be handed null when the expression evaluates to nothing.
    if (result && result->IsKindOf(CVariableOM::classCVariableOM))
        static_cast<CVariableOM*>(result)->SetValue(value);
}

// Only opens its step; the enclosing list goes on with the statements after the break.
void CBreakOM::Execute()
{
    const CEvaluationStep step(this);
}

void CContinueOM::Execute()
{
    const CEvaluationStep step(this);
}

// ---- Select Case ----

CVBSelectOM::CVBSelectOM(PositionRecord position, CObjectModel* selector, CObjectModel* cases)
    : CObjectModel(position)
    , m_selector(selector)
    , m_cases(cases)
{
}

// The selector is not compared with the case values, so all cases in m_cases are visited.
void CVBSelectOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_selector);
    RunPart(m_cases);
}

CCaseSequenceOM::CCaseSequenceOM(
    PositionRecord position, CObjectModel* values, CObjectModel* statements, CObjectModel* rest)
    : CObjectModel(position)
    , m_values(values)
    , m_statements(statements)
    , m_rest(rest)
{
}

// The values are visited before the statements they guard, then m_rest carries on with the next
// link, recursively as in CIfElseSequenceOM.
void CCaseSequenceOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_values);
    RunPart(m_statements);
    RunPart(m_rest);
}

CCaseElseOM::CCaseElseOM(PositionRecord position, CObjectModel* statements, CObjectModel* rest)
    : CObjectModel(position)
    , m_statements(statements)
    , m_rest(rest)
{
}

// Has a rest of its own, so whatever is linked after the else case is still visited.
void CCaseElseOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_statements);
    RunPart(m_rest);
}

CCaseValueListOM::CCaseValueListOM(PositionRecord position, CObjectModel* first)
    : CObjectModel(position)
{
    // Stored even when null, unlike in CStatementListOM; RunPart skips it later.
    m_values.push_back(first);
}

void CCaseValueListOM::Execute()
{
    const CEvaluationStep step(this);
    for (CObjectModel* value : m_values)
        RunPart(value);
}

CCaseValueRangeOM::CCaseValueRangeOM(PositionRecord position, CObjectModel* low, CObjectModel* high)
    : CObjectModel(position)
    , m_low(low)
    , m_high(high)
{
}

// Visits the two bounds only: for "1 To 5" that is 1 and 5, with no values between and no test of
// their order.
void CCaseValueRangeOM::Execute()
{
    const CEvaluationStep step(this);
    RunPart(m_low);
    RunPart(m_high);
}
