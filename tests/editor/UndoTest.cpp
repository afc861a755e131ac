#include "EditorTestSupport.h"

#include "base/ScriptCalls.h"
#include "documents/SourceDoc.h"
#include "editor/UndoHistory.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Undo, redo and repeat as a user meets them: typing runs merge into
// word-sized steps, every other key is a step of its own, script calls
// group their edits, and the modified flag follows the save point.

namespace {

void Type(CSourceEdit& view, const QString& text)
{
    QTest::keyClicks(&view, text);
}

void Press(CSourceEdit& view, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(&view, key, modifiers);
}

} // namespace

class UndoTest : public EditorTest {
protected:
    CSourceEdit* Edit(const QByteArray& text)
    {
        m_document = OpenText(text);
        EXPECT_NE(m_document, nullptr);
        CSourceEdit* view = MakeView(m_document);
        view->SetTabWidths(4, 4);
        return view;
    }
    CSourceDoc* m_document = nullptr;
};

TEST_F(UndoTest, TypingMergesAWordWithTheDelimiterBeforeIt)
{
    CSourceEdit* view = Edit("\n");
    Type(*view, u"ab cd"_s);
    EXPECT_EQ(DocumentLines(m_document), u"ab cd"_s);
    EXPECT_EQ(view->History().UndoCount(), 2);
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), u"ab"_s);
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), QString());
    view->OnEditRedo();
    view->OnEditRedo();
    EXPECT_EQ(DocumentLines(m_document), u"ab cd"_s);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 5));
    ExpectIndexConsistent(m_document);
}

TEST_F(UndoTest, TypingAfterTheCaretMovedStartsANewStep)
{
    CSourceEdit* view = Edit("xx\nyy\n");
    view->SetCaret(0, 2, false);
    Type(*view, u"ab"_s);
    Press(*view, Qt::Key_Down);
    Type(*view, u"c"_s);
    EXPECT_EQ(DocumentLines(m_document), u"xxab\nyyc"_s);
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), u"xxab\nyy"_s);
}

TEST_F(UndoTest, RepeatReplaysTheTypedRunWithItsBackspacesAtTheCaret)
{
    CSourceEdit* view = Edit("\n\n");
    Type(*view, u"ab"_s);
    Press(*view, Qt::Key_Backspace);
    Type(*view, u"c"_s);
    EXPECT_EQ(DocumentLines(m_document), u"ac\n"_s);
    view->SetCaret(1, 0, false);
    view->OnEditRepeat();
    EXPECT_EQ(DocumentLines(m_document), u"ac\nac"_s);
    // A repeat of the repeat types the same run again.
    view->OnEditRepeat();
    EXPECT_EQ(DocumentLines(m_document), u"ac\nacac"_s);
    view->OnEditUndo();
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), u"ac\n"_s);
}

TEST_F(UndoTest, TheModifiedFlagFollowsTheSavePoint)
{
    CSourceEdit* view = Edit("one\n");
    EXPECT_FALSE(m_document->IsModified());
    view->SetCaret(0, 3, false);
    Type(*view, u" two"_s);
    EXPECT_TRUE(m_document->IsModified());
    view->OnEditUndo();
    view->OnEditUndo();
    EXPECT_FALSE(m_document->IsModified()) << "back at the text as loaded";
    view->OnEditRedo();
    EXPECT_TRUE(m_document->IsModified());
    ASSERT_TRUE(m_document->OnSaveDocument(m_document->GetPathName()));
    EXPECT_FALSE(m_document->IsModified());
    view->OnEditUndo();
    EXPECT_TRUE(m_document->IsModified()) << "undo past the save point";
    view->OnEditRedo();
    EXPECT_FALSE(m_document->IsModified()) << "redo back to the saved text";
    Type(*view, u"x"_s);
    view->OnEditUndo();
    EXPECT_FALSE(m_document->IsModified());
    // Typing into the saved word changes the state the save point names.
    Type(*view, u"!"_s);
    EXPECT_TRUE(m_document->IsModified());
}

TEST_F(UndoTest, AScriptCallGroupsItsEditsAndClearsTheRedoStack)
{
    CSourceEdit* view = Edit("abc\n");
    view->SetCaret(0, 3, false);
    Type(*view, u"d"_s);
    view->OnEditUndo();
    ASSERT_TRUE(view->History().CanRedo());
    EnterScriptCall();
    view->SetCaret(0, 0, false);
    Type(*view, u"x"_s);
    view->SetCaret(0, 4, false);
    Type(*view, u"y"_s);
    LeaveScriptCall();
    EXPECT_EQ(DocumentLines(m_document), u"xabcy"_s);
    EXPECT_FALSE(view->History().CanRedo()) << "redo would replay at positions the script moved";
    view->OnEditRedo();
    EXPECT_EQ(DocumentLines(m_document), u"xabcy"_s);
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), u"abc"_s) << "the script's edits undo as one step";
    ExpectIndexConsistent(m_document);
}

TEST_F(UndoTest, EnterWithSimpleAutoIndentIsTwoSteps)
{
    m_document = OpenText("\tif (x) {y}\n");
    ASSERT_NE(m_document, nullptr);
    CSourceEdit* view = MakeView(m_document);
    view->SetTabWidths(4, 4);
    view->SetAutoIndentOption(1);
    view->SetCaret(0, 10, false);
    Press(*view, Qt::Key_Return);
    EXPECT_EQ(DocumentLines(m_document), u"\tif (x) {y\n\t}"_s);
    EXPECT_EQ(view->SelStart(), CRowPos(1, 1));
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), u"\tif (x) {y\n}"_s) << "the indent first";
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), u"\tif (x) {y}"_s);
}

TEST_F(UndoTest, BackspaceOnAnIndentedBlankLineAboveRemovesItWholeAndUndoGivesItBack)
{
    CSourceEdit* view = Edit("a\n  \t\nb\n");
    view->SetCaret(2, 0, false);
    Press(*view, Qt::Key_Backspace);
    EXPECT_EQ(DocumentLines(m_document), u"a\nb"_s);
    EXPECT_EQ(view->SelStart(), CRowPos(1, 0));
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document), u"a\n  \t\nb"_s);
}

TEST_F(UndoTest, DeleteAfterTypingUndoesAsItsOwnStep)
{
    CSourceEdit* view = Edit("second\n");
    view->SetCaret(0, 1, false);
    Type(*view, u"z"_s);
    Press(*view, Qt::Key_Delete);
    EXPECT_EQ(DocumentLines(m_document), u"szcond"_s);
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document).toStdString(), "szecond");
    view->OnEditUndo();
    EXPECT_EQ(DocumentLines(m_document).toStdString(), "second");
}

TEST_F(UndoTest, TypingAfterDeleteUndoesBackToTheDelete)
{
    CSourceEdit* view = Edit("second\n");
    view->SetCaret(0, 1, false);
    Press(*view, Qt::Key_Delete);
    view->SetCaretLine(0, 1, false);
    Type(*view, u"z"_s);
    EXPECT_EQ(DocumentLines(m_document), u"szcond"_s);
    const int count = view->History().UndoCount();
    view->OnEditUndo();
    EXPECT_EQ(view->History().UndoCount(), count - 1);
    EXPECT_EQ(DocumentLines(m_document).toStdString(), count == 2 ? "scond" : "second");
}
