/*
 * Writes small Java texts to files, opens them as documents and checks how the view made for them
 * colours and indents their lines. The tests share one path: Write and Open give a document,
 * MakeView gives its view with tab widths set and the text scanned, and keys or commands sent to
 * the view are judged by reading the lines back from the text model. The fixture holds the views
 * while the tests use plain pointers to them, so these are good until TearDown, which drops the
 * views before the base class cleans up.
 */
#include "java/editor/JavaSourceEdit.h"

#include "DocumentTestSupport.h"
#include "TemplateViews.h"
#include "WebTestSupport.h"
#include "app/ProgramLinks.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorUndoCommands.h"
#include "java/editor/JavaTags.h"
#include "platform/RuntimeClass.h"
#include "settings/TabOptionsDialog.h"
#include "text/DocumentColoring.h"
#include "text/TextLine.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Java files opened through the document manager: the Java template makes
// the Java editor, which gives the document its structure root, indents as
// the user types and re-indents the whole file as one undo step.

namespace {

class JavaSourceEditTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        WireProgramLinks();
        // Loaded before a view is made, because MakeView scans the text straight away and the
        // colour runs are named after the keyword group.
        webtest::LoadShippedKeywords();
    }
    void TearDown() override
    {
        // The views work on the documents, so they have to be gone before the base class takes
        // down what they refer to.
        m_views.clear();
        DocumentTest::TearDown();
    }

    // A view made by the class name the document's template gives, as the
    // frame makes it, and configured.
    CSourceEdit* MakeView(CSourceDoc* document)
    {
        // A null view is passed on unconfigured, and the tests stop at it with ASSERT_NE.
        CSourceEdit* view = webtest::MakeTemplateView(document, m_views);
        if (view) {
            view->SetTabWidths(4, 4);
            // Scans the whole text now, so that colours and structure are there when a test reads
            // them or asks for an indent.
            document->TextModel().Coloring().ScanAll();
        }
        return view;
    }

    // Copies the texts, so a list taken before a command can be compared after it.
    static QStringList Lines(CSourceDoc& document)
    {
        QStringList lines;
        for (int n = 0; n < document.TextModel().LineCount(); ++n)
            lines << document.TextModel().GetLine(n)->Text();
        return lines;
    }

    std::vector<std::unique_ptr<CSourceEdit>> m_views;
};

} // namespace

TEST_F(JavaSourceEditTest, AJavaFileOpensInTheJavaEditorWithAJavaRoot)
{
    CSourceDoc* document = Open(Write(u"A.java"_s, "public class A { int x; }\n"));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(CJavaSourceEdit::classCJavaSourceEdit));
    CSyntaxTag* root = document->TextModel().Coloring().FirstTag();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsKindOf(CJavaTag::classCJavaTag));
    // RenderColorRuns writes a coloured run as «group|text» and leaves other text as it is.
    EXPECT_EQ(RenderColorRuns(*document->TextModel().GetLine(0)),
        u"«java keywords|public» «java keywords|class» A { «java keywords|int» x; }"_s);
}

TEST_F(JavaSourceEditTest, EnterIndentsByTheStructureAndABraceMovesBack)
{
    CSourceDoc* document = Open(Write(u"Enter.java"_s, "class A {\n    void f() {\n        if (a) {\n"));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    ASSERT_NE(view, nullptr);
    view->SetCaret(2, document->TextModel().GetLine(2)->Text().size(), CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_Return);
    // Twelve spaces: the eight of the `if` line and one level of four for the block it opens.
    EXPECT_EQ(document->TextModel().GetLine(3)->Text(), u"            "_s);
    QTest::keyClicks(view, u"b();"_s);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, u"}"_s);
    // The line started with twelve spaces from Enter; typing the brace takes it back to eight,
    // level with its `if`.
    EXPECT_EQ(document->TextModel().GetLine(4)->Text(), u"        }"_s);
}

TEST_F(JavaSourceEditTest, ReformatIndentsEveryLineAsOneUndoStep)
{
    const QByteArray text = "class A {\nvoid f() {\nswitch (x) {\ncase 1:\na();\n}\n}\n}\n";
    CSourceDoc* document = Open(Write(u"Reformat.java"_s, text));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    ASSERT_NE(view, nullptr);
    const QStringList before = Lines(*document);
    EXPECT_TRUE(view->UpdateCommand(editorcmd::ReformatFile)->enabled);
    view->OnCommand(editorcmd::ReformatFile);
    EXPECT_EQ(Lines(*document),
        QStringList({ u"class A {"_s, u"\tvoid f() {"_s, u"\t\tswitch (x) {"_s, u"\t\tcase 1:"_s,
            u"\t\t\ta();"_s, u"\t\t}"_s, u"\t}"_s, u"}"_s }));
    // Six of the eight lines were changed, so a single Undo brings the text back only if they were
    // recorded as one step.
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Lines(*document), before);
}

// Tab Options changed while a Java file is open: the file indents by the new
// mode and brace and case settings at once, not only after it is reopened.
TEST_F(JavaSourceEditTest, TabOptionsChangedWhileTheFileIsOpenIndentItFromThenOn)
{
    const QByteArray text
        = "class A {\nvoid f() {\nswitch (x) {\ncase 1:\na();\n}\nif (b)\n{\nc();\n}\n}\n}\n";
    CSourceDoc* document = Open(Write(u"Options.java"_s, text));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    ASSERT_NE(view, nullptr);
    view->OnCommand(editorcmd::ReformatFile);
    // Pins the layout under the old options, so the difference further down can be put down to the
    // dialog.
    EXPECT_EQ(Lines(*document),
        QStringList(
            { u"class A {"_s, u"\tvoid f() {"_s, u"\t\tswitch (x) {"_s, u"\t\tcase 1:"_s, u"\t\t\ta();"_s,
                u"\t\t}"_s, u"\t\tif (b)"_s, u"\t\t{"_s, u"\t\t\tc();"_s, u"\t\t}"_s, u"\t}"_s, u"}"_s }));

    // The callback stands in for the user: it finds the controls by object name and accepts the
    // dialog.
    ASSERT_TRUE(EditTabOptions(view->EditorTemplate(), nullptr, [](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(u"1056"_s)->click(); // Smart (absolute)
        dialog.findChild<QCheckBox*>(u"1051"_s)->setChecked(true); // Indent Open Brace
        dialog.findChild<QCheckBox*>(u"1363"_s)->setChecked(true); // Indent Case Labels
        dialog.accept();
        return true;
    }));
    EXPECT_EQ(view->AutoIndentOption(), 3);
    view->OnCommand(editorcmd::ReformatFile);
    // The case label goes from two tabs to three and its body from three to four. The brace on its
    // own line under `if` moves to three, while c() and the closing brace stay.
    EXPECT_EQ(Lines(*document),
        QStringList(
            { u"class A {"_s, u"\tvoid f() {"_s, u"\t\tswitch (x) {"_s, u"\t\t\tcase 1:"_s, u"\t\t\t\ta();"_s,
                u"\t\t}"_s, u"\t\tif (b)"_s, u"\t\t\t{"_s, u"\t\t\tc();"_s, u"\t\t}"_s, u"\t}"_s, u"}"_s }));
}
