/*
 * Builds small C# documents, colours them whole as they are constructed, and compares their
 * rendered colours, structure tags and indent levels with lists written by hand. The suite's setup
 * fills the shared colour class table before the first test builds a document. Level cases state
 * text and expected levels in one list and run through both indentation modes. The last tests make
 * edits through an incremental run and then have it check the result.
 */
#include "languages/csharp/CSharpTags.h"

#include "IncrementalRun.h"
#include "WebTestSupport.h"
#include "languages/csharp/CSharpEdit.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

// The C# structure tags: colouring from the shipped keyword files, the
// statement and block structure in the chain, the levels of both
// indentation modes, hostile text, and incremental colouring matching a
// colouring from scratch.

namespace {

// A document coloured with the editor's settings.
class CCSharpDocument : public CColoredDocument {
public:
    explicit CCSharpDocument(
        const QStringList& lines, CSharpIndentSettings settings = {}, const CIndentOptions& braces = {})
        : CColoredDocument(lines, MakeCSharpRootTag(settings), webtest::ScriptColoring(braces))
    {
        // Scanning in the constructor lets a test read tags, rendered text and levels as soon as
        // the document exists.
        Coloring().ScanAll();
    }
};

// levels[n] is the level expected for lines[n], so both lists have the same length.
struct CIndentCase {
    const char* name;
    QStringList lines;
    std::vector<int> levels;
};

// Asks for the level of each line in order, so the answer can be compared with a case's list as a
// whole. The document's constructor has already scanned the text, so the first line is asked about
// with the lines below it coloured too.
std::vector<int> Levels(
    const QStringList& lines, CSharpIndentSettings settings, const CIndentOptions& braces = {})
{
    CCSharpDocument document(lines, settings, braces);
    std::vector<int> levels;
    for (int n = 0; n < document.LineCount(); ++n)
        levels.push_back(webtest::IndentLevel(document, n));
    return levels;
}

// Lines indented four columns a level, as the levels say.
QStringList Indented(std::initializer_list<std::pair<int, const char16_t*>> lines)
{
    QStringList texts;
    // A pair such as { 2, u"int x;" } becomes eight blanks followed by the text.
    for (const auto& [level, text] : lines)
        texts << QString(level * 4, u' ') + QString::fromUtf16(text);
    return texts;
}

// Takes the leading blanks and the expected levels from the same numbers, so a case cannot expect
// a level that its own text contradicts.
CIndentCase Case(const char* name, std::initializer_list<std::pair<int, const char16_t*>> lines)
{
    std::vector<int> levels;
    for (const auto& line : lines)
        levels.push_back(line.first);
    return { name, Indented(lines), levels };
}

// Built once, at the first call, and handed out by reference, so both modes run over the same
// cases. These cases hold with case labels not indented; a switch with indented labels has a test
// of its own.
const std::vector<CIndentCase>& CommonCases()
{
    static const std::vector<CIndentCase> cases = {
        Case("namespace, class and method bodies",
            { { 0, u"namespace N" }, { 0, u"{" }, { 1, u"class A" }, { 1, u"{" }, { 2, u"int x;" },
                { 2, u"void F(int a)" }, { 2, u"{" }, { 3, u"int y = a;" }, { 2, u"}" }, { 1, u"}" },
                { 0, u"}" } }),
        Case("braces at the ends of lines",
            { { 0, u"class A {" }, { 1, u"void F() {" }, { 2, u"if (x) {" }, { 3, u"G();" }, { 2, u"}" },
                { 1, u"}" }, { 0, u"}" } }),
        Case("statements without braces",
            { { 0, u"void F()" }, { 0, u"{" }, { 1, u"if (a)" }, { 2, u"b();" }, { 1, u"else" },
                { 2, u"c();" }, { 1, u"for (int i = 0; i < n; i++)" }, { 2, u"d(i);" }, { 1, u"while (x)" },
                { 2, u"e();" }, { 1, u"f();" }, { 0, u"}" } }),
        Case("a statement over lines",
            { { 0, u"class A" }, { 0, u"{" }, { 1, u"int x = Compute(1," }, { 2, u"2);" }, { 1, u"int y;" },
                { 0, u"}" } }),
        Case("switch without indented labels",
            { { 0, u"switch (x)" }, { 0, u"{" }, { 0, u"case 1:" }, { 1, u"a();" }, { 1, u"break;" },
                { 0, u"default:" }, { 1, u"b();" }, { 1, u"break;" }, { 0, u"}" }, { 0, u"c();" } }),
        Case("a switch with its brace on its own line ends before the next statement",
            { { 0, u"switch (x) {" }, { 0, u"case 1:" }, { 1, u"a();" }, { 0, u"}" }, { 0, u"b();" } }),
        Case("nested if without braces",
            { { 0, u"void F()" }, { 0, u"{" }, { 1, u"if (a)" }, { 2, u"if (b)" }, { 3, u"x();" },
                { 2, u"else" }, { 3, u"y();" }, { 1, u"z();" }, { 0, u"}" } }),
        Case("try, catch and finally",
            { { 0, u"void F()" }, { 0, u"{" }, { 1, u"try" }, { 1, u"{" }, { 2, u"Run();" }, { 1, u"}" },
                { 1, u"catch (E e)" }, { 1, u"{" }, { 2, u"Log(e);" }, { 1, u"}" }, { 1, u"finally" },
                { 1, u"{" }, { 2, u"Done();" }, { 1, u"}" }, { 0, u"}" } }),
        Case("attributes and directives keep their own level",
            { { 0, u"class A" }, { 0, u"{" }, { 1, u"[Obsolete]" }, { 1, u"#region Members" },
                { 1, u"void F() { }" }, { 1, u"#endregion" }, { 0, u"}" } }),
    };
    return cases;
}

// The table filled here is shared by the tests of the suite and is not reset between them.
class CSharpTagsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest calls this once, before the suite's first test. The rendered texts name
        // classes such as "csharp keywords", which have to be in the table by then.
        ColorClassTable().DefineBuiltInClasses();
        LoadCSharpKeywords(ColorClassTable(), webtest::ToolsFolder());
    }
};

} // namespace

TEST_F(CSharpTagsTest, BothModesIndentBlocksStatementsAndLabels)
{
    for (const int mode : { 2, 3 }) {
        for (const CIndentCase& c : CommonCases()) {
            // The trace names the case and the mode, since the same comparison runs for every pair
            // of them.
            SCOPED_TRACE(std::string(c.name) + (mode == 2 ? " (relative)" : " (by depth)"));
            // The false leaves case labels at the level of the switch's brace: "case 1:" is
            // expected at 0 and the statement under it at 1.
            EXPECT_EQ(Levels(c.lines, { mode, false }), c.levels);
        }
    }
}

TEST_F(CSharpTagsTest, IndentedCaseLabelsAddALevelThatTheSwitchBraceTakesAway)
{
    // The closing brace drops from level 2 straight to 0, giving back the label's level and the
    // statement's level together. The c(); after it shows that neither of them leaks into the next
    // statement.
    const CIndentCase c = Case("switch with indented labels",
        { { 0, u"switch (x)" }, { 0, u"{" }, { 1, u"case 1:" }, { 2, u"a();" }, { 2, u"break;" },
            { 1, u"default:" }, { 2, u"break;" }, { 0, u"}" }, { 0, u"c();" } });
    for (const int mode : { 2, 3 }) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Levels(c.lines, { mode, true }), c.levels);
    }
}

TEST_F(CSharpTagsTest, IndentedBracesStayAtTheLevelOfWhatTheyEnclose)
{
    CIndentOptions braces;
    // With both options on, the braces stand at level 1 beside "int x;", giving 0, 1, 1, 1 where
    // the default would give 0, 0, 1, 0.
    braces.indentOpenBrace = braces.indentCloseBrace = true;
    const QStringList lines = Indented({ { 0, u"class A" }, { 1, u"{" }, { 1, u"int x;" }, { 1, u"}" } });
    for (const int mode : { 2, 3 })
        EXPECT_EQ(Levels(lines, { mode, false }, braces), (std::vector<int> { 0, 1, 1, 1 })) << mode;
}

TEST_F(CSharpTagsTest, KeywordsColourAndOnlyLineStartsOpenAttributesAndDirectives)
{
    // The rendered form writes coloured text as «class|text» and leaves text without a class bare,
    // so a row checks both what is coloured and where each colour ends.
    struct ColourCase {
        const char* name;
        QString line;
        QString rendered;
    };
    // In the verbatim row the source reads s = @"a""b\"; and the doubled quote stays inside the
    // string, while the backslash escapes nothing. The quote after the backslash therefore ends
    // the string, and the semicolon is plain text again.
    const ColourCase cases[] = {
        { "keywords", u"public class A : object"_s,
            u"«csharp keywords|public» «csharp keywords|class» A : «csharp keywords|object»"_s },
        { "a keyword in another case is a plain word", u"Public Class"_s, u"Public Class"_s },
        { "an attribute", u"  [Serializable] int x;"_s,
            u"  «attribute|[Serializable]» «csharp keywords|int» x;"_s },
        { "a bracket inside a line", u"x = a[1];"_s, u"x = a[1];"_s },
        { "a directive", u"#if DEBUG"_s, u"«attribute|#if DEBUG»"_s },
        { "a hash inside a line", u"x = '#';"_s, u"x = «quoted string|'#'»;"_s },
        { "a verbatim string", u"s = @\"a\"\"b\\\";"_s, u"s = «quoted string|@\"a\"\"b\\\"»;"_s },
        { "an unterminated verbatim string", u"s = @\"abc"_s, u"s = «quoted string|@\"abc»"_s },
        { "comments", u"int /* a */ x; // b"_s,
            u"«csharp keywords|int» «comment|/* a */» x; «line comment|// b»"_s },
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCSharpDocument document({ c.line });
        EXPECT_EQ(document.Render(0), c.rendered);
    }
}

TEST_F(CSharpTagsTest, StructureTagsFollowTheWordsAsWritten)
{
    // type is a bit looked for in the tags of the line, and expected says whether at least one tag
    // must carry it.
    struct TagCase {
        const char* name;
        QString line;
        quint32 type;
        bool expected;
    };
    const TagCase cases[] = {
        { "if", u"if (a) b();"_s, JAVAIFELSESTATEMENTTAG, true },
        { "If is no keyword", u"If (a) b();"_s, JAVAIFELSESTATEMENTTAG, false },
        { "try", u"try { }"_s, JAVATRYCATCHSTATEMENTTAG, true },
        { "an empty pair of parentheses in a group", u"x = (f() + 1);"_s, JAVAGROUPTAG, true },
        { "switch", u"switch (a) { }"_s, SWITCHTAG, true },
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCSharpDocument document({ c.line });
        bool found = false;
        int groups = 0;
        // Goes through all tags of the line without stopping at the first match, because the
        // groups have to be counted to the end.
        for (CSyntaxTag* tag : document.Line(0)->Tags()) {
            found = found || (tag->m_type & c.type);
            // Counts opening tags only, so a matched pair counts once. For x = (f() + 1); the
            // outer parentheses give 1, and a group made for the empty pair of f() would raise it
            // to 2.
            groups += (tag->m_type & JAVAGROUPTAG) && tag->m_isOpen;
        }
        EXPECT_EQ(found, c.expected);
        // The count is checked for the group row alone; the other rows have parentheses or braces
        // that say nothing about this rule.
        if (c.type == JAVAGROUPTAG) {
            EXPECT_EQ(groups, 1) << "f() makes no group of its own";
        }
    }
}

TEST_F(CSharpTagsTest, AnAttributeWithoutItsBracketColoursTheLinesUpToIt)
{
    CCSharpDocument document({ u"[Obsolete(\"a\","_s, u"  \"b\")]"_s, u"int x;"_s });
    EXPECT_EQ(document.Render(1), u"«attribute|  \"b\")]»"_s);
    EXPECT_EQ(document.Render(2), u"«csharp keywords|int» x;"_s);
}

// Hostile text ends every scan: deep nesting, constructs that never end,
// lone closers.
TEST_F(CSharpTagsTest, HostileTextColoursAndIndentsWithoutEnd)
{
    // The first two rows nest thousands of levels deep and close them on a later line, so the
    // depth has to be carried across lines. The others leave a comment, block or string open, or
    // start with closers that have nothing to close.
    const QStringList cases[] = {
        { QString(10000, u'('), QString(10000, u')') },
        { QString(3000, u'{'), u"x;"_s, QString(3000, u'}') },
        { u"/* never closed"_s, u"int x;"_s },
        { u"#if DEBUG"_s, u"class A {"_s },
        { u"}}}))) else catch finally case default:"_s, u"else"_s },
        { u"@\""_s, u"\"\"\""_s, u"[["_s, u"]]"_s },
        { u"class Ünïcode { int größe; int @class; }"_s },
    };
    for (const QStringList& lines : cases) {
        // Shortened because the first line of a case can be 10000 characters long.
        SCOPED_TRACE(lines.front().left(20).toStdString());
        for (const int mode : { 2, 3 }) {
            const std::vector<int> levels = Levels(lines, { mode, false });
            // Each line must get an answer, even one that lies inside a construct that never ends.
            EXPECT_EQ(levels.size(), std::size_t(lines.size()));
            for (int level : levels)
                EXPECT_GE(level, -1) << "a level, or no opinion";
        }
    }
}

TEST_F(CSharpTagsTest, IncrementalColouringMatchesColouringFromScratch)
{
    // Mostly halves of pairs and words that need a continuation, so that putting one in opens,
    // closes or breaks a construct whose effect can reach lines further down. The line break
    // splits a line.
    const QStringList snippets = { u"{"_s, u"}"_s, u"("_s, u")"_s, u";"_s, u","_s, u"if "_s, u"else "_s,
        u"catch "_s, u"try "_s, u"case 1:"_s, u"switch "_s, u"\""_s, u"@\""_s, u"'"_s, u"/*"_s, u"*/"_s,
        u"//"_s, u"["_s, u"]"_s, u"#"_s, u" "_s, u"x"_s, u"\n"_s };
    const QStringList lines = incremental::ReadLines(testsupport::FixturePath(u"csharp/Statements.cs"_s));
    // The root tag is passed as a function, so each call makes a new one and no colouring inherits
    // the state of another.
    incremental::RunFile(
        lines, [] { return MakeCSharpRootTag(); }, snippets, 601, 200, webtest::ScriptColoring());
}

// Small edits where the incremental result once differed from a colouring
// from scratch: a removed "}" hands its block's end to the next "}" below;
// a closer with no block, and a comma that ends no statement,
// leave the text after them to the construct the chain says is open; an
// else or catch that is broken, or whose line goes, gives back the closes
// it took from its if or try, on its own line or the one above; a word
// typed right after an else's "if" joins it; a "}" right after a comment's
// end closes what is open before the comment; an else never continues a
// try, nor a catch an if.
TEST_F(CSharpTagsTest, EndsMovedByAnEditMatchColouringFromScratch)
{
    // Inside this test the name stands for the struct and hides the function Case above. The edit
    // is kept as a function because the rows type, delete and remove lines at different places.
    struct Case {
        const char* name;
        QStringList lines;
        std::function<void(incremental::CIncrementalRun&)> edit;
    };
    // Lines and columns count from 0. In the row that breaks an else on the line of its if, column
    // 27 lies between "els" and the last "e", so the line break leaves no else on either line. In
    // the row with the quote, column 9 is the place right after "try".
    const Case cases[] = {
        { "the line of an inner block's close removed", { u"{"_s, u"}"_s, u"}"_s },
            [](auto& run) { run.RemoveLinesAt(1, 1); } },
        { "a close brace after a statement left open", { u"e"_s, u"x"_s },
            [](auto& run) { run.TypeAt(1, 0, u"}\""_s); } },
        { "a comma after an unclosed character", { u"i'"_s, u"t"_s },
            [](auto& run) { run.TypeAt(1, 0, u","_s); } },
        { "an else broken on the line of its if",
            { u"{"_s, u"start: if (a) return b; else c += d;"_s, u"}"_s },
            [](auto& run) { run.TypeAt(1, 27, u"\n"_s); } },
        { "an else broken below its if", { u"{"_s, u"start: if (a) return b;"_s, u"else c += d;"_s, u"}"_s },
            [](auto& run) { run.DeleteAt(2, 1, 2); } },
        { "a catch deleted whole", { u"{"_s, u"start: try { f(); }"_s, u"catch { g(); }"_s, u"}"_s },
            [](auto& run) { run.DeleteAt(2, 0, 6); } },
        { "the line of an else removed", { u"{"_s, u"start: if (a) return b;"_s, u"else c += d;"_s, u"}"_s },
            [](auto& run) { run.RemoveLinesAt(2, 2); } },
        { "a quote after the try a catch took along", { u"catch try "_s },
            [](auto& run) { run.TypeAt(0, 9, u"'"_s); } },
        { "a brace right after a comment's end", { u"f(a,"_s, u"catch /*"_s, u"  */}"_s },
            [](auto& run) { run.TypeAt(2, 0, u" "_s); } },
        { "an else typed before a catch that continued a try",
            { u"{"_s, u"catch "_s, u"try { f(); }"_s, u"catch (E) { g(); }"_s, u"}"_s },
            [](auto& run) { run.TypeAt(3, 0, u"else "_s); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case keeps one edit's effects out of the next.
        incremental::CIncrementalRun run(
            c.lines, [] { return MakeCSharpRootTag(); }, 1, {}, webtest::ScriptColoring());
        c.edit(run);
        // Checked after the edit, when the tags kept from the first colouring have met the changed
        // text.
        run.Check(0);
    }
}

// A case label that runs on (goto case "c";) is still open on the next
// line however that line came there: its end is read from the chain.
TEST_F(CSharpTagsTest, AnOpenCaseLabelColoursTheInsertedLineAfterIt)
{
    const QStringList lines = { u"switch (x)"_s, u"{"_s, u"goto case \"c\";"_s, u"case \"c\":"_s, u"}"_s };
    incremental::CIncrementalRun run(
        lines, [] { return MakeCSharpRootTag(); }, 1, {}, webtest::ScriptColoring());
    // The new line lands between the goto case and the label "c". It starts with a lone closer and
    // holds a label of its own, so its colours depend on what the line above left open.
    run.InsertLineAt(3, u")case 1:"_s);
    run.Check(0);
}
