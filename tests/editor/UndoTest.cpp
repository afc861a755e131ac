/*
 * Types and presses keys in a view, runs undo, redo and repeat through CEditorUndoCommands, and
 * compares the whole text as DocumentLines gives it. Edit() opens the text and keeps the document,
 * so a test can look at the text, the modified flag and, through the view, the history.
 * DocumentLines puts breaks between lines but none after the last: text loaded as "a\nb\n" reads
 * back as "a\nb". The last test needs no view; it builds undo records directly and asks them for
 * their menu texts.
 */
#include "EditorTestSupport.h"
#include "base/ScriptCalls.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/ClipboardUndo.h"
#include "editor/EditorUndoCommands.h"
#include "editor/LineUndo.h"
#include "editor/OutlineUndo.h"
#include "editor/TypingUndo.h"
#include "editor/ViewUndo.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Undo, redo and repeat as a user meets them: typing runs merge into
// word-sized steps, every other key is a step of its own, script calls
// group their edits, and the modified flag follows the save point.

namespace {

// Sends one key click per character, so the text arrives as typing and not as a single insertion;
// the merging into steps is only exercised that way.
void Type(CSourceEdit& view, const QString& text)
{
    QTest::keyClicks(&view, text);
}

// Repeats the whole click, press and release, times times; 0 sends nothing.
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
    // The space closes the step "ab" and opens the next one, " cd", so the first undo takes the
    // space away along with the word.
    EXPECT_EQ(view->Document()->TextModel().History().UndoCount(), 2);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), u"ab"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), QString());
    CEditorUndoCommands(*view).Redo();
    CEditorUndoCommands(*view).Redo();
    EXPECT_EQ(DocumentLines(m_document), u"ab cd"_s);
    // Redo also puts the caret behind the restored text, at column 5.
    EXPECT_EQ(view->SelStart(), CRowPos(0, 5));
    ExpectIndexConsistent(m_document);
}

TEST_F(UndoTest, TypingAfterTheCaretMovedStartsANewStep)
{
    CSourceEdit* view = Edit("xx\nyy\n");
    view->SetCaret(0, 2, CaretScroll::Keep);
    Type(*view, u"ab"_s);
    // From column 4 the caret lands at the end of the shorter "yy". The move ends the run: ab and
    // c have no delimiter between them, so typed in one go they would be one step and the undo
    // would take both.
    Press(*view, Qt::Key_Down);
    Type(*view, u"c"_s);
    EXPECT_EQ(DocumentLines(m_document), u"xxab\nyyc"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), u"xxab\nyy"_s);
}

TEST_F(UndoTest, RepeatReplaysTheTypedRunWithItsBackspacesAtTheCaret)
{
    CSourceEdit* view = Edit("\n\n");
    Type(*view, u"ab"_s);
    // The Backspace does not cut the run in two: what Repeat types later is the whole "ac", not
    // just the c that follows the Backspace.
    Press(*view, Qt::Key_Backspace);
    Type(*view, u"c"_s);
    EXPECT_EQ(DocumentLines(m_document), u"ac\n"_s);
    view->SetCaret(1, 0, CaretScroll::Keep);
    CEditorUndoCommands(*view).Repeat();
    EXPECT_EQ(DocumentLines(m_document), u"ac\nac"_s);
    // A repeat of the repeat types the same run again.
    CEditorUndoCommands(*view).Repeat();
    EXPECT_EQ(DocumentLines(m_document), u"ac\nacac"_s);
    // Each repeat is a step of its own, so two undos empty the second line and leave the first as
    // it was typed.
    CEditorUndoCommands(*view).Undo();
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), u"ac\n"_s);
}

TEST_F(UndoTest, TheModifiedFlagFollowsTheSavePoint)
{
    CSourceEdit* view = Edit("one\n");
    EXPECT_FALSE(m_document->IsModified());
    view->SetCaret(0, 3, CaretScroll::Keep);
    Type(*view, u" two"_s);
    EXPECT_TRUE(m_document->IsModified());
    CEditorUndoCommands(*view).Undo();
    CEditorUndoCommands(*view).Undo();
    EXPECT_FALSE(m_document->IsModified()) << "back at the text as loaded";
    CEditorUndoCommands(*view).Redo();
    EXPECT_TRUE(m_document->IsModified());
    // Saving moves the save point to the present state. Undo, which led to an unmodified text
    // before, now leads away from one.
    ASSERT_TRUE(m_document->OnSaveDocument(m_document->GetPathName()));
    EXPECT_FALSE(m_document->IsModified());
    CEditorUndoCommands(*view).Undo();
    EXPECT_TRUE(m_document->IsModified()) << "undo past the save point";
    CEditorUndoCommands(*view).Redo();
    EXPECT_FALSE(m_document->IsModified()) << "redo back to the saved text";
    Type(*view, u"x"_s);
    // One undo is enough to get from the added x back to the saved state.
    CEditorUndoCommands(*view).Undo();
    EXPECT_FALSE(m_document->IsModified());
    // Typing into the saved word changes the state the save point names.
    Type(*view, u"!"_s);
    EXPECT_TRUE(m_document->IsModified());
}

TEST_F(UndoTest, AScriptCallGroupsItsEditsAndClearsTheRedoStack)
{
    CSourceEdit* view = Edit("abc\n");
    view->SetCaret(0, 3, CaretScroll::Keep);
    Type(*view, u"d"_s);
    CEditorUndoCommands(*view).Undo();
    // Makes sure there is something to redo, or the check after the script call would prove
    // nothing.
    ASSERT_TRUE(view->Document()->TextModel().History().CanRedo());
    EnterScriptCall();
    view->SetCaret(0, 0, CaretScroll::Keep);
    Type(*view, u"x"_s);
    // The x has shifted the text by one, so the end of "xabc" is column 4.
    view->SetCaret(0, 4, CaretScroll::Keep);
    Type(*view, u"y"_s);
    LeaveScriptCall();
    EXPECT_EQ(DocumentLines(m_document), u"xabcy"_s);
    // The undone d belonged at column 3, the end of "abc"; in "xabcy" that column lies between b
    // and c.
    EXPECT_FALSE(view->Document()->TextModel().History().CanRedo())
        << "redo would replay at positions the script moved";
    // With nothing left to redo, this call must leave the text alone.
    CEditorUndoCommands(*view).Redo();
    EXPECT_EQ(DocumentLines(m_document), u"xabcy"_s);
    // One undo takes back both y and x, although the caret was moved between them, which outside a
    // script call starts a new step.
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), u"abc"_s) << "the script's edits undo as one step";
    ExpectIndexConsistent(m_document);
}

// A group never repeats: with one on top the Repeat item is off and still
// reads "Repeat", not an empty label beside its key.
TEST_F(UndoTest, RepeatAfterAGroupIsOffAndKeepsItsLabel)
{
    CSourceEdit* view = Edit("abc\n");
    view->SetCaret(0, 3, CaretScroll::Keep);
    EnterScriptCall();
    // A script call makes a group even of a single typed character. Typed outside one, the d would
    // leave a typing record, which can repeat.
    Type(*view, u"d"_s);
    LeaveScriptCall();
    constexpr int EditRepeat = 57640;
    const std::optional<CCommandState> state = CEditorUndoCommands(*view).Update(EditRepeat);
    // Stops the test on an empty optional, since the lines below read through it.
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE(state->enabled);
    EXPECT_EQ(state->text, u"&Repeat"_s);
}

TEST_F(UndoTest, EnterWithSimpleAutoIndentIsTwoSteps)
{
    m_document = OpenText("\tif (x) {y}\n");
    ASSERT_NE(m_document, nullptr);
    CSourceEdit* view = MakeView(m_document);
    view->SetTabWidths(4, 4);
    view->SetAutoIndentOption(1);
    // Column 10 counts the tab as one character and lies between y and the closing brace.
    view->SetCaret(0, 10, CaretScroll::Keep);
    Press(*view, Qt::Key_Return);
    EXPECT_EQ(DocumentLines(m_document), u"\tif (x) {y\n\t}"_s);
    // The new line takes over the tab of the line above, so the caret stands behind it at column
    // 1.
    EXPECT_EQ(view->SelStart(), CRowPos(1, 1));
    // The break and the indent are separate steps: this undo removes only the tab and leaves the
    // brace on its own line, and the next one joins the lines.
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), u"\tif (x) {y\n}"_s) << "the indent first";
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), u"\tif (x) {y}"_s);
}

TEST_F(UndoTest, BackspaceOnAnIndentedBlankLineAboveRemovesItWholeAndUndoGivesItBack)
{
    CSourceEdit* view = Edit("a\n  \t\nb\n");
    view->SetCaret(2, 0, CaretScroll::Keep);
    // Simply joining the rows would leave "  \tb". A row above that holds nothing but blanks goes
    // away whole instead, and b stays at column 0.
    Press(*view, Qt::Key_Backspace);
    EXPECT_EQ(DocumentLines(m_document), u"a\nb"_s);
    EXPECT_EQ(view->SelStart(), CRowPos(1, 0));
    CEditorUndoCommands(*view).Undo();
    // The two spaces and the tab come back exactly, so undo must restore the blanks of the removed
    // row and not just a line break.
    EXPECT_EQ(DocumentLines(m_document), u"a\n  \t\nb"_s);
}

TEST_F(UndoTest, DeleteAfterTypingUndoesAsItsOwnStep)
{
    CSourceEdit* view = Edit("second\n");
    view->SetCaret(0, 1, CaretScroll::Keep);
    Type(*view, u"z"_s);
    // Delete takes the e behind the typed z. It does not merge into the typing step, so the first
    // undo brings back the e alone and the second removes the z.
    Press(*view, Qt::Key_Delete);
    EXPECT_EQ(DocumentLines(m_document), u"szcond"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document).toStdString(), "szecond");
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document).toStdString(), "second");
}

TEST_F(UndoTest, TypingAfterDeleteUndoesBackToTheDelete)
{
    CSourceEdit* view = Edit("second\n");
    view->SetCaret(0, 1, CaretScroll::Keep);
    Press(*view, Qt::Key_Delete);
    // The caret is at column 1 already; it is set there again before the typing.
    view->SetCaretLine(0, 1, CaretScroll::Keep);
    Type(*view, u"z"_s);
    EXPECT_EQ(DocumentLines(m_document), u"szcond"_s);
    // The count is read and not fixed. With two steps, one undo removes just the z and leaves
    // "scond"; with a single step it brings back the e as well and gives "second". In both cases
    // exactly one step must leave the stack.
    const int count = view->Document()->TextModel().History().UndoCount();
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(view->Document()->TextModel().History().UndoCount(), count - 1);
    EXPECT_EQ(DocumentLines(m_document).toStdString(), count == 2 ? "scond" : "second");
}

// The texts come from the records alone, so no editor or document is set up, and the positions a
// and b point into no text.
TEST(UndoRecordTexts, EachRecordNamesItsUndoRedoAndRepeatItems)
{
    const CTextPos a(0, 0);
    const CTextPos b(0, 2);
    struct Case {
        // The unique_ptr makes a Case impossible to copy, so the table is filled in place and
        // walked by reference.
        std::unique_ptr<CUndoRecord> record;
        QString undo;
        QString redo;
        QString repeat;
    };
    // In this table the undo and redo texts name the action throughout, while some records, such
    // as those for folding or indenting a line, have the bare "&Repeat". A group is labelled with
    // the name it was built with. A new kind of record needs its own row here to have its texts
    // checked.
    Case cases[] = {
        { std::make_unique<CTypingUndo>(a, u"x"_s), u"&Undo Typing"_s, u"&Redo Typing"_s,
            u"&Repeat Typing"_s },
        { std::make_unique<CReplaceUndo>(1, a, b, u"x"_s), u"&Undo Replace"_s, u"&Redo Replace"_s,
            u"&Repeat Replace"_s },
        { std::make_unique<CReplaceSelectionUndo>(a, b), u"&Undo Replace"_s, u"&Redo Replace"_s,
            u"&Repeat"_s },
        { std::make_unique<CDeleteUndo>(a, b), u"&Undo Delete"_s, u"&Redo Delete"_s, u"&Repeat Delete"_s },
        { std::make_unique<CDeleteLineUndo>(0), u"&Undo Delete"_s, u"&Redo Delete"_s, u"&Repeat Delete"_s },
        { std::make_unique<CInsertTabsUndo>(a), u"&Undo Insert Tabs"_s, u"&Redo Insert Tabs"_s,
            u"&Repeat Insert Tabs"_s },
        { std::make_unique<CNewLineUndo>(a), u"&Undo Insert New Line"_s, u"&Redo Insert New Line"_s,
            u"&Repeat Insert New Line"_s },
        { std::make_unique<CNewLineAboveUndo>(a), u"&Undo Insert New Line"_s, u"&Redo Insert New Line"_s,
            u"&Repeat Insert New Line"_s },
        { std::make_unique<CFoldedNewLineUndo>(a), u"&Undo Insert New Line"_s, u"&Redo Insert New Line"_s,
            u"&Repeat Insert New Line"_s },
        { std::make_unique<CTabLinesRightUndo>(a, b), u"&Undo Tab Lines Right"_s, u"&Redo Tab Lines Right"_s,
            u"&Repeat Tab Lines Right"_s },
        { std::make_unique<CTabLinesLeftUndo>(a, b), u"&Undo Tab Lines Left"_s, u"&Redo Tab Lines Left"_s,
            u"&Repeat Tab Lines Left"_s },
        { std::make_unique<CIndentLineUndo>(0, 1), u"&Undo Indent Line"_s, u"&Redo Indent Line"_s,
            u"&Repeat"_s },
        { std::make_unique<CPasteUndo>(a, b), u"&Undo Paste"_s, u"&Redo Paste"_s, u"&Repeat Paste"_s },
        { std::make_unique<CHtmlPasteUndo>(a, b, true), u"&Undo HTML Paste"_s, u"&Redo HTML Paste"_s,
            u"&Repeat HTML Paste"_s },
        { std::make_unique<CCutUndo>(a, b), u"&Undo Cut"_s, u"&Redo Cut"_s, u"&Repeat Cut"_s },
        { std::make_unique<CMoveUndo>(a, b, CTextPos(1, 0)), u"&Undo Move"_s, u"&Redo Move"_s,
            u"&Repeat Move"_s },
        { std::make_unique<CInsertFileUndo>(a, u"/nowhere.txt"_s, 0), u"&Undo Insert File"_s,
            u"&Redo Insert File"_s, u"&Repeat Insert File"_s },
        { std::make_unique<CSelectUndo>(a, b), u"&Undo Select"_s, u"&Redo Select"_s, u"&Repeat Select"_s },
        { std::make_unique<CFoldUndo>(0), u"&Undo Fold"_s, u"&Redo Fold"_s, u"&Repeat"_s },
        { std::make_unique<CUnfoldUndo>(0), u"&Undo Unfold"_s, u"&Redo Unfold"_s, u"&Repeat"_s },
        { std::make_unique<CXPromoteAllUndo>(), u"&Undo XPromoteAll"_s, u"&Redo XPromoteAll"_s,
            u"&Repeat"_s },
        { std::make_unique<CUndoGroup>(u"Paste Indent"_s), u"&Undo Paste Indent"_s, u"&Redo Paste Indent"_s,
            u"&Repeat"_s },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record->GetUndoText(), c.undo);
        EXPECT_EQ(c.record->GetRedoText(), c.redo) << c.undo.toStdString();
        EXPECT_EQ(c.record->GetRepeatText(), c.repeat) << c.undo.toStdString();
    }
    CUndoGroup group(u"Group"_s);
    // The null name takes the place of "Group"; the labels keep their verb and the space after it.
    group.SetName(QString());
    EXPECT_EQ(group.GetUndoText(), u"&Undo "_s) << "a null name counts as empty";
    EXPECT_EQ(group.GetRedoText(), u"&Redo "_s);
}
