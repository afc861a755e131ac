#pragma once

#include "engines/vbscript/Ast.h"
#include "engines/vbscript/Value.h"

namespace engines::vbscript {

// The language's operators on values, with its result subtypes (Integer +
// Integer stays Integer until it overflows into Long, then Double), Null
// propagation and errors. Objects are read through their default member.

Value Arithmetic(BinOp op, const Value& a, const Value& b);
Value Concat(const Value& a, const Value& b);
// Appends the text of `tail`, neither an object nor an array, to the string
// `text`, as `&` joins them (Null adds nothing).
void AppendAsText(Value& text, const Value& tail);
Value Negate(const Value& a);
Value LogicalNot(const Value& a);
Value Logical(BinOp op, const Value& a, const Value& b);

// How a comparison treats text against numbers: a numeric literal on one side
// (Left, Right) makes numeric text on the other compare as a number; a text
// literal (TextLeft, TextRight) against a number that is not a literal makes
// the number compare as its text. Between two variables a number is less.
enum class LiteralSide : std::uint8_t { None, Left, Right, TextLeft, TextRight };

// = <> < > <= >=: Boolean, or Null when either side is Null.
Value Comparison(BinOp op, const Value& a, const Value& b, LiteralSide literal = LiteralSide::None);
// -1, 0 or 1; `textCompare` ignores case. Neither side may be Null.
int CompareValues(
    const Value& a, const Value& b, bool textCompare = false, LiteralSide literal = LiteralSide::None);
// Object identity for Is; raises "Object required" for non-objects.
bool SameObject(const Value& a, const Value& b);

Value Evaluate(BinOp op, const Value& a, const Value& b, LiteralSide literal = LiteralSide::None);

} // namespace engines::vbscript
