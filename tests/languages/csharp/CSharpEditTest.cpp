#include "languages/csharp/CSharpEdit.h"

#include "DocumentTestSupport.h"
#include "TemplateViews.h"
#include "WebTestSupport.h"
#include "app/ProgramLinks.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/EditorCommandIds.h"
#include "languages/csharp/CSharpTags.h"
#include "platform/RuntimeClass.h"
#include "settings/TabOptionsDialog.h"
#include "text/DocumentColoring.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// C# files opened through the document manager: the C# template makes a C#
// document and editor, which gives the document its structure root once,
// colours from the shipped keyword files and indents as the user types.

namespace {

class CSharpEditTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        WireProgramLinks();
        ColorClassTable().DefineBuiltInClasses();
        LoadCSharpKeywords(ColorClassTable(), webtest::ToolsFolder());
    }
    void TearDown() override
    {
        m_views.clear();
        DocumentTest::TearDown();
    }

    // A view of the document made by the class name its template gives, as
    // the frame makes it, and configured.
    CSourceEdit* MakeView(CSourceDoc* document) { return webtest::MakeTemplateView(document, m_views); }

    std::vector<std::unique_ptr<CSourceEdit>> m_views;
};

} // namespace

TEST_F(CSharpEditTest, ACSharpFileOpensInTheCSharpEditorWithItsOwnRoot)
{
    CSourceDoc* first = Open(Write(u"First.cs"_s, "class A { int x; }\n"));
    CSourceDoc* second = Open(Write(u"Second.cs"_s, "class B { }\n"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsKindOf(CCSharpDoc::classCCSharpDoc));
    CSourceEdit* firstView = MakeView(first);
    ASSERT_NE(firstView, nullptr);
    EXPECT_TRUE(firstView->IsKindOf(CCSharpEdit::classCCSharpEdit));
    ASSERT_NE(MakeView(second), nullptr);
    CSyntaxTag* root = first->TextModel().Coloring().FirstTag();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsKindOf(CCSharpTag::classCCSharpTag));
    EXPECT_NE(second->TextModel().Coloring().FirstTag(), root);
    // A second window of the same document shares its root.
    ASSERT_NE(MakeView(first), nullptr);
    EXPECT_EQ(first->TextModel().Coloring().FirstTag(), root);
    first->TextModel().Coloring().ScanAll();
    EXPECT_EQ(RenderColorRuns(*first->TextModel().GetLine(0)),
        u"«csharp keywords|class» A { «csharp keywords|int» x; }"_s);
}

TEST_F(CSharpEditTest, EnterIndentsByTheStructureAndABraceMovesBack)
{
    CSourceDoc* document = Open(Write(u"Enter.cs"_s, "class A\n{\n    void F()\n    {\n        int x;\n"));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    ASSERT_NE(view, nullptr);
    view->SetTabWidths(4, 4);
    document->TextModel().Coloring().ScanAll();
    view->SetCaret(4, document->TextModel().GetLine(4)->Text().size(), CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(document->TextModel().GetLine(5)->Text(), u"        "_s);
    QTest::keyClicks(view, u"}"_s);
    EXPECT_EQ(document->TextModel().GetLine(5)->Text(), u"    }"_s);
}

TEST_F(CSharpEditTest, AWordBoundToAMissingClassColoursInTheDefaultClass)
{
    CSourceDoc* document = Open(Write(u"Bound.cs"_s, "Widget w;\n"));
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<CCSharpEdit*>(MakeView(document));
    ASSERT_NE(view, nullptr);
    view->BindKeyword(u"Widget"_s, u"no such class"_s);
    document->TextModel().Coloring().ScanAll();
    EXPECT_EQ(RenderColorRuns(*document->TextModel().GetLine(0)), u"«quoted string|Widget» w;"_s);
}

// Tab Options changed while a C# file is open: "Indent Case Labels" moves
// the labels and their statements one level in at the next Reformat.
TEST_F(CSharpEditTest, TabOptionsChangedWhileTheFileIsOpenIndentItFromThenOn)
{
    CSourceDoc* document
        = Open(Write(u"Options.cs"_s, "class A\n{\nvoid F()\n{\nswitch (x)\n{\ncase 1:\nbreak;\n}\n}\n}\n"));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    ASSERT_NE(view, nullptr);
    const auto reformatted = [&] {
        view->OnCommand(editorcmd::ReformatFile);
        QStringList lines;
        for (int n = 0; n < document->TextModel().LineCount(); ++n)
            lines << document->TextModel().GetLine(n)->Text();
        return lines;
    };
    QStringList expected = reformatted();
    ASSERT_GE(expected.size(), 8);
    ASSERT_EQ(expected[6].trimmed(), u"case 1:"_s);
    ASSERT_TRUE(EditTabOptions(view->EditorTemplate(), nullptr, [](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(u"1363"_s)->setChecked(true); // Indent Case Labels
        dialog.accept();
        return true;
    }));
    expected[6].prepend(u'\t');
    expected[7].prepend(u'\t');
    EXPECT_EQ(reformatted(), expected);
}
