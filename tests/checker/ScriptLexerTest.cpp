#include "CheckerTestSupport.h"
#include "checker/JavaScriptLexer.h"
#include "checker/VBScriptLexer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The tokens the parser would get for a text, by name, up to the end of input.
template <class Lexer> QString Tokens(const QString& text, CHtmlPageOM& page)
{
    const std::u16string source = DocumentText(text).toStdU16String();
    Lexer lexer(source.c_str(), 1, page);
    QStringList names;
    ParseValue value {};
    for (int i = 0; i < 200; ++i) {
        const int token = lexer.Next(value);
        if (token == 0)
            break;
        names.append(lexer.TokenName(token));
    }
    return names.join(u' ');
}

struct Case {
    const char16_t* text;
    const char16_t* tokens;
};

} // namespace

TEST(CJavaScriptLexer, TokenRulesSeparateStatementsAsTheGrammarExpects)
{
    PageModelFixture fixture;
    const Case cases[] = {
        // Keywords are exact words and case-sensitive; "for" opens a header.
        { u"format = For", u"ENDOFSTATEMENT IDENTIFIER '=' IDENTIFIER" },
        { u"abcdefghijklmnopqrstuvwxyzabcdefor", u"ENDOFSTATEMENT IDENTIFIER" },
        { u"do", u"ENDOFSTATEMENT RESERVED" },
        // A semicolon before a line break and a brace gives no separator;
        // a line break after a brace and before an operand does.
        { u"{ a;\n}\nb", u"ENDOFSTATEMENT '{' ENDOFSTATEMENT IDENTIFIER '}' ENDOFSTATEMENT IDENTIFIER" },
        // An expression goes on over a line break before an operator.
        { u"a = b\n+ c", u"ENDOFSTATEMENT IDENTIFIER '=' IDENTIFIER '+' IDENTIFIER" },
        // "else" must follow a brace, a semicolon or a line break.
        { u"if (x) y = 1 else y = 2",
            u"ENDOFSTATEMENT IF '(' IDENTIFIER ')' ENDOFSTATEMENT IDENTIFIER '=' NUMBER [error] ELSE "
            u"ENDOFSTATEMENT IDENTIFIER '=' NUMBER" },
        { u"if (x) y = 1; else y = 2",
            u"ENDOFSTATEMENT IF '(' IDENTIFIER ')' ENDOFSTATEMENT IDENTIFIER '=' NUMBER ELSE ENDOFSTATEMENT "
            u"IDENTIFIER '=' NUMBER" },
        // Inside a for header semicolons stay; after it they separate again.
        { u"for (i = 0; i < 3; i++) x; y",
            u"ENDOFSTATEMENT FOR '(' IDENTIFIER '=' NUMBER ';' IDENTIFIER OP_LT NUMBER ';' IDENTIFIER OP_INC "
            u"')' "
            u"ENDOFSTATEMENT IDENTIFIER ENDOFSTATEMENT IDENTIFIER" },
        // Numbers, strings and operators.
        { u"x = 0x1F + 017 + .5 + 1.5e-3 + 10L",
            u"ENDOFSTATEMENT IDENTIFIER '=' NUMBER '+' NUMBER '+' NUMBER '+' NUMBER '+' NUMBER" },
        { u"s = 'it\\'s' + \"a\\\\\"", u"ENDOFSTATEMENT IDENTIFIER '=' STRING '+' STRING" },
        { u"a === b !== c >>>= d",
            u"ENDOFSTATEMENT IDENTIFIER OP_EQ '=' IDENTIFIER OP_NE '=' IDENTIFIER ASSIGN_SHRR IDENTIFIER" },
        // No regular expressions: a slash divides.
        { u"x = a / b / c", u"ENDOFSTATEMENT IDENTIFIER '=' IDENTIFIER '/' IDENTIFIER '/' IDENTIFIER" },
        // Comments; a control character ends the input.
        { u"a /* one\ntwo */ b // rest\nc",
            u"ENDOFSTATEMENT IDENTIFIER IDENTIFIER ENDOFSTATEMENT IDENTIFIER" },
        { u"a\x1A b", u"ENDOFSTATEMENT IDENTIFIER" },
        // A text opening with a function gets no separator before it.
        { u"function f() {}", u"FUNCTION IDENTIFIER '(' ')' '{' '}'" },
        { u"", u"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens<CJavaScriptLexer>(QString::fromUtf16(c.text), fixture.Page()),
            QString::fromUtf16(c.tokens))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(CJavaScriptLexer, StringsAndBracketsWriteTheirMessages)
{
    PageModelFixture fixture;
    Tokens<CJavaScriptLexer>(u"s = \"open\ttab\na(); }\nb) ]"_s, fixture.Page());
    EXPECT_EQ(fixture.Output(),
        u"File \"page.html\" Line 1: Newline or control character found in string\n"
        u"File \"page.html\" Line 2: Too many close braces - '}' - found in statement\n"
        u"File \"page.html\" Line 3: Too many close parentheses - ')' - found in statement\n"
        u"File \"page.html\" Line 3: Too many close brackets - ']' - found in statement\n"_s);
}

TEST(CVBScriptLexer, TokenRulesMakeSeparatorsAndCallParentheses)
{
    PageModelFixture fixture;
    const Case cases[] = {
        { u"If IF if", u"STARTOFSTATEMENT IF IF IF" },
        { u"abcdefghijklmnopqrstuvwxyzabcdeif", u"STARTOFSTATEMENT IDENTIFIER" },
        // Comment lines and empty lines give nothing; Rem in any case is a comment.
        { u"' only a comment\n\n", u"" },
        { u"a = 1 REM note\nb = 2 ' note",
            u"STARTOFSTATEMENT IDENTIFIER '=' LITERALNUMBER STARTOFSTATEMENT IDENTIFIER '=' LITERALNUMBER" },
        // "_" continues the statement on the next line.
        { u"a = b _\n+ c", u"STARTOFSTATEMENT IDENTIFIER '=' IDENTIFIER '+' IDENTIFIER" },
        { u"x = 1 : y = 2",
            u"STARTOFSTATEMENT IDENTIFIER '=' LITERALNUMBER STARTOFSTATEMENT IDENTIFIER '=' LITERALNUMBER" },
        { u"x = 1 :\ny = 2",
            u"STARTOFSTATEMENT IDENTIFIER '=' LITERALNUMBER STARTOFSTATEMENT IDENTIFIER '=' LITERALNUMBER" },
        { u"x :: y", u"STARTOFSTATEMENT IDENTIFIER STARTOFSTATEMENT STARTOFSTATEMENT IDENTIFIER" },
        // Calls without parentheses get them.
        { u"MsgBox \"hi\"", u"STARTOFSTATEMENT MSGBOX '(' LITERALSTRING ')'" },
        { u"Foo a, b", u"STARTOFSTATEMENT IDENTIFIER '(' IDENTIFIER ',' IDENTIFIER ')'" },
        { u"Foo a b", u"STARTOFSTATEMENT IDENTIFIER '(' IDENTIFIER '(' IDENTIFIER ')'" },
        { u"s = \"say \"\"hi\"\"\"", u"STARTOFSTATEMENT IDENTIFIER '=' LITERALSTRING" },
        // The literal words are names; Err is a keyword no rule takes.
        { u"x = True Or Nothing", u"STARTOFSTATEMENT IDENTIFIER '=' IDENTIFIER OR IDENTIFIER" },
        { u"y = Err", u"STARTOFSTATEMENT IDENTIFIER '=' ERR" },
        { u"h = &H1F", u"STARTOFSTATEMENT IDENTIFIER '=' '&' IDENTIFIER" },
        { u"a <> b <= c \\ d", u"STARTOFSTATEMENT IDENTIFIER NE IDENTIFIER LE IDENTIFIER INTDIV IDENTIFIER" },
        { u"a\x1A b", u"STARTOFSTATEMENT IDENTIFIER" },
        { u"", u"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            Tokens<CVBScriptLexer>(QString::fromUtf16(c.text), fixture.Page()), QString::fromUtf16(c.tokens))
            << QString::fromUtf16(c.text).toStdString();
}
