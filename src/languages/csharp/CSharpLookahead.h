#pragma once

#include <string_view>

// Looks ahead in a NUL-terminated C# source for the forms of later C#
// versions that the scanner turns into what the version 1 grammar reads:
// type argument lists and tuple types that join the name before them, the
// parameter lists of lambdas, and the marks of nullable types. Each look
// reads at most `Reach` bytes, so that no text makes the scan quadratic.
// Pure functions of the text; any thread.
namespace csharplookahead {

inline constexpr int Reach = 4096;

// The first byte after blanks and comments from `at`.
const char* SkipBlanksAndComments(const char* at) noexcept;

// Whether the byte may continue a name (ASCII letters, digits, '_', and the
// units of characters beyond ASCII).
bool IsNameByte(unsigned char c) noexcept;

// The end (just after its '>') of the type argument list that opens with
// the '<' at `open`, or null when what follows is not one: it holds only
// names, '.', '::', ',', '?', '*', rank brackets, tuple parentheses and
// nested lists, and no operand can follow its '>'.
const char* TypeArgumentsEnd(const char* open) noexcept;

// The end (just after its ')') of the parenthesised list at `open` when it
// is a lambda's parameter list (a "=>" follows) or a tuple type (a comma
// at its own level, and a name or a nullable mark follows); else null.
const char* NameLikeParenthesesEnd(const char* open) noexcept;

// Whether the '?' at `question`, written right after a name, '>' or ']',
// marks a nullable type rather than starting a conditional: a '(', ')',
// ',', '>', ']' or a rank specifier follows, "this" or "operator", or a name
// and then one of ";", "=", ",", ")", "{", "(", "<", ".".
bool IsNullableMark(const char* question) noexcept;

// The end of a "where" constraint clause (and of any further ones) that
// starts at `at`: the '{', ';' or "=>" that follows at parenthesis level 0.
// Null when the text there is not "where", a name and ':'.
const char* ConstraintClausesEnd(const char* at) noexcept;

// Whether a clause that a ')' may end before follows at `at`: a "where"
// constraint clause, or the "when" filter of a catch clause.
bool ClauseFollows(const char* at) noexcept;

// The type that an initializer "= new T(" or "= new T {" at `at` (just after
// a declarator's name) creates: the bytes of T, a dotted name with its type
// arguments; empty when the text there is no such initializer.
std::string_view CreatedTypeAt(const char* at) noexcept;

} // namespace csharplookahead
