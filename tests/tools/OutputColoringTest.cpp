#include "ColoringTestSupport.h"
#include "ShownOutputTab.h"
#include "documents/TextModel.h"
#include "editor/EditorLinks.h"
#include "languages/EditorColoring.h"
#include "languages/OutputKeywords.h"
#include "tools/OutputDoc.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Output tabs whose scanners come from the colouring layer, as the program
// wires it, with the output keyword map the test loads. The map is emptied
// again afterwards: the other tests see output as a Tools folder without the
// keyword folder "output" gives it.
class OutputKeywordColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEditorLinks links = m_saved;
        links.makeRootTag = &MakeDocumentRootTag;
        SetEditorLinks(std::move(links));
    }
    void TearDown() override
    {
        OutputKeywordMap().Clear();
        SetEditorLinks(m_saved);
    }

    static void LoadShippedKeywords()
    {
        ColorClassTable().DefineBuiltInClasses();
        LoadOutputKeywords(ColorClassTable(), testsupport::SourceDir() + u"/data/Tools"_s);
    }

    // Writes the lines to an empty tab as a tool's output comes, line by
    // line; answers the colours of each line once the tab has drawn them.
    // What the writing itself scanned is counted in `scansWhileWriting`.
    QStringList ShowOutput(COutputEdit& edit, const QStringList& lines)
    {
        CTextModel& text = edit.OutputDocument()->TextModel();
        const long long scansBefore = text.Coloring().RescanCount();
        for (const QString& line : lines)
            edit.AppendText(line, COutputEdit::OUTPUT_APPEND_LINE);
        scansWhileWriting = text.Coloring().RescanCount() - scansBefore;
        const int last = int(lines.size()) - 1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !text.IsLinePending(last); }, 5000));
        QStringList shown;
        for (int line = 0; line <= last; ++line)
            shown << RenderColorRuns(*text.GetLine(line));
        return shown;
    }
    QStringList ShowOutput(const QStringList& lines)
    {
        CShownOutputTab tab(600, 300);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab.window));
        return ShowOutput(*tab.edit, lines);
    }

    long long scansWhileWriting = -1;

private:
    const CEditorLinks m_saved = EditorLinks();
};

const QStringList ToolOutput = {
    u"Main.java:3: error: ';' expected"_s,
    u"Main.java:7: warning: [removal] Integer(int) in Integer has been deprecated"_s,
    u"1 error"_s,
    u"Exception in thread \"main\" java.lang.NullPointerException"_s,
    u"BUILD FAILED: errors 2, Warnings 0"_s,
};

} // namespace

TEST_F(OutputKeywordColours, ErrorAndWarningWordsAreColouredWhereTheyAreShown)
{
    LoadShippedKeywords();
    const QStringList expected = {
        u"Main.java:3: «output errors|error»: ';' expected"_s,
        u"Main.java:7: «output warnings|warning»: [removal] Integer(int) in Integer has been deprecated"_s,
        u"1 «output errors|error»"_s,
        u"«output errors|Exception» in thread \"main\" java.lang.NullPointerException"_s,
        u"BUILD «output errors|FAILED»: errors 2, Warnings 0"_s,
    };
    CShownOutputTab tab(600, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab.window));
    EXPECT_EQ(ShowOutput(*tab.edit, ToolOutput), expected);
    // Appending stays cheap: output is scanned where it is shown, never as it is written.
    EXPECT_EQ(scansWhileWriting, 0);
    // A tool's next run clears the tab first.
    tab.edit->ClearOutput();
    EXPECT_EQ(ShowOutput(*tab.edit, ToolOutput), expected);
    EXPECT_EQ(scansWhileWriting, 0);
}

// A command's long output costs no more than the lines the user looks at:
// the lines it scrolled past are coloured when they are shown.
TEST_F(OutputKeywordColours, LongOutputIsScannedOnlyWhereItIsShown)
{
    LoadShippedKeywords();
    CShownOutputTab tab(600, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab.window));
    COutputEditPanel& edit = *tab.edit;
    CTextModel& text = edit.OutputDocument()->TextModel();
    constexpr int Lines = 20000;
    QString output;
    for (int i = 0; i < Lines; ++i)
        output += u"step %1: error %1\n"_s.arg(i);
    edit.AppendText(output, COutputEdit::OUTPUT_APPEND_STREAM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.IsLinePending(Lines - 1); }, 5000));
    EXPECT_EQ(RenderColorRuns(*text.GetLine(Lines - 1)), u"step 19999: «output errors|error» 19999"_s);
    EXPECT_LT(text.Coloring().RescanCount(), 200);
    edit.ScrollTo(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.IsLinePending(0); }, 5000));
    EXPECT_EQ(RenderColorRuns(*text.GetLine(0)), u"step 0: «output errors|error» 0"_s);
    EXPECT_LT(text.Coloring().RescanCount(), 400);
}

TEST_F(OutputKeywordColours, WithoutOutputKeywordsOutputStaysPlainText)
{
    ASSERT_TRUE(OutputKeywordMap().IsEmpty());
    EXPECT_EQ(ShowOutput(ToolOutput), ToolOutput);
}
