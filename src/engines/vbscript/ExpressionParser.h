#pragma once

#include "engines/vbscript/Ast.h"
#include "engines/vbscript/TokenStream.h"

#include <functional>
#include <optional>

namespace engines::vbscript {

// Reads expressions with the language's operator precedence, from Imp (lowest)
// through Eqv, Xor, Or, And, Not, comparisons and Is, &, + -, Mod, \, * /,
// ^, to unary minus (highest). Nesting is bounded so that hostile text cannot
// exhaust the stack. Used by Parser, which tells it the innermost With slot.
class ExpressionParser {
public:
    explicit ExpressionParser(TokenStream& tokens)
        : m_tokens(tokens)
    {
    }

    ExprPtr Parse();
    // A name or member chain as a statement starts with: stops before a '('
    // that follows a blank, so that "Foo (1), 2" passes "(1)" as an argument.
    ExprPtr ParseStatementTarget();
    // What Call names: a statement target, or a parenthesized expression
    // ("Call (f)(x)", "Call (New C).m()").
    ExprPtr ParseCallTarget();
    // "(i, j)" when an '=' follows it, as in "arr (0) = 1"; otherwise nothing
    // is read and the stream is where it was.
    std::optional<ExprList> ParseSubscriptsBeforeEquals();
    // Arguments inside parentheses (the '(' already read), allowing omitted ones.
    ExprList ParseArgumentsInParens();
    // Arguments of a call without parentheses, up to the statement end.
    ExprList ParseArgumentsToEnd();

    // The hidden slot holding the object of the innermost With, -1 outside With.
    std::function<int()> currentWithSlot;

private:
    ExprPtr ParseBinary(int level);
    ExprPtr ParseNot();
    ExprPtr ParseUnary();
    ExprPtr ParsePower();
    ExprPtr ParsePrimary();
    ExprPtr ParsePostfix(ExprPtr target, bool statementStart);
    ExprPtr ParseName();
    void Deepen();
    ExprPtr ParseWithMember(const Token& dot);

    struct DepthGuard;
    TokenStream& m_tokens;
    int m_depth = 0;
};

} // namespace engines::vbscript
