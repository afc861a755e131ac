#include "java/parser/JavaLexer.h"

#include "java/parser/JavaKeywords.h"
#include "java/parser/JavaParserBase.h"
#include "java/parser/JavaTokens.h"
#include "platform/grammar/ParseToken.h"

#include <cstring>

namespace {

constexpr int NoToken = -1; // a handler consumed a comment or a stray byte

bool IsWhiteSpace(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsControl(unsigned char c) noexcept
{
    return (c >= 1 && c < ' ' && !IsWhiteSpace(c)) || c == 127;
}

bool IsDigit(unsigned char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(unsigned char c) noexcept
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Digits of a number's run, which may be grouped by underscores (1_000).
bool IsDigitRun(unsigned char c) noexcept
{
    return IsDigit(c) || c == '_';
}

bool IsHexDigitRun(unsigned char c) noexcept
{
    return IsHexDigit(c) || c == '_';
}

bool IsIdentifierByte(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$' || c >= 128;
}

// The first byte at or after p that is neither white space, a control
// byte nor inside a comment: what a look ahead of the scan reads next. An
// unterminated comment runs to the NUL.
const char* SkipSpaceAndComments(const char* p) noexcept
{
    for (;;) {
        while (*p != 0
            && (IsWhiteSpace(static_cast<unsigned char>(*p)) || IsControl(static_cast<unsigned char>(*p))))
            ++p;
        if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else if (p[0] == '/' && p[1] == '/') {
            while (*p != 0 && *p != '\r' && *p != '\n')
                ++p;
        } else {
            return p;
        }
    }
}

bool StartsIdentifier(char c) noexcept
{
    const auto byte = static_cast<unsigned char>(c);
    return IsIdentifierByte(byte) && !IsDigit(byte);
}

// The first byte after the identifier that starts at p.
const char* SkipIdentifier(const char* p) noexcept
{
    while (IsIdentifierByte(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

bool Is(QByteArrayView word, const char* keyword) noexcept
{
    return word == QByteArrayView(keyword);
}

// The newer contextual words are names everywhere but where a declaration
// needs them, which the bytes after them show: `record` before a name and
// its component list or type parameters, `sealed` and `permits` before a
// name (no type may be called either), `non-sealed` as one word. Reading
// them as keywords only there keeps every variable and method so named.
int ContextualKeyword(QByteArrayView word, const char* after) noexcept
{
    const char* next = SkipSpaceAndComments(after);
    if (Is(word, "record") && StartsIdentifier(*next)) {
        const char* afterName = SkipSpaceAndComments(SkipIdentifier(next));
        return *afterName == '(' || *afterName == '<' ? JavaToken::Record : 0;
    }
    if ((Is(word, "sealed") || Is(word, "permits")) && StartsIdentifier(*next))
        return Is(word, "sealed") ? JavaToken::Sealed : JavaToken::Permits;
    return 0;
}

// Whether only white space stands between a '<' and a '>'.
bool IsDiamondClose(const char* afterOpen) noexcept
{
    while (IsWhiteSpace(static_cast<unsigned char>(*afterOpen)))
        ++afterOpen;
    return *afterOpen == '>';
}

// One scan's reading position; each CR LF pair, lone CR and lone LF is one line.
class Scanner {
public:
    explicit Scanner(CJavaLexState& state)
        : s(state)
    {
    }

    unsigned char Peek(int ahead = 0) const noexcept
    {
        // Looking ahead stops at the NUL: no byte after it is read.
        for (int i = 0; i < ahead; ++i) {
            if (s.position[i] == 0)
                return 0;
        }
        return static_cast<unsigned char>(s.position[ahead]);
    }
    bool Accept(char c) noexcept
    {
        if (Peek() != static_cast<unsigned char>(c) || c == 0)
            return false;
        ++s.position;
        return true;
    }
    // Consumes the byte at the position; a line break moves the line.
    void Consume() noexcept
    {
        const char c = *s.position++;
        if (c == '\r') {
            if (*s.position == '\n')
                ++s.position;
            NewLine();
        } else if (c == '\n') {
            NewLine();
        }
    }
    void SkipWhiteSpace() noexcept
    {
        while (IsWhiteSpace(Peek()))
            Consume();
    }
    void SkipRun(bool (*inRun)(unsigned char) noexcept) noexcept
    {
        while (Peek() != 0 && inRun(Peek()))
            ++s.position;
    }
    void SkipToLineEnd() noexcept
    {
        while (Peek() != 0 && Peek() != '\r' && Peek() != '\n')
            ++s.position;
    }

    int Token(unsigned char first);

private:
    void NewLine() noexcept
    {
        ++s.line;
        s.lineStart = s.position;
    }
    int Word();
    int ContextualWord(QByteArrayView word);
    int Number(unsigned char first);
    int Decimal(bool integerDigits);
    bool HexadecimalFraction();
    void Exponent() noexcept;
    int Dot();
    int StringLiteral();
    int TextBlock();
    int CharacterLiteral();
    int Slash();
    int Less();
    int Greater();
    int Backslash();
    int WithEqual(unsigned char c, int withEqualCode);
    int DoubledOrEqual(unsigned char c, int doubledCode, int withEqualCode);

    CJavaLexState& s;
};

int Scanner::Token(unsigned char first)
{
    if (IsIdentifierByte(first) && !IsDigit(first))
        return Word();
    if (IsDigit(first))
        return Number(first);
    switch (first) {
    case '.':
        return Dot();
    case '"':
        return StringLiteral();
    case '\'':
        return CharacterLiteral();
    case '/':
        return Slash();
    case '#':
        SkipToLineEnd();
        return NoToken;
    case '<':
        return Less();
    case '>':
        return Greater();
    case '=':
        return WithEqual(first, JavaToken::EqualEqual);
    case '!':
        return WithEqual(first, JavaToken::NotEqual);
    case '*':
        return WithEqual(first, JavaToken::StarAssign);
    case '%':
        return WithEqual(first, JavaToken::PercentAssign);
    case '^':
        return WithEqual(first, JavaToken::XorAssign);
    case '&':
        return DoubledOrEqual(first, JavaToken::AndAnd, JavaToken::AndAssign);
    case '|':
        return DoubledOrEqual(first, JavaToken::OrOr, JavaToken::OrAssign);
    case '+':
        return DoubledOrEqual(first, JavaToken::PlusPlus, JavaToken::PlusAssign);
    case '-':
        return DoubledOrEqual(first, JavaToken::MinusMinus, JavaToken::MinusAssign);
    case ':':
        return Accept(':') ? JavaToken::ColonColon : ':';
    case '\\':
        return Backslash();
    default:
        return first; // ( ) , ; ? @ [ ] { } ~ and the backquote
    }
}

int Scanner::Word()
{
    SkipRun(IsIdentifierByte);
    const QByteArrayView word(s.tokenStart, s.position - s.tokenStart);
    const int keyword = LookupJavaKeyword(word);
    if (keyword == 0)
        return ContextualWord(word);
    // A method named assert on a qualifier (a.assert(b)) stays a name.
    if (keyword == JavaToken::Assert && s.tokenStart > s.textStart && s.tokenStart[-1] == '.')
        return JavaToken::Identifier;
    return keyword;
}

int Scanner::ContextualWord(QByteArrayView word)
{
    if (Is(word, "non") && std::strncmp(s.position, "-sealed", 7) == 0
        && !IsIdentifierByte(static_cast<unsigned char>(s.position[7]))) {
        s.position += 7;
        return JavaToken::Sealed;
    }
    const int keyword = ContextualKeyword(word, s.position);
    return keyword ? keyword : JavaToken::Identifier;
}

// Octal, hexadecimal and binary numbers are 326; a hexadecimal one with a
// binary exponent (0x1.0p-3) is a floating-point number, 327.
int Scanner::Number(unsigned char first)
{
    int code = JavaToken::IntegerLiteral;
    if (first == '0' && IsDigit(Peek())) {
        SkipRun(IsDigitRun);
    } else if (first == '0' && (Peek() == 'x' || Peek() == 'X')) {
        ++s.position;
        SkipRun(IsHexDigitRun);
        if (HexadecimalFraction())
            code = JavaToken::NumberLiteral;
    } else if (first == '0' && (Peek() == 'b' || Peek() == 'B') && IsDigit(Peek(1))) {
        ++s.position;
        SkipRun(IsDigitRun);
    } else {
        return Decimal(true);
    }
    if (std::strchr("dDfFlL", Peek()) && Peek() != 0)
        ++s.position;
    return code;
}

// After a hexadecimal number's digits: a fraction and the binary exponent
// that must follow it, or nothing when there is no exponent.
bool Scanner::HexadecimalFraction()
{
    const char* p = s.position;
    if (*p == '.') {
        ++p;
        while (IsHexDigitRun(static_cast<unsigned char>(*p)))
            ++p;
    }
    if (*p != 'p' && *p != 'P')
        return false;
    s.position = p;
    Exponent();
    return true;
}

void Scanner::Exponent() noexcept
{
    ++s.position;
    if (Peek() == '+' || Peek() == '-')
        ++s.position;
    SkipRun(IsDigitRun);
}

// A decimal number whose first digit (or dot) is consumed.
int Scanner::Decimal(bool integerDigits)
{
    const char* runStart = s.position;
    if (integerDigits)
        SkipRun(IsDigitRun);
    bool anyDigits = integerDigits || s.position > runStart;
    if (integerDigits && Accept('.')) {
        const char* fraction = s.position;
        SkipRun(IsDigitRun);
        anyDigits = anyDigits || s.position > fraction;
    } else if (!integerDigits) {
        SkipRun(IsDigitRun); // the digits after the leading dot
        anyDigits = true;
    }
    if (anyDigits && (Peek() == 'e' || Peek() == 'E'))
        Exponent();
    if (std::strchr("dDfFlL", Peek()) && Peek() != 0)
        ++s.position;
    return JavaToken::NumberLiteral;
}

int Scanner::Dot()
{
    if (IsDigit(Peek()))
        return Decimal(false);
    if (Peek() == '.' && Peek(1) == '.') {
        s.position += 2;
        return JavaToken::Ellipsis;
    }
    return '.';
}

int Scanner::StringLiteral()
{
    if (Peek() == '"' && Peek(1) == '"') {
        s.position += 2;
        return TextBlock();
    }
    for (;;) {
        const unsigned char c = Peek();
        if (c == 0)
            break;
        if (c == '\\' && (Peek(1) == '"' || Peek(1) == '\\')) {
            s.position += 2;
            continue;
        }
        Consume();
        if (c == '"' || (c < ' ' && c != '\b' && c != '\t' && c != '\f'))
            break;
    }
    return JavaToken::StringLiteral;
}

// A text block, its opening quotes consumed: one literal up to the closing
// three quotes, over as many lines as it takes, so that its lines are never
// read as code.
int Scanner::TextBlock()
{
    while (Peek() != 0) {
        if (Peek() == '\\' && Peek(1) != 0) {
            ++s.position;
            Consume();
        } else if (Peek() == '"' && Peek(1) == '"' && Peek(2) == '"') {
            s.position += 3;
            break;
        } else {
            Consume();
        }
    }
    return JavaToken::StringLiteral;
}

int Scanner::CharacterLiteral()
{
    for (;;) {
        const unsigned char c = Peek();
        if (c == 0)
            break;
        if (c == '\\' && (Peek(1) == '\'' || Peek(1) == '\\')) {
            s.position += 2;
            continue;
        }
        Consume();
        if (c == '\'')
            break;
    }
    return JavaToken::CharacterLiteral;
}

int Scanner::Slash()
{
    if (Accept('*')) {
        while (Peek() != 0) {
            if (Peek() == '*' && Peek(1) == '/') {
                s.position += 2;
                break;
            }
            Consume();
        }
        return NoToken;
    }
    if (Accept('/')) {
        SkipToLineEnd();
        return NoToken;
    }
    return Accept('=') ? JavaToken::SlashAssign : '/';
}

int Scanner::Less()
{
    if (Accept('='))
        return JavaToken::LessEqual;
    if (Peek() == '<' && Peek(1) == '=') {
        s.position += 2;
        return JavaToken::ShiftLeftAssign;
    }
    if (Accept('<'))
        return JavaToken::ShiftLeft;
    // The diamond of `new ArrayList<>()` adds nothing the declarations need,
    // and `<>` means nothing else: reading it as the raw type keeps the
    // declaration around it.
    if (IsDiamondClose(s.position)) {
        SkipWhiteSpace();
        ++s.position;
        return NoToken;
    }
    if (IsTypeArgumentList(s.position)) {
        ++s.openTypeArguments;
        return JavaToken::TypeArgsOpen;
    }
    return '<';
}

int Scanner::Greater()
{
    // Inside a type-argument list every '>' closes one, so List<List<T>>
    // closes twice rather than shifting.
    if (s.openTypeArguments > 0) {
        --s.openTypeArguments;
        return JavaToken::TypeArgsClose;
    }
    if (Accept('='))
        return JavaToken::GreaterEqual;
    if (Peek() == '>' && Peek(1) == '=') {
        s.position += 2;
        return JavaToken::ShiftRightAssign;
    }
    if (Peek() == '>' && Peek(1) == '>' && Peek(2) == '=') {
        s.position += 3;
        return JavaToken::UnsignedShiftRightAssign;
    }
    if (Peek() == '>' && Peek(1) == '>') {
        s.position += 2;
        return JavaToken::UnsignedShiftRight;
    }
    return Accept('>') ? JavaToken::ShiftRight : '>';
}

int Scanner::Backslash()
{
    const unsigned char c = Peek();
    if (c != 0 && std::strchr("btnfr\"'\\", c)) {
        ++s.position;
        return JavaToken::IntegerLiteral;
    }
    if (c == 'u') {
        ++s.position;
        SkipRun(IsHexDigit);
        return JavaToken::IntegerLiteral;
    }
    return '\\';
}

int Scanner::WithEqual(unsigned char c, int withEqualCode)
{
    return Accept('=') ? withEqualCode : c;
}

int Scanner::DoubledOrEqual(unsigned char c, int doubledCode, int withEqualCode)
{
    if (Accept(char(c)))
        return doubledCode;
    return WithEqual(c, withEqualCode);
}

} // namespace

CJavaLexState::CJavaLexState(const char* text, CJavaParserBase* listener, CParseToken* token) noexcept
    : listener(listener)
    , textStart(text)
    , position(text)
    , tokenStart(text)
    , line(1)
    , lineStart(text)
    , token(token)
{
}

int JavaNextToken(CJavaLexState* state)
{
    if (state->listener
        && !state->listener->OnTokenPosition(state->line, int(state->position - state->lineStart)))
        return -1;
    CParseToken& slot = *state->token;
    slot.rawText = nullptr;
    slot.rawLength = 0;
    slot.modifiers = 0;
    slot.ClearText();

    Scanner scanner(*state);
    int code = NoToken;
    int line = state->line;
    const char* lineStart = state->lineStart;
    while (code == NoToken) {
        scanner.SkipWhiteSpace();
        state->tokenStart = state->position;
        line = state->line;
        lineStart = state->lineStart;
        const unsigned char first = scanner.Peek();
        // A control byte ends the input where it stands: later calls end there too.
        if (first == 0 || IsControl(first)) {
            code = JavaToken::EndOfInput;
            break;
        }
        ++state->position;
        code = scanner.Token(first);
    }

    // A token that runs over a line break (a literal) keeps the line and
    // column of its first byte.
    slot.rawText = state->tokenStart;
    slot.rawLength = int(state->position - state->tokenStart);
    slot.textLength = 0;
    slot.line = line;
    slot.column = int(state->tokenStart - lineStart);
    if (code != JavaToken::EndOfInput)
        return code;
    return state->listener ? state->listener->GetEndOfInputToken() : JavaToken::EndOfInput;
}

bool IsTypeArgumentList(const char* afterOpen) noexcept
{
    const char* p = afterOpen;
    int depth = 1;
    bool bound = false;
    for (;;) {
        p = SkipSpaceAndComments(p);
        const char c = *p;
        if (c == 0)
            return false;
        if (std::strchr("()|+=-!~^*\"';", c))
            return false;
        if (c == '&') {
            if (!bound || p[1] == '&')
                return false;
        } else if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (--depth == 0)
                return true;
        } else if (std::strncmp(p, "extends", 7) == 0 && IsWhiteSpace(static_cast<unsigned char>(p[7]))) {
            bound = true;
            p += 7;
            continue;
        }
        ++p;
    }
}

bool IsLambdaParameterList(const char* afterOpen) noexcept
{
    // A parameter list is short and holds parentheses only in annotations:
    // a deeper or longer text is no lambda's, which bounds each look.
    constexpr std::ptrdiff_t LongestList = 1000;
    constexpr int DeepestNesting = 3;
    const char* p = afterOpen;
    int depth = 1;
    for (;;) {
        p = SkipSpaceAndComments(p);
        const char c = *p;
        if (c == 0 || p - afterOpen > LongestList)
            return false;
        if (c == '(') {
            if (++depth > DeepestNesting)
                return false;
        } else if (c == ')') {
            if (--depth == 0) {
                const char* after = SkipSpaceAndComments(p + 1);
                return after[0] == '-' && after[1] == '>';
            }
        } else if (!IsIdentifierByte(static_cast<unsigned char>(c)) && !std::strchr(",<>[].?&@", c)) {
            return false;
        }
        ++p;
    }
}

bool IsYieldStatement(const char* afterWord) noexcept
{
    const char* p = SkipSpaceAndComments(afterWord);
    const auto c = static_cast<unsigned char>(*p);
    if (c == 0)
        return false;
    if (c == '-' || c == '+')
        return p[1] != c && p[1] != '=';
    if (c == '(')
        return *SkipSpaceAndComments(p + 1) != ')';
    return IsIdentifierByte(c) || std::strchr("\"'!~", c);
}
