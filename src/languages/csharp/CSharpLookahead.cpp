/*
 * Decides what an ambiguous piece of C# source is by reading ahead from it: whether "<" opens type
 * arguments, "(" opens a tuple type or lambda head, or "?" marks a nullable type, and where
 * constraint clauses end. The functions judge by nearby characters instead of parsing, change
 * nothing and keep no state. The text must end with a zero byte, which stops the inner walks;
 * Reach bounds the three longer ones.
 */
#include "languages/csharp/CSharpLookahead.h"

#include <cstring>

namespace csharplookahead {

namespace {

bool IsBlank(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The byte after the name that starts at `at` (which must be a name byte).
const char* NameEnd(const char* at) noexcept
{
    while (IsNameByte(static_cast<unsigned char>(*at)))
        ++at;
    return at;
}

// Bytes that may stand inside a type argument list besides names, blanks,
// comments and the list's own brackets.
bool IsTypeArgumentByte(char c) noexcept
{
    return c != '\0' && std::strchr(".,?*[]", c) != nullptr;
}

} // namespace

bool IsNameByte(unsigned char c) noexcept
{
    // Bytes from 0x80 up are parts of non-ASCII UTF-8 characters and count undecoded. Digits count
    // too, so this test alone does not tell a name from a number.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c >= 0x80;
}

const char* SkipBlanksAndComments(const char* at) noexcept
{
    for (;;) {
        while (IsBlank(static_cast<unsigned char>(*at)))
            ++at;
        if (at[0] == '/' && at[1] == '/') {
            while (*at != '\0' && *at != '\n')
                ++at;
        } else if (at[0] == '/' && at[1] == '*') {
            at += 2;
            while (*at != '\0' && !(at[0] == '*' && at[1] == '/'))
                ++at;
            if (*at != '\0')
                at += 2;
        } else {
            return at;
        }
    }
}

const char* TypeArgumentsEnd(const char* open) noexcept
{
    const char* const limit = open + Reach;
    const char* at = open + 1;
    int angles = 1;
    int parentheses = 0;
    // The limit is tested between items, so one long name or comment may carry the walk past it;
    // the zero byte still ends that.
    while (at < limit) {
        at = SkipBlanksAndComments(at);
        const char c = *at;
        if (IsNameByte(static_cast<unsigned char>(c))) {
            at = NameEnd(at);
        } else if (c == ':' && at[1] == ':') {
            at += 2;
        } else if (c == '<') {
            ++angles;
            ++at;
        } else if (c == '(') {
            ++parentheses;
            ++at;
        } else if (c == ')' && parentheses > 0) {
            --parentheses;
            ++at;
        } else if (c == '>' && parentheses == 0) {
            ++at;
            // In "<K, List<V>>(" the count goes 1, 2, 1, 0 and the result points at the "(".
            // Closers are taken byte by byte, so ">>" ends two lists.
            if (--angles > 0)
                continue;
            // An operand after the '>' makes it a comparison.
            const char next = *SkipBlanksAndComments(at);
            const bool operandFollows = (next == '=' && at[0] != '=') || (next >= '0' && next <= '9')
                || std::strchr("\"'+-!~@", next) != nullptr;
            // strchr matches a zero byte too, so the test for zero lets a list that ends the text
            // stand.
            return next != '\0' && operandFollows ? nullptr : at;
        } else if (IsTypeArgumentByte(c)) {
            ++at;
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

const char* NameLikeParenthesesEnd(const char* open) noexcept
{
    const char* const limit = open + Reach;
    const char* at = open + 1;
    int depth = 1;
    int angles = 0; // a comma between type arguments is not the list's own
    bool topLevelComma = false;
    while (at < limit && *at != '\0') {
        const char c = *at++;
        if (c == '<') {
            ++angles;
        } else if (c == '>' && angles > 0) {
            --angles;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth > 0)
                continue;
            // "(int a, string b) Get" is accepted for its own comma and the name after it. "(a,
            // b);" is not, nor is "(Map<int, string> m) x", whose comma lies between angles. "(x)
            // =>" needs no comma.
            const char* next = SkipBlanksAndComments(at);
            if (next[0] == '=' && next[1] == '>')
                return at;
            const bool nameFollows = IsNameByte(static_cast<unsigned char>(*next)) || *next == '@';
            return topLevelComma && (nameFollows || *next == '?') ? at : nullptr;
        } else if (c == ',' && depth == 1 && angles == 0) {
            topLevelComma = true;
        } else if (std::strchr(";{}\"'", c) != nullptr) {
            return nullptr;
        }
    }
    return nullptr;
}

bool IsNullableMark(const char* question) noexcept
{
    const char* next = SkipBlanksAndComments(question + 1);
    if (*next == ')' || *next == ',' || *next == '>' || *next == ']')
        return true;
    if (*next == '[') {
        // "int?[]" and "int?[,]" pass, while "a?[0]" fails at the digit and stays an element
        // access.
        ++next;
        while (IsBlank(static_cast<unsigned char>(*next)) || *next == ',')
            ++next;
        return *next == ']';
    }
    if (*next == '(')
        return true; // the operand type of a conversion operator
    if (!IsNameByte(static_cast<unsigned char>(*next)) && *next != '@')
        return false;
    const char* name = next;
    next = SkipBlanksAndComments(NameEnd(next + 1));
    const std::size_t length = std::size_t(next - name);
    // The byte after the word must end the name, so "thisItem" does not pass for "this".
    if ((length >= 4 && std::strncmp(name, "this", 4) == 0
            && !IsNameByte(static_cast<unsigned char>(name[4])))
        || (length >= 8 && std::strncmp(name, "operator", 8) == 0
            && !IsNameByte(static_cast<unsigned char>(name[8]))))
        return true; // an indexer's or operator's type
    // "int? x = 1" passes at the single "="; "a ? b : c" fails at the colon and "a ? b == c" at
    // the doubled sign.
    return (*next == '=' && next[1] != '=') || (*next != '\0' && std::strchr(";,){(<.", *next) != nullptr);
}

const char* ConstraintClausesEnd(const char* at) noexcept
{
    if (std::strncmp(at, "where", 5) != 0)
        return nullptr;
    const char* next = SkipBlanksAndComments(at + 5);
    if (!IsNameByte(static_cast<unsigned char>(*next)))
        return nullptr;
    next = SkipBlanksAndComments(NameEnd(next));
    if (*next != ':' || next[1] == ':')
        return nullptr;
    const char* const limit = at + Reach;
    int parentheses = 0;
    // In "where T : class, new() {" the result points at the brace, not past it. Further clauses
    // need no step of their own, as the walk runs over them to the same end.
    for (; next < limit && *next != '\0'; ++next) {
        const char c = *next;
        if (c == '(')
            ++parentheses;
        else if (c == ')')
            --parentheses;
        else if (parentheses == 0 && (c == '{' || c == ';' || (c == '=' && next[1] == '>')))
            return next;
    }
    return nullptr;
}

bool ClauseFollows(const char* at) noexcept
{
    if (std::strncmp(at, "when", 4) == 0 && !IsNameByte(static_cast<unsigned char>(at[4])))
        return *SkipBlanksAndComments(at + 4) == '(';
    return ConstraintClausesEnd(at) != nullptr;
}

// For "= new List<int>()" the result is "List<int>", a view into the caller's text that lasts no
// longer than that text. "== new" is no assignment, "= new()" names no type and "= new int[5]" has
// neither "(" nor "{" after the type, so these give an empty view.
std::string_view CreatedTypeAt(const char* at) noexcept
{
    at = SkipBlanksAndComments(at);
    if (*at != '=' || at[1] == '=')
        return {};
    at = SkipBlanksAndComments(at + 1);
    if (std::strncmp(at, "new", 3) != 0 || IsNameByte(static_cast<unsigned char>(at[3])))
        return {};
    const char* const type = SkipBlanksAndComments(at + 3);
    if (!IsNameByte(static_cast<unsigned char>(*type)) || (*type >= '0' && *type <= '9'))
        return {};
    const char* end = NameEnd(type);
    while (end[0] == '.' && IsNameByte(static_cast<unsigned char>(end[1])))
        end = NameEnd(end + 1);
    if (*end == '<') {
        end = TypeArgumentsEnd(end);
        if (!end)
            return {};
    }
    const char next = *SkipBlanksAndComments(end);
    if (next != '(' && next != '{')
        return {};
    return { type, std::size_t(end - type) };
}

} // namespace csharplookahead
