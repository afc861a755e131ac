/*
 * Declares operator nodes as a shallow class tree: a common base, a one-operand and a two-operand
 * class that do the evaluating, and leaf classes that mostly just fix the result type. Two macro
 * lists pair the plain operators with their result types and are expanded into leaf classes below.
 * Operators that carry an extra flag or a third operand are written out by hand. A node is built
 * with its operands already made, and evaluation then runs from the outer operator inwards.
 */
#pragma once

#include "checker/ValueNodes.h"

// The operators of both script languages. Evaluating an operator evaluates
// its operands, so that the names in them are resolved and reported, and
// yields a fresh value node of the operator's result type; nothing is
// computed. Each operand gets a fresh reported flag, and both operands of
// every two-operand operator are always evaluated, left first.

// What an operator yields.
enum class OperatorResult { Number, Boolean, String, NumberOrString };

// Lets an operator stand as a statement: Execute goes through the virtual Evaluate, so a subclass
// has to supply only that.
class COperatorOM : public CValueOM {
    OBJECT_MODEL_CLASS(COperatorOM)

public:
    COperatorOM() = default;
    explicit COperatorOM(PositionRecord position)
        : CValueOM(position)
    {
    }
    // Evaluates with a fresh reported flag and drops the result.
    void Execute() override;
};

// One operand and a result type fixed at construction. The listed unary operators, increment and
// decrement inherit its Evaluate unchanged.
class CUnaryOperatorOM : public COperatorOM {
    OBJECT_MODEL_CLASS(CUnaryOperatorOM)

public:
    CUnaryOperatorOM() = default;
    // The operand may be null; evaluation then skips it and still yields a node of the result
    // type.
    CUnaryOperatorOM(PositionRecord position, CObjectModel* operand, OperatorResult result);
    CObjectModel* Evaluate(bool& reported) override;

private:
    // Not owned: the node list deletes the nodes, so the pointer is good until FreeObjectModel.
    CObjectModel* m_operand = nullptr;
    OperatorResult m_result = OperatorResult::Number;
};

// The right operand is evaluated even where a script would skip it, as in a && b with a false, so
// a name in b is still looked up.
class CBinaryOperatorOM : public COperatorOM {
    OBJECT_MODEL_CLASS(CBinaryOperatorOM)

public:
    CBinaryOperatorOM() = default;
    // Either operand may be null and then counts as no string: for NumberOrString, a null left and
    // a right that yields a CStringOM give a CStringOM.
    CBinaryOperatorOM(
        PositionRecord position, CObjectModel* left, CObjectModel* right, OperatorResult result);
    CObjectModel* Evaluate(bool& reported) override;

private:
    CObjectModel* m_left = nullptr;
    CObjectModel* m_right = nullptr;
    // The default holds for default-constructed nodes, which have null operands and so evaluate to
    // a CNumberOM.
    OperatorResult m_result = OperatorResult::Number;
};

// Each row pairs a class name with an OperatorResult enumerator, written bare because the
// expansion puts the enum's name before it. The source file expands the list again for the class
// records, so a new row gets both its class and its record.
#define CHECKER_UNARY_OPERATORS(X)                                                                           \
    X(CNegateOM, Number)                                                                                     \
    X(CNotOM, Boolean)

// The result type is the row's, whatever the operands yield; CAddOM is the one row that looks at
// them. Two CNumberOM operands thus give a string under CConcantateStringOM, and two CStringOM
// operands give a number under CLogicalAndOM but a string under CAddOM.
#define CHECKER_BINARY_OPERATORS(X)                                                                          \
    X(CEQOM, Boolean)                                                                                        \
    X(CNEOM, Boolean)                                                                                        \
    X(CLTOM, Boolean)                                                                                        \
    X(CLEOM, Boolean)                                                                                        \
    X(CGEOM, Boolean)                                                                                        \
    X(CGTOM, Boolean)                                                                                        \
    X(CIsOM, Boolean)                                                                                        \
    X(CImpOM, Boolean)                                                                                       \
    X(CEqvOM, Boolean)                                                                                       \
    X(CLogicalAndOM, Number)                                                                                 \
    X(CLogicalOrOM, Number)                                                                                  \
    X(CBitAndOM, Number)                                                                                     \
    X(CBitOrOM, Number)                                                                                      \
    X(CBitXOrOM, Number)                                                                                     \
    X(CShiftLeftOM, Number)                                                                                  \
    X(CAddOM, NumberOrString)                                                                                \
    X(CSubtactOM, Number)                                                                                    \
    X(CMultiplyOM, Number)                                                                                   \
    X(CDivideOM, Number)                                                                                     \
    X(CModOM, Number)                                                                                        \
    X(CPowOM, Number)                                                                                        \
    X(CConcantateStringOM, String)

// Turns a row into a whole class: X(CNotOM, Boolean) becomes a CNotOM whose two-argument
// constructor passes OperatorResult::Boolean to CUnaryOperatorOM. Keep line comments out of the
// body, since the backslashes join its lines and such a comment would swallow the rest.
#define CHECKER_DECLARE_UNARY(Class, result)                                                                 \
    class Class : public CUnaryOperatorOM {                                                                  \
        OBJECT_MODEL_CLASS(Class)                                                                            \
                                                                                                             \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        Class(PositionRecord position, CObjectModel* operand)                                                \
            : CUnaryOperatorOM(position, operand, OperatorResult::result)                                    \
        {                                                                                                    \
        }                                                                                                    \
    };
// Has to follow the full definition of CUnaryOperatorOM, which the new classes derive from.
CHECKER_UNARY_OPERATORS(CHECKER_DECLARE_UNARY)
#undef CHECKER_DECLARE_UNARY

#define CHECKER_DECLARE_BINARY(Class, result)                                                                \
    class Class : public CBinaryOperatorOM {                                                                 \
        OBJECT_MODEL_CLASS(Class)                                                                            \
                                                                                                             \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        Class(PositionRecord position, CObjectModel* left, CObjectModel* right)                              \
            : CBinaryOperatorOM(position, left, right, OperatorResult::result)                               \
        {                                                                                                    \
        }                                                                                                    \
    };
CHECKER_BINARY_OPERATORS(CHECKER_DECLARE_BINARY)
#undef CHECKER_DECLARE_BINARY

// Increment and decrement change nothing; the prefix flag is kept, not read.
class CIncrementOM : public CUnaryOperatorOM {
    OBJECT_MODEL_CLASS(CIncrementOM)

public:
    CIncrementOM() = default;
    // Takes no result type: the constructor passes Number, so an operand that yields a string
    // still gives a number node.
    CIncrementOM(PositionRecord position, CObjectModel* operand, bool prefix);

private:
    bool m_prefix = false;
};

// Evaluates like CIncrementOM: the operand is visited once and a new CNumberOM comes back, with
// nothing assigned to the operand.
class CDecrementOM : public CUnaryOperatorOM {
    OBJECT_MODEL_CLASS(CDecrementOM)

public:
    CDecrementOM() = default;
    CDecrementOM(PositionRecord position, CObjectModel* operand, bool prefix);

private:
    bool m_prefix = false;
};

// The right shifts; whether the shift is unsigned is kept, not read.
class CShiftRightOM : public CBinaryOperatorOM {
    OBJECT_MODEL_CLASS(CShiftRightOM)

public:
    CShiftRightOM() = default;
    // Written by hand because the constructor that the binary macro generates has no place for the
    // flag. Both kinds of shift pass Number on and so evaluate alike.
    CShiftRightOM(PositionRecord position, CObjectModel* left, CObjectModel* right, bool unsignedShift);

private:
    bool m_unsigned = false;
};

// The conditional expression yields the when-true operand's own result,
// after all three operands were evaluated; it does not push itself.
class CConditionExpressionOM : public COperatorOM {
    OBJECT_MODEL_CLASS(CConditionExpressionOM)

public:
    CConditionExpressionOM() = default;
    // A null condition or when-false operand is skipped, but a null when-true operand makes
    // Evaluate answer null, unlike the unary and binary operators, which answer a node in every
    // case.
    CConditionExpressionOM(
        PositionRecord position, CObjectModel* condition, CObjectModel* whenTrue, CObjectModel* whenFalse);
    CObjectModel* Evaluate(bool& reported) override;

private:
    CObjectModel* m_condition = nullptr;
    // Settles the type of the whole expression: a string here and a number in m_whenFalse give a
    // string.
    CObjectModel* m_whenTrue = nullptr;
    CObjectModel* m_whenFalse = nullptr;
};
