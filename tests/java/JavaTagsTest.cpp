/*
 * Each test builds a small document from lines of Java, lets the Java root tag scan it, and
 * compares what comes out with a table: the level of each line, the rendered colours of a line, or
 * the open tags on it. CJavaDocument ties this together: it hands the settings to the tag tree and
 * to the colouring, then scans at once, so a test can put its question straight after
 * construction. The shipped keyword files are loaded once, before the first test of the suite. The
 * indentation cases keep text and expected level side by side, and Texts and Expected pull the two
 * apart again.
 */
#include "java/editor/JavaTags.h"

#include "WebTestSupport.h"
#include "documents/TemplateTabSettings.h"
#include "languages/WebEditors.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

// The Java structure tags: Java words coloured from the shipped keyword
// files, the statement structure in the chain, and the levels of both
// indentation modes with the brace and case-label settings.

namespace {

// Mode 2 is relative and mode 3 absolute. The tests fill these fields by position, so their order
// matters: { mode, false, true } leaves the case labels alone and indents the open brace.
struct CJavaSettings {
    int mode = 2;
    bool indentCaseLabels = false;
    bool indentOpenBrace = false;
};

// MakeRoot and Braces are static because their results are arguments of the base constructor,
// which runs before there is an object to call them on.
class CJavaDocument : public CColoredDocument {
public:
    explicit CJavaDocument(const QStringList& lines, CJavaSettings settings = {})
        : CColoredDocument(lines, MakeRoot(settings), webtest::ScriptColoring(Braces(settings)))
    {
        // Levels, Render and the tag lists are read straight after construction, so the scan of
        // the whole text belongs here and not in each test.
        Coloring().ScanAll();
    }

    // Holds one entry per line, in line order, so it compares directly with Expected; an entry of
    // -1 means that the tags have no opinion on that line.
    std::vector<int> Levels()
    {
        std::vector<int> levels;
        for (int n = 0; n < LineCount(); ++n)
            levels.push_back(webtest::IndentLevel(*this, n));
        return levels;
    }

private:
    static std::unique_ptr<CSyntaxTag> MakeRoot(CJavaSettings settings)
    {
        CTemplateTabSettings tabs;
        tabs.autoIndentOption = settings.mode;
        tabs.indentCaseLabels = settings.indentCaseLabels;
        tabs.indentOpenBrace = settings.indentOpenBrace;
        return MakeJavaRootTag(tabs);
    }
    // The open brace setting is needed twice, by the root tag and by the colouring; the two must
    // agree, so both are filled from the same CJavaSettings. The case label setting goes to the
    // root tag only.
    static CIndentOptions Braces(CJavaSettings settings)
    {
        CIndentOptions braces;
        braces.indentOpenBrace = settings.indentOpenBrace;
        return braces;
    }
};

struct CIndentCase {
    const char* name;
    std::vector<std::pair<int, const char16_t*>> lines; // each line at its expected level
};

// Four spaces stand for one level, so { 2, u"if (a) {" } becomes the text with eight spaces before
// it. The lines are thus already where they are expected to be.
QStringList Texts(const CIndentCase& c)
{
    QStringList texts;
    for (const auto& [level, text] : c.lines)
        texts << QString(level * 4, u' ') + QString::fromUtf16(text);
    return texts;
}

std::vector<int> Expected(const CIndentCase& c)
{
    std::vector<int> levels;
    for (const auto& line : c.lines)
        levels.push_back(line.first);
    return levels;
}

class JavaTagsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { webtest::LoadShippedKeywords(); }
};

} // namespace

// Both modes have to agree here, because no line is out of place for the relative mode to follow.
// In the case without braces, while stands at 2, the if under it at 3 and b(); at 4; else returns
// to the 3 of its if, and d(); falls back to 2, since both statements have ended by then.
TEST_F(JavaTagsTest, BothModesIndentAClassWithItsStatements)
{
    const CIndentCase cases[] = {
        { "if with braces, then } else {",
            { { 0, u"class A {" }, { 1, u"void f() {" }, { 2, u"if (a) {" }, { 3, u"b();" },
                { 2, u"} else {" }, { 3, u"c();" }, { 2, u"}" }, { 1, u"}" }, { 0, u"}" } } },
        { "a brace on the line after the if",
            { { 0, u"class A {" }, { 1, u"void f() {" }, { 2, u"if (a)" }, { 2, u"{" }, { 3, u"b();" },
                { 2, u"}" }, { 1, u"}" }, { 0, u"}" } } },
        { "a statement over two lines",
            { { 0, u"class A {" }, { 1, u"int x = compute(1," }, { 2, u"2);" }, { 1, u"int y;" },
                { 0, u"}" } } },
        { "statements without braces",
            { { 0, u"class A {" }, { 1, u"void f() {" }, { 2, u"while (x)" }, { 3, u"if (a)" },
                { 4, u"b();" }, { 3, u"else" }, { 4, u"c();" }, { 2, u"d();" }, { 1, u"}" }, { 0, u"}" } } },
        { "switch labels stand left of their statements",
            { { 0, u"class A {" }, { 1, u"void f() {" }, { 2, u"switch (x) {" }, { 2, u"case ':':" },
                { 3, u"a();" }, { 3, u"break;" }, { 2, u"default:" }, { 3, u"b();" }, { 2, u"}" },
                { 1, u"}" }, { 0, u"}" } } },
        { "try, catch and finally",
            { { 0, u"class A {" }, { 1, u"void f() {" }, { 2, u"try {" }, { 3, u"run();" },
                { 2, u"} catch (Exception e) {" }, { 3, u"log(e);" }, { 2, u"} finally {" },
                { 3, u"done();" }, { 2, u"}" }, { 1, u"}" }, { 0, u"}" } } },
        { "a synchronized method and a synchronized block",
            { { 0, u"class A {" }, { 1, u"public synchronized void f() {" }, { 2, u"synchronized (this) {" },
                { 3, u"g();" }, { 2, u"}" }, { 1, u"}" }, { 0, u"}" } } },
        { "a # line keeps the level of its class",
            { { 0, u"class A {" }, { 1, u"int x;" }, { 1, u"#line 1" }, { 1, u"int y;" }, { 0, u"}" } } },
    };
    for (const int mode : { 2, 3 }) {
        for (const CIndentCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == 2 ? " (relative)" : " (absolute)"));
            // Only the mode is given, so both switches keep their default of false.
            EXPECT_EQ(CJavaDocument(Texts(c), { mode }).Levels(), Expected(c));
        }
    }
}

// With indented labels, case moves to 3 and its statements to 4, while g(); after the switch is
// back at 2. With indented braces, the brace under if (a) stands at 3 and b(); shares that level
// instead of going one deeper; the closing brace returns to the 2 of the if.
TEST_F(JavaTagsTest, CaseLabelAndOpenBraceSettingsMoveTheirLines)
{
    const CIndentCase labels { "indented case labels",
        { { 0, u"class A {" }, { 1, u"void f() {" }, { 2, u"switch (x) {" }, { 3, u"case 1:" },
            { 4, u"a();" }, { 3, u"default:" }, { 4, u"break;" }, { 2, u"}" }, { 2, u"g();" }, { 1, u"}" },
            { 0, u"}" } } };
    const CIndentCase braces { "indented open braces",
        { { 0, u"class A {" }, { 1, u"void f()" }, { 2, u"{" }, { 2, u"if (a)" }, { 3, u"{" }, { 3, u"b();" },
            { 2, u"}" }, { 1, u"}" }, { 0, u"}" } } };
    for (const int mode : { 2, 3 }) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(CJavaDocument(Texts(labels), { mode, true }).Levels(), Expected(labels));
        EXPECT_EQ(CJavaDocument(Texts(braces), { mode, false, true }).Levels(), Expected(braces));
    }
}

// Relative mode builds on the indentation a line already has; absolute
// mode ignores it.
TEST_F(JavaTagsTest, RelativeModeFollowsAMovedLineAndAbsoluteModeDoesNot)
{
    // The if has twelve spaces, which is level 3, though its own expected level is 2. Relative
    // mode counts on from where the line really stands and puts b(); at 3 + 1 = 4; absolute mode
    // counts from the structure, 2 + 1 = 3.
    const QStringList lines = { u"class A {"_s, u"    void f() {"_s, u"            if (a) {"_s, u"b();"_s };
    EXPECT_EQ(CJavaDocument(lines, { 2 }).Levels(), (std::vector<int> { 0, 1, 2, 4 }));
    EXPECT_EQ(CJavaDocument(lines, { 3 }).Levels(), (std::vector<int> { 0, 1, 2, 3 }));
}

TEST_F(JavaTagsTest, JavaWordsColourAndCSharpRulesStayOut)
{
    struct ColourCase {
        const char* name;
        QString line;
        // A coloured run is written as «style|text» and text without a style stays bare, so the
        // two leading spaces of the # line stand outside its mark.
        QString rendered;
    };
    const ColourCase cases[] = {
        { "Java 17 words, literals and java.lang types", u"record R(String s) { var v = null; } // done"_s,
            u"«java keywords|record» R(«java library|String» s) { «java keywords|var» v = «java literals|null»; } «line comment|// done»"_s },
        { "a bracket at a line start is no attribute", u"[0] = 1;"_s, u"[0] = 1;"_s },
        { "an @ before a string is no verbatim string", u"s = @\"a\\\"b\";"_s,
            u"s = @«quoted string|\"a\\\"b\"»;"_s },
        { "a # line", u"  #if X"_s, u"  «attribute|#if X»"_s },
        { "a # inside a line", u"c = '#';"_s, u"c = «quoted string|'#'»;"_s },
        { "an unterminated comment", u"int /* open"_s, u"«java keywords|int» «comment|/* open»"_s },
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CJavaDocument({ c.line }).Render(0), c.rendered);
    }
}

// A tag counts only when it is open, shares a bit with the wanted type and starts at the given
// column. The column picks out the word: "} else " is seven characters long, so column 7 is the if
// after else, which must not open an if statement of its own.
TEST_F(JavaTagsTest, StatementTagsFollowTheJavaWords)
{
    struct TagCase {
        const char* name;
        QString line;
        quint32 type;
        int column;
        bool expected;
    };
    const TagCase cases[] = {
        { "else if makes no second if", u"} else if (b) {"_s, JAVAIFELSESTATEMENTTAG, 7, false },
        { "synchronized as a modifier", u"public synchronized void f();"_s, JAVATAG, 7, false },
        { "synchronized before ( inside a statement", u"if (a) synchronized (this) { y(); }"_s, JAVATAG, 7,
            true },
        { "a switch", u"switch (a) { }"_s, SWITCHTAG, 0, true },
        { "a try", u"try { }"_s, JAVATRYCATCHSTATEMENTTAG, 0, true },
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        CJavaDocument document({ u"void f() {"_s, c.line });
        bool found = false;
        for (CSyntaxTag* tag : document.Line(1)->Tags())
            found = found || (tag->m_isOpen && (tag->m_type & c.type) && tag->m_column == c.column);
        EXPECT_EQ(found, c.expected);
    }
}

// Hostile text ends every scan and every indentation question.
TEST_F(JavaTagsTest, HostileTextColoursAndIndentsWithoutEnd)
{
    const QStringList cases[] = {
        { QString(20000, u'{') },
        { QString(20000, u'}') },
        { QString(5000, u'('), QString(5000, u')') },
        { u"/* never closed"_s, u"int x;"_s },
        { u"String s = \"open"_s, u"char c = 'x"_s },
        { u"}}}))) else catch finally case default:"_s, u"else"_s },
        { u"class Ünïcode { int größe = \\u0041; }"_s },
    };
    for (const QStringList& lines : cases) {
        // The trace is cut to twenty characters, so a failure does not print a line of 20000
        // braces.
        SCOPED_TRACE(lines.front().left(20).toStdString());
        for (const int mode : { 2, 3 }) {
            // The bound is loose on purpose of the case: there is no right level for such text,
            // only an answer for each line.
            for (int level : CJavaDocument(lines, { mode }).Levels())
                EXPECT_GE(level, -1) << "a level, or no opinion";
        }
    }
}
