// The Java tokenizer: token codes, their positions and lines, literals and
// comments that run to the end of the text, and the type-argument look-ahead.

#include "java/parser/JavaLexer.h"

#include "java/parser/JavaKeywords.h"
#include "java/parser/JavaTokens.h"
#include "platform/grammar/ParseToken.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One token as the lexer reported it: its exact source bytes, the line where it starts, counted
// from 1, and the byte column, counted from 0.
struct ScannedToken {
    int code;
    std::string source;
    int line;
    int column;
};

// Runs the lexer over the whole text. Each call describes its token in the one slot, which the
// next call reuses, so the source is copied out at once. A code of zero or less ends the loop, and
// the guard turns a lexer that makes no progress into a failed comparison instead of a hang.
std::vector<ScannedToken> Scan(const QByteArray& text)
{
    CParseToken slot;
    // The state reads the text's own bytes, so the array must outlive it.
    CJavaLexState state(text.constData(), nullptr, &slot);
    std::vector<ScannedToken> tokens;
    for (int guard = 0; guard < 100000; ++guard) {
        const int code = JavaNextToken(&state);
        if (code <= 0)
            break;
        tokens.push_back(
            { code, std::string(slot.rawText, std::size_t(slot.rawLength)), slot.line, slot.column });
    }
    return tokens;
}

// Keeps the codes alone, for tests where position and spelling do not matter.
std::vector<int> Codes(const QByteArray& text)
{
    std::vector<int> codes;
    for (const ScannedToken& token : Scan(text))
        codes.push_back(token.code);
    return codes;
}

// Keeps the source texts alone, which show where each token begins and ends.
std::vector<std::string> Sources(const QByteArray& text)
{
    std::vector<std::string> sources;
    for (const ScannedToken& token : Scan(text))
        sources.push_back(token.source);
    return sources;
}

using namespace JavaToken;

// A one-character token has that character as its code; the others use a named constant or a
// keyword's number.
struct CodesCase {
    const char* text;
    std::vector<int> codes;
};

TEST(JavaNextToken, GivesTheCodesOfOperatorsLiteralsAndKeywords)
{
    // Hexadecimal and leading-zero numbers are IntegerLiteral, plain decimals and a single 0 are
    // NumberLiteral, so "01.5" splits into "01" and ".5". A keyword after a dot is an identifier,
    // as in "a.assert(b)". An angle bracket opens type arguments only if the look-ahead finds its
    // partner: "x<y; z>w" keeps both as operators. An empty pair of brackets yields no token, even
    // with a break inside, and the byte 0x1A ends the text.
    const CodesCase cases[] = {
        { "0x1F", { IntegerLiteral } },
        { "0x1fL 017 0 0L 12 3.5e+2f",
            { IntegerLiteral, IntegerLiteral, NumberLiteral, NumberLiteral, NumberLiteral, NumberLiteral } },
        { "01.5", { IntegerLiteral, NumberLiteral } },
        { "1e 1.f .5 .", { NumberLiteral, NumberLiteral, NumberLiteral, '.' } },
        { "a...b", { Identifier, Ellipsis, Identifier } },
        { "a..b", { Identifier, '.', '.', Identifier } },
        { "++ -- << >> >>> >= <= == != && || *= /= %= += -= <<= >>= >>>= &= ^= |=",
            { PlusPlus, MinusMinus, ShiftLeft, ShiftRight, UnsignedShiftRight, GreaterEqual, LessEqual,
                EqualEqual, NotEqual, AndAnd, OrOr, StarAssign, SlashAssign, PercentAssign, PlusAssign,
                MinusAssign, ShiftLeftAssign, ShiftRightAssign, UnsignedShiftRightAssign, AndAssign,
                XorAssign, OrAssign } },
        { "! % & ( ) * + , - / : ; = ? @ [ ] ^ { } ~ | `",
            { '!', '%', '&', '(', ')', '*', '+', ',', '-', '/', ':', ';', '=', '?', '@', '[', ']', '^', '{',
                '}', '~', '|', '`' } },
        { "\\n \\u00e9 \\x", { IntegerLiteral, IntegerLiteral, '\\', Identifier } },
        { "abstract while goto threadsafe", { 257, 302, 277, 296 } },
        { "true false null void super this strictfp",
            { BooleanLiteral, BooleanLiteral, Null, Void, Super, This, Strictfp } },
        { "a.assert(b)", { Identifier, '.', Identifier, '(', Identifier, ')' } },
        { "assert(b);", { Assert, '(', Identifier, ')', ';' } },
        { "x<y; z>w", { Identifier, '<', Identifier, ';', Identifier, '>', Identifier } },
        { "List<List<String>> a",
            { Identifier, TypeArgsOpen, Identifier, TypeArgsOpen, Identifier, TypeArgsClose, TypeArgsClose,
                Identifier } },
        { "a # comment line\n b", { Identifier, Identifier } },
        { "a /* x\n y */ b // c\n d", { Identifier, Identifier, Identifier } },
        { "a\x1a b", { Identifier } },
        { "a\f\tb", { Identifier, Identifier } },
        { "caf\xc3\xa9 \xe5\x90\x8d", { Identifier, Identifier } },
        { "new A<>(); new B< >()", { 286, Identifier, '(', ')', ';', 286, Identifier, '(', ')' } },
        { "a <> b <\n > c", { Identifier, Identifier, Identifier } },
        { "s = \"\"\"\n x; \"y\" \\\"\"\" }\n \"\"\"; t",
            { Identifier, '=', StringLiteral, ';', Identifier } },
        { "\"\" + \"\"", { StringLiteral, '+', StringLiteral } },
    };
    for (const CodesCase& c : cases)
        EXPECT_EQ(Codes(c.text), c.codes) << c.text;
}

// Each number is one token: grouped by underscores, binary, or hexadecimal
// with a fraction and a binary exponent; a hexadecimal number without an
// exponent ends before a dot.
TEST(JavaNextToken, ReadsEachNumberOfTheNewerFormsAsOneToken)
{
    // Joined with spaces and scanned back, the list must come out unchanged; a number cut in two
    // would add an element.
    const std::vector<std::string> numbers { "1_000_000L", "0x7fff_ffffL", "0b1010", "0B1_0L", "0x1.0p-126f",
        "0x1P3", "0x.8p1d", "1_0.5_0e1_0d", "0_7" };
    QByteArray text;
    for (const std::string& number : numbers)
        text += QByteArray::fromStdString(number) + ' ';
    EXPECT_EQ(Sources(text), numbers);
    // "0x1.a" has no exponent, so it falls apart into "0x1", a dot and the identifier "a", whereas
    // "0x1p1" is a single NumberLiteral.
    EXPECT_EQ(Codes("0b1 0x1p1 0x1.a"),
        (std::vector<int> { IntegerLiteral, NumberLiteral, IntegerLiteral, '.', Identifier }));
}

// An open literal still becomes a token that reaches the end of the text, whereas an open comment
// yields none. An escaped quote does not close its literal, and two quotes do not close a text
// block.
TEST(JavaNextToken, LiteralsAndCommentsThatAreNotClosedEndAtTheEndOfTheText)
{
    EXPECT_EQ(Sources("a \"open"), (std::vector<std::string> { "a", "\"open" }));
    EXPECT_EQ(Sources("'open\nstill"), (std::vector<std::string> { "'open\nstill" }));
    EXPECT_EQ(Sources("a /* never closed"), (std::vector<std::string> { "a" }));
    EXPECT_EQ(Sources("\"a\\\"b\" c"), (std::vector<std::string> { "\"a\\\"b\"", "c" }));
    EXPECT_EQ(Sources("'\\'' c"), (std::vector<std::string> { "'\\''", "c" }));
    EXPECT_EQ(Sources("\\"), (std::vector<std::string> { "\\" }));
    EXPECT_EQ(Sources("\\u"), (std::vector<std::string> { "\\u" }));
    EXPECT_EQ(Sources("\"\"\"\nopen \"\" still"), (std::vector<std::string> { "\"\"\"\nopen \"\" still" }));
}

TEST(JavaNextToken, CountsLinesThroughEveryKindOfBreak)
{
    const std::vector<ScannedToken> tokens
        = Scan("a\r\nb\rc\nd\n#x\ne /*\n\n*/ f \"s\ng 'q\r\n' h \"\"\"\r\n\r\"\"\" i");
    std::vector<std::pair<std::string, int>> lines;
    for (const ScannedToken& token : tokens)
        lines.emplace_back(token.source, token.line);
    const std::vector<std::pair<std::string, int>> expected { { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 },
        { "e", 6 }, { "f", 8 }, { "\"s\n", 8 }, { "g", 9 }, { "'q\r\n'", 9 }, { "h", 10 },
        { "\"\"\"\r\n\r\"\"\"", 10 }, { "i", 12 } };
    EXPECT_EQ(lines, expected);
}

TEST(JavaNextToken, GivesColumnsInBytesFromTheLineStart)
{
    // A tab counts as one column, and the accented letter as its two bytes: on the second line the
    // name fills columns 1 to 5, a space takes 6, and the equals sign is at 7.
    const std::vector<ScannedToken> tokens = Scan("  int x;\n\tcaf\xc3\xa9 = 1;");
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[0].column, 2);
    EXPECT_EQ(tokens[1].column, 6);
    EXPECT_EQ(tokens[3].column, 1);
    EXPECT_EQ(tokens[4].column, 7);
}

TEST(JavaNextToken, StopsAtTheEndOfTheTextAndStaysThere)
{
    QByteArray text("0x");
    CParseToken slot;
    CJavaLexState state(text.constData(), nullptr, &slot);
    // The prefix alone, with no digits, already makes an IntegerLiteral.
    EXPECT_EQ(JavaNextToken(&state), IntegerLiteral);
    EXPECT_EQ(JavaNextToken(&state), EndOfInput);
    EXPECT_EQ(JavaNextToken(&state), EndOfInput);
    // Further calls at the end leave the position on the terminating zero, two bytes in, and do
    // not read past it.
    EXPECT_EQ(state.position, text.constData() + 2);
}

TEST(JavaKeywordTable, EnumIsAKeywordOnlyWhileThePreferenceAsksForIt)
{
    // The keyword table is shared by all scans in the process, and this check expects it without
    // "enum".
    EXPECT_EQ(Codes("enum"), std::vector<int> { Identifier });
    FillJavaKeywordTable(JavaEnumKeyword::Included);
    EXPECT_EQ(Codes("enum"), std::vector<int> { Enum });
    EXPECT_EQ(LookupJavaKeyword("enum"), Enum);
    // Takes the word out again, for this test and for those that run after it.
    FillJavaKeywordTable(JavaEnumKeyword::Excluded);
    EXPECT_EQ(Codes("enum"), std::vector<int> { Identifier });
    // A word longer than the keywords gives 0, the same answer as an unknown one.
    EXPECT_EQ(LookupJavaKeyword(QByteArray(40, 'a')), 0);
    EXPECT_EQ(LookupJavaKeyword("synchronized"), 295);
    // The lookup minds the case, so "Class" is no keyword.
    EXPECT_EQ(LookupJavaKeyword("Class"), 0);
}

// The text starts just after the opening bracket, which is where the look-ahead begins.
struct LookAheadCase {
    const char* afterOpen;
    bool typeArguments;
};

// Inner pairs are matched first, so in "String, List<Integer>> m;" the second closing bracket is
// the partner. A semicolon, "&&" or an unmatched parenthesis before the partner means a
// comparison, as does the end of the text, while a single "&" is allowed. What follows the partner
// does not count: "T> void f() { a && b; }" is still a list.
TEST(IsTypeArgumentList, LooksAtTheBytesUpToTheMatchingBracket)
{
    const LookAheadCase cases[] = {
        { "b)", false },
        { "n; i++) {}", false },
        { "String, List<Integer>> m;", true },
        { "y ? p : q > r", true },
        { "T extends Comparable<T> & Serializable> void f()", true },
        { "T> void f() { a && b; }", true },
        { "a && b > c", false },
        { "/* > */ K, V>", true },
        { "// >\n K>", true },
        { "K", false },
        { "? super T>", true },
        { "int[]>", true },
    };
    for (const LookAheadCase& c : cases)
        EXPECT_EQ(IsTypeArgumentList(c.afterOpen), c.typeArguments) << c.afterOpen;
}

} // namespace
