// The scanner's part for forms that C# gained after version 1. The parser
// reads the version 1 grammar, so the scanner hands it these forms in
// shapes that grammar already reads:
// - a type argument list joins the name before it (List<int> is one
//   name), as do a lambda's parenthesised parameters and a tuple type;
// - the nullable mark of a type, the '?' of "?." and "?[", and the '!'
//   that forgives a null are passed over;
// - words that only qualify what follows (partial, async, await, volatile,
//   required, "yield" before return or break, "global::") are passed over,
//   and so are "where" constraint clauses; "record" reads as "class";
// - "ref" (with "readonly") before a return type, a local or a struct is
//   passed over;
// - interpolated and raw string literals are one string token each.

#include "languages/csharp/CSharpLookahead.h"
#include "languages/csharp/CSharpScanner.h"
#include "languages/csharp/CSharpTokens.h"

#include <QtGlobal>
#include <cstring>
#include <string_view>

using namespace csharplookahead;

namespace {

// Interpolated strings nest through their holes, and each level is read by
// a call of its own: deeper than this, a nested string is read as a plain
// one, so that a hostile text cannot exhaust the stack.
constexpr int MaxHoleDepth = 64;

enum class LaterWord { None, Qualifier, Yield, Record, Where, Global };

LaterWord LaterWordOf(std::string_view word) noexcept
{
    using namespace std::string_view_literals;
    switch (word.size()) {
    case 5:
        return word == "async"sv || word == "await"sv ? LaterWord::Qualifier
            : word == "yield"sv                       ? LaterWord::Yield
            : word == "where"sv                       ? LaterWord::Where
                                                      : LaterWord::None;
    case 6:
        return word == "record"sv ? LaterWord::Record
            : word == "global"sv  ? LaterWord::Global
                                  : LaterWord::None;
    case 7:
        return word == "partial"sv ? LaterWord::Qualifier : LaterWord::None;
    case 8:
        return word == "volatile"sv || word == "required"sv ? LaterWord::Qualifier : LaterWord::None;
    default:
        return LaterWord::None;
    }
}

bool StartsWord(const char* at, std::string_view word) noexcept
{
    // strncmp stops at the text's end, where a view of the word's length
    // would read past it.
    return std::strncmp(at, word.data(), word.size()) == 0
        && !IsNameByte(static_cast<unsigned char>(at[word.size()]));
}

bool StartsName(const char* at) noexcept
{
    const auto c = static_cast<unsigned char>(*at);
    return (IsNameByte(c) && !(c >= '0' && c <= '9')) || c == '@';
}

} // namespace

bool CCSharpScanner::OpensInterpolatedString(const char* afterDollar) noexcept
{
    while (*afterDollar == '$')
        ++afterDollar;
    if (*afterDollar == '@')
        ++afterDollar;
    return *afterDollar == '"';
}

void CCSharpScanner::AdvanceTo(const char* end)
{
    while (m_position < end && *m_position != '\0') {
        if (!StepOverLineBreak())
            ++m_position;
    }
}

bool CCSharpScanner::AttachedToOperand() const noexcept
{
    if (m_tokenStart == m_textStart)
        return false;
    const auto before = static_cast<unsigned char>(m_tokenStart[-1]);
    return IsNameByte(before) || before == '>' || before == ']' || before == ')';
}

int CCSharpScanner::ScanName()
{
    const std::string_view word(m_tokenStart, std::size_t(m_position - m_tokenStart));
    const char* next = SkipBlanksAndComments(m_position);
    switch (LaterWordOf(word)) {
    case LaterWord::Qualifier:
        if (StartsName(next) || *next == '(')
            return Skip;
        break;
    case LaterWord::Yield:
        if (StartsWord(next, "return") || StartsWord(next, "break"))
            return Skip;
        break;
    case LaterWord::Record:
        if (StartsWord(next, "class") || StartsWord(next, "struct"))
            return Skip;
        if (StartsName(next))
            return t_class;
        break;
    case LaterWord::Where:
        if (const char* end = ConstraintClausesEnd(m_tokenStart)) {
            AdvanceTo(end);
            return Skip;
        }
        break;
    case LaterWord::Global:
        if (next[0] == ':' && next[1] == ':') {
            AdvanceTo(next + 2);
            return Skip;
        }
        if (StartsWord(next, "using"))
            return Skip;
        break;
    case LaterWord::None:
        break;
    }
    if (*m_position == '<') {
        if (const char* end = TypeArgumentsEnd(m_position))
            AdvanceTo(end);
    }
    return t_identifier;
}

// "ref" marks a parameter or an argument after '(', ',' or an attribute;
// elsewhere it is a later form (a ref return or local, a ref struct) that
// is passed over, with a "readonly" after it, so that what it qualifies is
// read as before.
int CCSharpScanner::ScanRef()
{
    if (m_lastKind == '(' || m_lastKind == ',' || m_lastKind == ']')
        return t_ref;
    const char* next = SkipBlanksAndComments(m_position);
    if (StartsWord(next, "readonly"))
        AdvanceTo(next + std::strlen("readonly"));
    return Skip;
}

bool CCSharpScanner::OpensAttributeSection() const noexcept
{
    switch (m_lastKind) {
    case t_end_of_text: // the text's first token
    case '{':
    case '}':
    case ';':
    case '(':
    case ',':
        return true;
    case ']':
        return m_closedAttribute;
    default:
        return false;
    }
}

int CCSharpScanner::ScanCloseBracket()
{
    m_closedAttribute = !m_bracketsOpenAttributes.empty() && m_bracketsOpenAttributes.back();
    if (!m_bracketsOpenAttributes.empty())
        m_bracketsOpenAttributes.pop_back();
    return ']';
}

int CCSharpScanner::ScanOpenParenthesis()
{
    // A list after a name, "this" or "base" is a call's or a declaration's;
    // so is an operator declaration's, and one after an index. After an
    // attribute section a member's or parameter's type begins, which may be
    // a tuple type.
    const bool afterIndex = m_lastKind == ']' && !m_closedAttribute;
    const bool afterOperand = m_lastKind == t_identifier || m_lastKind == t_this || m_lastKind == t_base
        || afterIndex || m_lastKind == ')' || m_kindBeforeLast == t_operator;
    if (!afterOperand) {
        if (const char* end = NameLikeParenthesesEnd(m_position - 1)) {
            AdvanceTo(end);
            return t_identifier;
        }
    }
    m_parenthesisKeywords.push_back(m_statementKeyword);
    m_statementKeyword = 0;
    return '(';
}

int CCSharpScanner::ScanQuestion()
{
    if (Accept('?'))
        return Accept('=') ? t_op_assigncoalesce : t_op_coalesce;
    const char next = *m_position;
    // a?.b and a?[i] read as a.b and a[i].
    if (next == '.' && !(m_position[1] >= '0' && m_position[1] <= '9'))
        return Skip;
    if (AttachedToOperand() && (next == '[' || IsNullableMark(m_position - 1)))
        return Skip;
    return '?';
}

int CCSharpScanner::ScanExclamation()
{
    if (Accept('='))
        return t_op_ne;
    const char next = *m_position;
    const bool forgivesNull = next != '\0' && std::string_view(".);,[]").find(next) != std::string_view::npos;
    return AttachedToOperand() && forgivesNull ? Skip : '!';
}

int CCSharpScanner::ScanDollar()
{
    Q_ASSERT(OpensInterpolatedString(m_position));
    while (Accept('$')) { }
    if (m_position[0] == '"' && m_position[1] == '"' && m_position[2] == '"') {
        ++m_position;
        return ScanRawString();
    }
    const bool verbatim = Accept('@');
    Accept('"');
    return ScanInterpolatedString(verbatim);
}

int CCSharpScanner::ScanInterpolatedString(bool verbatim)
{
    for (;;) {
        const char c = *m_position;
        if (c == '\0')
            return t_string_literal;
        if (c == '\r' || c == '\n') {
            // Only a verbatim string goes on past its line.
            if (!verbatim)
                return t_string_literal;
            StepOverLineBreak();
            continue;
        }
        ++m_position;
        if (c == '"') {
            if (!(verbatim && Accept('"')))
                return t_string_literal;
        } else if (c == '\\' && !verbatim && *m_position != '\0' && *m_position != '\n') {
            ++m_position;
        } else if (c == '{' && !Accept('{')) {
            SkipInterpolationHole();
        }
    }
}

void CCSharpScanner::SkipInterpolationHole()
{
    int depth = 1;
    for (;;) {
        const char c = *m_position;
        if (c == '\0')
            return;
        if (StepOverLineBreak())
            continue;
        ++m_position;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return;
        } else if (c == '"') {
            if (m_position[0] == '"' && m_position[1] == '"')
                ScanRawString();
            else
                ScanString();
        } else if (c == '@' && *m_position == '"') {
            ++m_position;
            m_verbatim = true;
            ScanString();
        } else if (c == '$' && OpensInterpolatedString(m_position) && m_holeDepth < MaxHoleDepth) {
            ++m_holeDepth;
            ScanDollar();
            --m_holeDepth;
        } else if (c == '\'') {
            ScanCharacter();
        }
    }
}

int CCSharpScanner::ScanRawString()
{
    // The opening quote is taken; the literal closes with as many quotes as
    // opened it.
    std::size_t quotes = 1;
    while (Accept('"'))
        ++quotes;
    for (;;) {
        if (*m_position == '\0')
            return t_string_literal;
        if (StepOverLineBreak())
            continue;
        if (*m_position++ != '"')
            continue;
        std::size_t closing = 1;
        while (closing < quotes && Accept('"'))
            ++closing;
        if (closing == quotes)
            return t_string_literal;
    }
}
