/*
 * Evaluates the operator expressions of a script: the operands are visited left to right, and what
 * comes back is a node that stands for the kind of the result. The walk sits in three Evaluate
 * methods, which share EvaluateOperand and, but for the conditional, NewResult; the other classes
 * only choose what their constructors pass down. The class records of the listed operators are
 * expanded from the same macro lists that declare the classes, so the two stay in step.
 */
#include "checker/OperatorNodes.h"

#include "checker/EvaluationBudget.h"
#include "checker/ObjectModelContext.h"

OBJECT_MODEL_CLASS_RECORD(COperatorOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CUnaryOperatorOM, COperatorOM)
OBJECT_MODEL_CLASS_RECORD(CBinaryOperatorOM, COperatorOM)
OBJECT_MODEL_CLASS_RECORD(CIncrementOM, CUnaryOperatorOM)
OBJECT_MODEL_CLASS_RECORD(CDecrementOM, CUnaryOperatorOM)
OBJECT_MODEL_CLASS_RECORD(CShiftRightOM, CBinaryOperatorOM)
OBJECT_MODEL_CLASS_RECORD(CConditionExpressionOM, COperatorOM)
#define CHECKER_DEFINE_UNARY(Class, result) OBJECT_MODEL_CLASS_RECORD(Class, CUnaryOperatorOM)
CHECKER_UNARY_OPERATORS(CHECKER_DEFINE_UNARY)
#undef CHECKER_DEFINE_UNARY
#define CHECKER_DEFINE_BINARY(Class, result) OBJECT_MODEL_CLASS_RECORD(Class, CBinaryOperatorOM)
CHECKER_BINARY_OPERATORS(CHECKER_DEFINE_BINARY)
#undef CHECKER_DEFINE_BINARY

namespace {

bool IsString(const CObjectModel* node)
{
    return node && node->IsKindOf(CStringOM::classCStringOM);
}

// The operands count for NumberOrString alone: if either is a CStringOM the result is a CStringOM,
// and if neither is, a CNumberOM. The node list takes the new node, so callers must not delete it.
CObjectModel* NewResult(OperatorResult result, const CObjectModel* left, const CObjectModel* right)
{
    switch (result) {
    case OperatorResult::Boolean:
        return NewNode<CBooleanOM>(1);
    case OperatorResult::String:
        return NewNode<CStringOM>(1);
    case OperatorResult::NumberOrString:
        if (IsString(left) || IsString(right))
            return NewNode<CStringOM>(1);
        return NewNode<CNumberOM>();
    case OperatorResult::Number:
        break;
    }
    return NewNode<CNumberOM>();
}

// The flag is cleared even for a null operand, so after several calls the caller sees only what
// the last operand set.
CObjectModel* EvaluateOperand(CObjectModel* operand, bool& reported)
{
    reported = false;
    return operand ? operand->Evaluate(reported) : nullptr;
}

} // namespace

// The dropped result is not deleted here; it stays in the node list until FreeObjectModel.
void COperatorOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

CUnaryOperatorOM::CUnaryOperatorOM(PositionRecord position, CObjectModel* operand, OperatorResult result)
    : COperatorOM(position)
    , m_operand(operand)
    , m_result(result)
{
}

CObjectModel* CUnaryOperatorOM::Evaluate(bool& reported)
{
    const CEvaluationStep step(this);
    EvaluateOperand(m_operand, reported);
    // No operand is handed on, so NumberOrString would come out as a number here.
    return NewResult(m_result, nullptr, nullptr);
}

CBinaryOperatorOM::CBinaryOperatorOM(
    PositionRecord position, CObjectModel* left, CObjectModel* right, OperatorResult result)
    : COperatorOM(position)
    , m_left(left)
    , m_right(right)
    , m_result(result)
{
}

CObjectModel* CBinaryOperatorOM::Evaluate(bool& reported)
{
    const CEvaluationStep step(this);
    CObjectModel* left = EvaluateOperand(m_left, reported);
    CObjectModel* right = EvaluateOperand(m_right, reported);
    return NewResult(m_result, left, right);
}

CIncrementOM::CIncrementOM(PositionRecord position, CObjectModel* operand, bool prefix)
    : CUnaryOperatorOM(position, operand, OperatorResult::Number)
    , m_prefix(prefix)
{
}

CDecrementOM::CDecrementOM(PositionRecord position, CObjectModel* operand, bool prefix)
    : CUnaryOperatorOM(position, operand, OperatorResult::Number)
    , m_prefix(prefix)
{
}

CShiftRightOM::CShiftRightOM(
    PositionRecord position, CObjectModel* left, CObjectModel* right, bool unsignedShift)
    : CBinaryOperatorOM(position, left, right, OperatorResult::Number)
    , m_unsigned(unsignedShift)
{
}

CConditionExpressionOM::CConditionExpressionOM(
    PositionRecord position, CObjectModel* condition, CObjectModel* whenTrue, CObjectModel* whenFalse)
    : COperatorOM(position)
    , m_condition(condition)
    , m_whenTrue(whenTrue)
    , m_whenFalse(whenFalse)
{
}

CObjectModel* CConditionExpressionOM::Evaluate(bool& reported)
{
    EvaluateOperand(m_condition, reported);
    // This node is passed on as it is, null included, with no call of NewResult.
    CObjectModel* result = EvaluateOperand(m_whenTrue, reported);
    EvaluateOperand(m_whenFalse, reported);
    return result;
}
