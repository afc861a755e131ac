/*
 * Runs short C# snippets through the scanner and checks the kinds, raw text and positions of the
 * tokens it hands out. A recording listener stands beside each scanner, and the scanner asks it
 * about tokens as it goes, so a listener's refusal can end useful output. Most checks go through
 * one helper that drains the scanner into plain lists. The last two tests drive the scanner by
 * hand, because they need their own buffer or a listener with a limit. Keyword lookup is also
 * tested directly, apart from scanning.
 */
#include "languages/csharp/CSharpScanner.h"

#include "CSharpTestSupport.h"
#include "languages/csharp/CSharpKeywordTable.h"
#include "languages/csharp/CSharpTokens.h"
#include "platform/grammar/ParseToken.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Token = std::pair<int, std::string>;

// The two lists run in parallel: entry i of one describes the same token as entry i of the other,
// because they are only ever appended to together.
struct Scanned {
    std::vector<Token> tokens; // up to and without the end of text
    std::vector<std::pair<int, int>> places; // line and column of each
};

// Drains the scanner into values that outlive it. The limit matters because a scanner whose
// listener refuses returns t_error on every later call and never reaches t_end_of_text; without it
// such a text would loop forever. A text that hits the limit comes back cut short, with no other
// sign.
Scanned Scan(const std::string& text, int limit = 10000)
{
    // The listener comes first because the scanner takes both its text and a reference to it;
    // locals are destroyed in reverse, so the scanner goes before the listener does.
    CRecordingListener listener(QByteArray::fromStdString(text));
    CCSharpScanner scanner(listener.Text(), listener);
    Scanned scanned;
    for (int i = 0; i < limit; ++i) {
        CParseToken token;
        const int kind = scanner.NextToken(token);
        if (kind == t_end_of_text)
            break;
        // The raw text is a pointer and a length, not a terminated string, so the length must be
        // passed and the bytes copied while the text still lives.
        scanned.tokens.emplace_back(kind, std::string(token.rawText, std::size_t(token.rawLength)));
        scanned.places.emplace_back(token.line, token.column);
    }
    return scanned;
}

// One row of the table: a text and the full list of tokens it must give, in order. For
// single-character tokens the kind is the character code itself, as in '('.
struct ScanCase {
    const char* text;
    std::vector<Token> tokens;
};

} // namespace

// Pins down how context decides a token's kind and extent. A closing parenthesis before a name or
// number becomes t_paren_no_operator, as in "(int)x", but stays ')' after an if or while condition
// and before "as", "is" or a dot. "(a) isB" shows that the operator word must be whole.
TEST(CSharpScanner, CutsTextsIntoTheirTokens)
{
    const std::vector<ScanCase> cases = {
        { "a <<= b", { { t_identifier, "a" }, { t_op_assignshiftleft, "<<=" }, { t_identifier, "b" } } },
        { "a >>= b", { { t_identifier, "a" }, { t_op_assignshiftright, ">>=" }, { t_identifier, "b" } } },
        { "p->x", { { t_identifier, "p" }, { t_op_ptr, "->" }, { t_identifier, "x" } } },
        { "if (x) y",
            { { t_if, "if" }, { '(', "(" }, { t_identifier, "x" }, { ')', ")" }, { t_identifier, "y" } } },
        { "(int)x",
            { { '(', "(" }, { t_identifier, "int" }, { t_paren_no_operator, ")" }, { t_identifier, "x" } } },
        { "(Foo)5",
            { { '(', "(" }, { t_identifier, "Foo" }, { t_paren_no_operator, ")" },
                { t_real_literal, "5" } } },
        { "(a) as B",
            { { '(', "(" }, { t_identifier, "a" }, { ')', ")" }, { t_as, "as" }, { t_identifier, "B" } } },
        { "(a) is B",
            { { '(', "(" }, { t_identifier, "a" }, { ')', ")" }, { t_is, "is" }, { t_identifier, "B" } } },
        { "(a) isB",
            { { '(', "(" }, { t_identifier, "a" }, { t_paren_no_operator, ")" }, { t_identifier, "isB" } } },
        { "(a).b",
            { { '(', "(" }, { t_identifier, "a" }, { ')', ")" }, { '.', "." }, { t_identifier, "b" } } },
        { "while (f(x)) y",
            { { t_while, "while" }, { '(', "(" }, { t_identifier, "f" }, { '(', "(" }, { t_identifier, "x" },
                { ')', ")" }, { ')', ")" }, { t_identifier, "y" } } },
        { "(int*)p",
            { { '(', "(" }, { t_identifier, "int" }, { t_starparen, "*)" }, { t_identifier, "p" } } },
        { "(int**)*p",
            { { '(', "(" }, { t_identifier, "int" }, { t_starparen, "**)" }, { '*', "*" },
                { t_identifier, "p" } } },
        { "int** p", { { t_identifier, "int" }, { t_starstar, "**" }, { t_identifier, "p" } } },
        { "a * b", { { t_identifier, "a" }, { '*', "*" }, { t_identifier, "b" } } },
        { "a *= b", { { t_identifier, "a" }, { t_op_assignstar, "*=" }, { t_identifier, "b" } } },
        { "int[] a", { { t_identifier, "int" }, { t_rank_specifier, "[]" }, { t_identifier, "a" } } },
        { "int[ , ] b", { { t_identifier, "int" }, { t_rank_specifier, "[ , ]" }, { t_identifier, "b" } } },
        { "a[1]", { { t_identifier, "a" }, { '[', "[" }, { t_real_literal, "1" }, { ']', "]" } } },
        { "@class", { { t_identifier, "class" } } },
        { "@\"a\\b\"\"c\" x", { { t_string_literal, "\"a\\b\"\"c\"" }, { t_identifier, "x" } } },
        { "\"a\\\"b\" c", { { t_string_literal, "\"a\\\"b\"" }, { t_identifier, "c" } } },
        { "'\\'' c", { { t_character_literal, "'\\''" }, { t_identifier, "c" } } },
        { "42 3.14 .5 1e10 2.5e-3f",
            { { t_real_literal, "42" }, { t_real_literal, "3.14" }, { t_real_literal, ".5" },
                { t_real_literal, "1e10" }, { t_real_literal, "2.5e-3f" } } },
        { "0x1F 017", { { t_integer_literal, "0x1F" }, { t_integer_literal, "017" } } },
        { "10UL", { { t_real_literal, "10U" }, { t_identifier, "L" } } },
        { "#region Foo\nx\n#if DEBUG\ny\n#else\nz\n#endif",
            { { t_identifier, "x" }, { t_identifier, "y" }, { t_identifier, "z" } } },
        { "a // note", { { t_identifier, "a" } } },
        { "a /* open", { { t_identifier, "a" } } },
        { "a /= b / c",
            { { t_identifier, "a" }, { t_op_assigndivide, "/=" }, { t_identifier, "b" }, { '/', "/" },
                { t_identifier, "c" } } },
        { "x \"open", { { t_identifier, "x" }, { t_string_literal, "\"open" } } },
        { "\"open\nnext", { { t_string_literal, "\"open" }, { t_identifier, "next" } } },
        { "0x1F", { { t_integer_literal, "0x1F" } } },
        { "a\\", { { t_identifier, "a" }, { '\\', "\\" } } },
        { "\\n \\u0041b", { { t_integer_literal, "\\n" }, { t_identifier, "\\u0041b" } } },
        { "a\x01 b", { { t_identifier, "a" } } },
        { "`", { { '`', "`" } } },
        { "__arglist volatile; int",
            { { t_arglist, "__arglist" }, { t_identifier, "volatile" }, { ';', ";" },
                { t_identifier, "int" } } },
        { "Class class", { { t_identifier, "Class" }, { t_class, "class" } } },
        // Later forms: type arguments join their name, a comparison stays one.
        { "List<int?> a < b > c",
            { { t_identifier, "List<int?>" }, { t_identifier, "a" }, { '<', "<" }, { t_identifier, "b" },
                { '>', ">" }, { t_identifier, "c" } } },
        { "x => y ?? z ?\?= w",
            { { t_identifier, "x" }, { t_op_lambda, "=>" }, { t_identifier, "y" }, { t_op_coalesce, "??" },
                { t_identifier, "z" }, { t_op_assigncoalesce, "?\?=" }, { t_identifier, "w" } } },
        { "(a, b) => F(a, b)",
            { { t_identifier, "(a, b)" }, { t_op_lambda, "=>" }, { t_identifier, "F" }, { '(', "(" },
                { t_identifier, "a" }, { ',', "," }, { t_identifier, "b" }, { ')', ")" } } },
        { "int? a = b ? c : x?y:z",
            { { t_identifier, "int" }, { t_identifier, "a" }, { '=', "=" }, { t_identifier, "b" },
                { '?', "?" }, { t_identifier, "c" }, { ':', ":" }, { t_identifier, "x" }, { '?', "?" },
                { t_identifier, "y" }, { ':', ":" }, { t_identifier, "z" } } },
        { "a?.b!.c != d",
            { { t_identifier, "a" }, { '.', "." }, { t_identifier, "b" }, { '.', "." }, { t_identifier, "c" },
                { t_op_ne, "!=" }, { t_identifier, "d" } } },
        { "$\"a{b[\"}\"]}\" x", { { t_string_literal, "$\"a{b[\"}\"]}\"" }, { t_identifier, "x" } } },
        { "@\"\"\"q\"\"\" x", { { t_string_literal, "\"\"\"q\"\"\"" }, { t_identifier, "x" } } },
        { "partial class record R", { { t_class, "class" }, { t_class, "record" }, { t_identifier, "R" } } },
        { "caf\xC3\xA9 \xCE\xB1\xCE\xB2 = 1",
            { { t_identifier, "caf\xC3\xA9" }, { t_identifier, "\xCE\xB1\xCE\xB2" }, { '=', "=" },
                { t_real_literal, "1" } } },
        { "a$b", { { t_identifier, "a" }, { t_identifier, "$b" } } },
        // After an attribute section a tuple type is one name; after an
        // index a list is a call's.
        { "[A] (int, string) a",
            { { '[', "[" }, { t_identifier, "A" }, { ']', "]" }, { t_identifier, "(int, string)" },
                { t_identifier, "a" } } },
        { "[A][B(1)] (int, int) F",
            { { '[', "[" }, { t_identifier, "A" }, { ']', "]" }, { '[', "[" }, { t_identifier, "B" },
                { '(', "(" }, { t_real_literal, "1" }, { ')', ")" }, { ']', "]" },
                { t_identifier, "(int, int)" }, { t_identifier, "F" } } },
        { "a[0](b, c);",
            { { t_identifier, "a" }, { '[', "[" }, { t_real_literal, "0" }, { ']', "]" }, { '(', "(" },
                { t_identifier, "b" }, { ',', "," }, { t_identifier, "c" }, { ')', ")" }, { ';', ";" } } },
        { "$$ x", { { t_identifier, "$" }, { t_identifier, "$" }, { t_identifier, "x" } } },
        { "$$\"\"\"a{b}\"\"\" x", { { t_string_literal, "$$\"\"\"a{b}\"\"\"" }, { t_identifier, "x" } } },
        { "&& &= & || |= | ++ += -- -= -> == != <= >= << >> %= ^=",
            { { t_op_land, "&&" }, { t_op_assignand, "&=" }, { '&', "&" }, { t_op_lor, "||" },
                { t_op_assignor, "|=" }, { '|', "|" }, { t_op_inc, "++" }, { t_op_assignplus, "+=" },
                { t_op_dec, "--" }, { t_op_assignminus, "-=" }, { t_op_ptr, "->" }, { t_op_eq, "==" },
                { t_op_ne, "!=" }, { t_op_le, "<=" }, { t_op_ge, ">=" }, { t_op_shiftleft, "<<" },
                { t_op_shiftright, ">>" }, { t_op_assignmod, "%=" }, { t_op_assignoreor, "^=" } } },
    };
    // Whole lists are compared, so a missing, extra or reordered token fails the row. EXPECT lets
    // the remaining rows run, and the streamed text tells which row failed.
    for (const ScanCase& scanCase : cases)
        EXPECT_EQ(Scan(scanCase.text).tokens, scanCase.tokens) << scanCase.text;
}

// A lookup result of 0 means the word is no keyword. That is why "int" gives 0 here and scans as
// t_identifier in the table above. Matching is case sensitive.
TEST(CSharpScanner, KeywordsAreExactWordsBelowThirtyTwoBytes)
{
    // The exact count makes this test fail when a keyword is added or removed, so it must be
    // updated along with the table.
    EXPECT_EQ(CSharpKeywordTable::Count(), 61);
    EXPECT_EQ(CSharpKeywordTable::Lookup("while"), t_while);
    EXPECT_EQ(CSharpKeywordTable::Lookup("While"), 0);
    EXPECT_EQ(CSharpKeywordTable::Lookup("int"), 0);
    EXPECT_EQ(CSharpKeywordTable::Lookup(std::string(40, 'a')), 0);
    // The misses sit close to real entries or at the edges of the input: "whil" and "whiles" are
    // one letter short of and beyond "while", and the rest cover one-byte, empty and non-ASCII
    // words.
    const std::vector<std::pair<std::string, int>> words = {
        { "__arglist", t_arglist },
        { "abstract", t_abstract },
        { "virtual", t_virtual },
        { "as", t_as },
        { "whil", 0 },
        { "whiles", 0 },
        { "a", 0 },
        { "", 0 },
        { "\xC3\xA9", 0 },
        { "_", 0 },
    };
    for (const auto& [word, kind] : words)
        EXPECT_EQ(CSharpKeywordTable::Lookup(word), kind) << word;
}

// Lines count from 1 and columns from 0. The pair \r\n is one break, and a lone \r or \n is one
// each.
TEST(CSharpScanner, CountsLinesOfEveryBreakKindAndColumnsInBytes)
{
    // Breaks inside a block comment, a verbatim string and a pair of brackets are included, since
    // the line count must go on while the scanner is in the middle of a construct.
    const Scanned scanned = Scan("a\r\nb\rc\nd  e\n/* x\ny */ f\n@\"v\nw\" g\n  int [\n] h");
    const std::vector<std::pair<int, int>> places = { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 4, 3 },
        { 6, 5 }, { 7, 1 }, { 8, 3 }, { 9, 2 }, { 9, 6 }, { 10, 1 } };
    EXPECT_EQ(scanned.places, places);
}

// A text that stops in the middle of a construct ends the stream cleanly,
// and nothing past the terminating NUL is read: the text is followed by
// bytes that would continue its construct, and no token may reach them.
TEST(CSharpScanner, UnfinishedConstructsEndAtTheEndOfTheText)
{
    for (const char* text : { "@\"never closed", "'x", "/* never closed", "#if DEBUG", "0x", "a\\", "(",
             "[ ,", "* ", "@", "\"\\", "$$", "x $$", "$$@", "$@", "$\"{$@", "$\"{$$", "$\"{$", "$\"{@",
             "$\"{\"", "$$\"\"", "$$\"\"\"", "@$", "$\"{'" }) {
        std::string buffer(text);
        // Taken before the tail is added, so it marks the offset of the terminating NUL, the
        // furthest point a token may reach.
        const std::size_t length = buffer.size();
        // The explicit 17 is needed because the literal holds NULs; without it the string would
        // stop at the first one and append nothing. The quotes and brace behind that NUL could
        // close an open string or interpolation if the scanner ran on.
        buffer += std::string("\0\"\"\"}\" tail\"\"\" x\0", 17);
        // This listener's own text is empty, as the scanner reads from the buffer instead. The
        // pointer is taken only after the append, which may move the storage.
        CRecordingListener listener("");
        CCSharpScanner scanner(buffer.data(), listener);
        CParseToken token;
        int tokens = 0;
        // The call comes first in the condition, so on leaving the loop the token is the one from
        // the latest call. The cap of 100 keeps a scanner that never ends from hanging the test.
        while (scanner.NextToken(token) != t_end_of_text && tokens < 100) {
            ++tokens;
            EXPECT_LE(token.rawText + token.rawLength, buffer.data() + length) << text;
        }
        // The loop body never sees the end token, so its start is checked separately here.
        EXPECT_LE(token.rawText, buffer.data() + length) << text;
        // Also catches a scanner that stays inside the buffer but keeps returning tokens, perhaps
        // empty ones, without moving on.
        EXPECT_LT(tokens, 5) << text;
    }
}

TEST(CSharpScanner, AListenerThatRefusesGetsErrorTokensForever)
{
    // The 2 is how many tokens the listener accepts before it refuses.
    CRecordingListener listener("a b c d", 2);
    CCSharpScanner scanner(listener.Text(), listener);
    CParseToken token;
    EXPECT_EQ(scanner.NextToken(token), t_identifier);
    EXPECT_EQ(scanner.NextToken(token), t_identifier);
    EXPECT_EQ(scanner.NextToken(token), t_error);
    EXPECT_EQ(scanner.NextToken(token), t_error);
    // Four calls but only three questions: "a" and "b" are accepted and the third is refused. The
    // fourth call returns t_error without asking again, so a refusal is final for that scanner.
    EXPECT_EQ(listener.tokensAsked, 3);
}
