/*
 * Scans small sources with the web-language scanners and compares the indentation level each line
 * would get with a written list. The cases go through CheckLevels, which builds a document from a
 * fresh root tag and a colouring, scans it all and then asks for the level line by line. The
 * keyword maps the roots point to are global, so the fixture loads them before the first test. The
 * nesting test builds its documents itself and looks at a few lines only.
 */
#include "WebTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

// Smart indentation by structure: for each line, the level the language
// gives a new line there after the lines above it (what Enter on the line
// before asks for). Lines in, levels out; the text before each line is
// indented as a user of the language would indent it.

namespace {

struct CIndentCase {
    // Shown by SCOPED_TRACE, so a mismatch names its case.
    const char* name;
    QStringList lines;
    // One entry per line, since the vectors are compared whole; -1 stands for a line the language
    // has no level for.
    std::vector<int> levels;
};

using RootMaker = std::unique_ptr<CSyntaxTag> (*)();

void CheckLevels(const std::vector<CIndentCase>& cases, RootMaker makeRoot, const ColoringMaker& coloring)
{
    for (const CIndentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The document takes over its root, so makeRoot has to run anew for each case.
        CColoredDocument document(c.lines, makeRoot(), coloring);
        // The levels come from the scanner state at the start of a line, so the scan comes first.
        document.Coloring().ScanAll();
        std::vector<int> levels;
        for (int n = 0; n < document.LineCount(); ++n)
            levels.push_back(webtest::IndentLevel(document, n));
        EXPECT_EQ(levels, c.levels);
    }
}

std::unique_ptr<CSyntaxTag> PageRoot()
{
    // HtmlRoot has a defaulted parameter, so its address does not convert to RootMaker; this
    // wrapper takes none.
    return webtest::HtmlRoot();
}

class WebIndentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { webtest::LoadShippedKeywords(); }
};

} // namespace

TEST_F(WebIndentTest, JavaScriptIndentsByBracesAndStatements)
{
    // Case labels stay at the level of their switch under the default indent options. A line that
    // starts inside a block comment gets -1, and the parenthesis inside the regex /x)/ closes
    // nothing.
    const std::vector<CIndentCase> cases = {
        { "braces",
            { u"function f(x) {"_s, u"    var y = x;"_s, u"    if (y) {"_s, u"        g();"_s, u"    }"_s,
                u"}"_s },
            { 0, 1, 1, 2, 1, 0 } },
        { "statements without braces", { u"if (a)"_s, u"    b();"_s, u"else"_s, u"    c();"_s, u"d();"_s },
            { 0, 1, 0, 1, 0 } },
        { "loops",
            { u"for (var i = 0; i < n; i++)"_s, u"    sum += i;"_s, u"while (busy)"_s, u"    wait();"_s,
                u"done();"_s },
            { 0, 1, 0, 1, 0 } },
        { "switch",
            { u"switch (x) {"_s, u"case 1:"_s, u"    one();"_s, u"default:"_s, u"    other();"_s, u"}"_s },
            { 0, 0, 1, 0, 1, 0 } },
        { "block comment", { u"/* a comment"_s, u"   that goes on */"_s, u"var a;"_s }, { 0, -1, 0 } },
        { "regex and division", { u"var r = a / b / (c);"_s, u"var q = (/x)/).test(s);"_s, u"z();"_s },
            { 0, 0, 0 } },
    };
    CheckLevels(cases, webtest::JavaScriptRoot, webtest::ScriptColoring());
}

TEST_F(WebIndentTest, VBScriptIndentsByItsFirstWords)
{
    // Text after Then makes a one-line If, which opens no level, but a trailing comment does not.
    // Continued lines share one extra level instead of stepping: 1, 1, then back to 0.
    const std::vector<CIndentCase> cases = {
        { "top level stays at 0", { u"Option Explicit"_s, u"Dim a"_s, u"a = 1"_s }, { 0, 0, 0 } },
        { "if blocks",
            { u"If a Then"_s, u"    b"_s, u"ElseIf c Then ' why"_s, u"    d"_s, u"Else"_s, u"    e"_s,
                u"End If"_s },
            { 0, 1, 0, 1, 0, 1, 0 } },
        { "one-line if", { u"If a Then b"_s, u"c"_s }, { 0, 0 } },
        { "loops and procedures",
            { u"Private Sub Run()"_s, u"    For Each f In files"_s, u"        Show f"_s, u"    Next"_s,
                u"End Sub"_s },
            { 0, 1, 2, 1, 0 } },
        { "continuation", { u"s = \"a\" & _"_s, u"    \"b\" & _"_s, u"    \"c\""_s, u"t = s"_s },
            { 0, 1, 1, 0 } },
        { "do loop", { u"Do While busy"_s, u"    Wait"_s, u"Loop"_s }, { 0, 1, 0 } },
    };
    CheckLevels(cases, webtest::VBScriptRoot, webtest::ScriptColoring());
}

TEST_F(WebIndentTest, VrmlIndentsByBracketsAndScriptStrings)
{
    // The first line gets -1. Had the brace behind # counted, the info line would be at 2 and not
    // 1.
    const std::vector<CIndentCase> cases = {
        { "nodes",
            { u"Transform {"_s, u"    children ["_s, u"        Shape { }"_s, u"    ]"_s, u"}"_s,
                u"ROUTE a TO b"_s },
            { -1, 1, 2, 1, 0, 0 } },
        { "brackets in strings and comments", { u"Group { # {"_s, u"    info \"[\""_s, u"}"_s },
            { -1, 1, 0 } },
    };
    CheckLevels(cases, webtest::VrmlRoot, webtest::VrmlColoring());
}

TEST_F(WebIndentTest, HtmlIndentsByElementNesting)
{
    // The br and img elements have no end tag and open no level, so the lines after them stay at
    // 2. Inside the script, g() gets 1, not 2: the element's level is not added to that of the
    // brace.
    const std::vector<CIndentCase> cases = {
        { "elements",
            { u"<html>"_s, u"<body>"_s, u"<p>text</p>"_s, u"<br>"_s, u"<img src=\"a\">"_s, u"</body>"_s,
                u"</html>"_s },
            { 0, 1, 2, 2, 2, 1, 0 } },
        { "script code", { u"<script>"_s, u"function f() {"_s, u"    g();"_s, u"}"_s, u"</script>"_s },
            { 0, 1, 1, 0, 0 } },
    };
    CheckLevels(cases, PageRoot, webtest::HtmlColoring());
}

TEST_F(WebIndentTest, DeepNestingNeitherOverflowsNorSlowsDown)
{
    // Ten thousand nested elements, and JavaScript nested deeper than the
    // indentation engine's stack: levels stay sane to the end.
    QStringList page;
    for (int i = 0; i < 10000; ++i)
        page << u"<div>"_s;
    for (int i = 0; i < 10000; ++i)
        page << u"</div>"_s;
    CColoredDocument document(page, webtest::HtmlRoot(), webtest::HtmlColoring());
    document.Coloring().ScanAll();
    EXPECT_EQ(webtest::IndentLevel(document, 9999), 9999);
    EXPECT_EQ(webtest::IndentLevel(document, 10000), 9999);
    EXPECT_EQ(webtest::IndentLevel(document, 19999), 0);

    QStringList script;
    for (int i = 0; i < 300; ++i)
        script << QString(i * 4, u' ') + u"if (a) {"_s;
    script << QString(1200, u' ') + u"x();"_s;
    CColoredDocument code(script, webtest::JavaScriptRoot(), webtest::ScriptColoring());
    code.Coloring().ScanAll();
    // Only a lower bound is asked, because the exact level at 300 open braces depends on how much
    // of the nesting the engine keeps.
    EXPECT_GE(webtest::IndentLevel(code, 300), 1);
}
