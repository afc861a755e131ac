/*
 * Drives the view by command ids and simulated key presses, then compares the whole document text,
 * the selection and the modified flag with expected values. Every test starts from ViewOn, which
 * opens a document, keeps it in m_document and gives back a view with auto-indent off and widths
 * of 4. Tests that need another indent mode set it after that call, because ViewOn would overwrite
 * it. Several tests also run Undo, to prove that one user action made one undo step. Positions are
 * a line and a character, both counted from 0.
 */
#include "EditorTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorIndentCommands.h"
#include "editor/EditorUndoCommands.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Indent and Unindent of whole lines (the commands and Tab / Shift+Tab on a
// selection), Paste Indent, and the Escape word completion, through the
// view and its keys.

class IndentCompletionTest : public EditorTest {
protected:
    // Opens the text as a new document and points m_document at it, so after a second call in the
    // same test m_document no longer means the first document. Gives null when the document could
    // not be opened; callers assert on that before they use the view.
    CSourceEdit* ViewOn(const QByteArray& text)
    {
        // The counter goes up before the name is built: case1.txt, case2.txt and so on, so no two
        // documents of one test share a name.
        m_document = OpenText(text, u"case%1.txt"_s.arg(++m_files));
        if (!m_document)
            return nullptr;
        CSourceEdit* view = MakeView(m_document);
        // With auto-indent off, a test sees just the shift it asked for. The widths of 4 are what
        // the tables count on: one indent in spaces is four blanks, and Unindent on six blanks
        // leaves two.
        view->SetAutoIndentOption(0);
        view->SetTabWidths(4, 4);
        return view;
    }

    // The document of the latest ViewOn call.
    CSourceDoc* m_document = nullptr;
    int m_files = 0;
};

// Runs each row of the table on a fresh document, checks text and selection after the shift, then
// undoes it.
TEST_F(IndentCompletionTest, IndentAndUnindentShiftTheLinesATableSays)
{
    // The commands and the keys are separate actions because they treat a selection that ends at a
    // row start differently: the commands take that row too, the keys leave it out.
    enum Action { IndentCmd, UnindentCmd, TabKey, ShiftTabKey };
    struct Case {
        const char* name;
        const char* before;
        CTextPos from, to; // the selection
        Action action;
        bool spaces; // indent with spaces
        const char16_t* after;
        CTextPos selFrom, selTo; // the selection after
    };
    // With lines a, b, c, d and a selection from (0,0) to (2,0), Indent also shifts c and the
    // selection then ends at (2,2), the end of "\tc"; Tab leaves c and the end stays at (2,0). An
    // end inside a shifted row moves with its text: (1,3) in "  b" becomes (1,7) after four blanks
    // are added. Unindent takes a blank and the tab after it as one step, since together they fill
    // a single tab stop.
    const Case cases[] = {
        { "Indent takes the row the selection ends at the start of", "a\nb\nc\nd", { 0, 0 }, { 2, 0 },
            IndentCmd, false, u"\ta\n\tb\n\tc\nd", { 0, 0 }, { 2, 2 } },
        { "Tab leaves that row alone", "a\nb\nc\nd", { 0, 0 }, { 2, 0 }, TabKey, false, u"\ta\n\tb\nc\nd",
            { 0, 0 }, { 2, 0 } },
        { "Indent before an empty row leaves it", "a\nb\n\nd", { 0, 0 }, { 2, 0 }, IndentCmd, false,
            u"\ta\n\tb\n\nd", { 0, 0 }, { 2, 0 } },
        { "Indent with spaces", "a\n  b", { 0, 0 }, { 1, 3 }, IndentCmd, true, u"    a\n      b", { 0, 0 },
            { 1, 7 } },
        { "Unindent: a blank then a tab go together", " \tx\ny", { 0, 0 }, { 1, 1 }, UnindentCmd, false,
            u"x\ny", { 0, 0 }, { 1, 1 } },
        { "Unindent takes at most one indent width of blanks", "      x\n\t\ty\nz", { 0, 0 }, { 2, 0 },
            UnindentCmd, false, u"  x\n\ty\nz", { 0, 0 }, { 2, 1 } },
        { "Unindent never takes text", "x\n  y", { 0, 0 }, { 1, 3 }, ShiftTabKey, false, u"x\ny", { 0, 0 },
            { 1, 1 } },
        { "Shift+Tab ending at a row start", "\ta\n\tb\n\tc", { 0, 0 }, { 2, 0 }, ShiftTabKey, false,
            u"a\nb\n\tc", { 0, 0 }, { 2, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = ViewOn(c.before);
        ASSERT_NE(view, nullptr);
        view->SetIndentWithSpaces(c.spaces);
        view->SelectRange(c.from, c.to);
        switch (c.action) {
        case IndentCmd:
            // Only the commands have an enabled state to check first; the keys go straight to the
            // view.
            ASSERT_TRUE(view->UpdateCommand(editorcmd::Indent)->enabled);
            EXPECT_TRUE(view->OnCommand(editorcmd::Indent));
            break;
        case UnindentCmd:
            ASSERT_TRUE(view->UpdateCommand(editorcmd::Unindent)->enabled);
            EXPECT_TRUE(view->OnCommand(editorcmd::Unindent));
            break;
        case TabKey:
            QTest::keyClick(view, Qt::Key_Tab);
            break;
        case ShiftTabKey:
            // Qt reports Shift+Tab as Key_Backtab, so a Key_Tab with the Shift modifier would not
            // be the same event.
            QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        }
        EXPECT_EQ(DocumentLines(m_document).toStdString(), QString::fromUtf16(c.after).toStdString());
        EXPECT_EQ(view->GetSelStartLinePos(), c.selFrom);
        EXPECT_EQ(view->GetSelEndLinePos(), c.selTo);
        EXPECT_TRUE(m_document->IsModified());
        ExpectIndexConsistent(m_document);
        // One Undo takes the whole shift back.
        CEditorUndoCommands(*view).Undo();
        EXPECT_EQ(
            DocumentLines(m_document).toStdString(), QString(QString::fromLatin1(c.before)).toStdString());
        // Undo must also bring back the unmodified state, not just the old text.
        EXPECT_FALSE(m_document->IsModified());
    }
}

// Starts with states in which the commands are off, then shows that a good selection turns them on
// and that a locked document turns them off again.
TEST_F(IndentCompletionTest, IndentCommandsNeedALineStartSelectionAndAnEditableDocument)
{
    CSourceEdit* view = ViewOn("abc\ndef");
    ASSERT_NE(view, nullptr);
    view->SetCaretLine(0, 0, CaretScroll::Keep);
    EXPECT_FALSE(view->UpdateCommand(editorcmd::Indent)->enabled) << "nothing selected";
    view->SelectRange(CTextPos(0, 1), CTextPos(1, 2));
    EXPECT_FALSE(view->UpdateCommand(editorcmd::Unindent)->enabled) << "not at a line start";
    // The command is sent although it is disabled: OnCommand itself has to leave the text alone,
    // not only the menu state.
    view->OnCommand(editorcmd::Indent);
    EXPECT_EQ(DocumentLines(m_document), u"abc\ndef"_s);
    view->SelectRange(CTextPos(0, 0), CTextPos(1, 2));
    // Shows that this selection is good enough, so the refusals that follow come from the editing
    // lock alone.
    EXPECT_TRUE(view->UpdateCommand(editorcmd::Indent)->enabled);
    m_document->SetEditingAllowed(false);
    EXPECT_FALSE(view->UpdateCommand(editorcmd::Indent)->enabled);
    EXPECT_FALSE(view->UpdateCommand(editorcmd::ReformatFile)->enabled);
    // Called directly, past the command state, Reformat must still refuse and report false.
    EXPECT_FALSE(CEditorIndentCommands(*view).Reformat(-1, -1));
    EXPECT_EQ(DocumentLines(m_document), u"abc\ndef"_s);
}

TEST_F(IndentCompletionTest, IndentOfALongLineAndOfManyLines)
{
    // A line of a million characters and a hundred thousand lines shift whole.
    const QByteArray longLine(1'000'000, 'x');
    CSourceEdit* view = ViewOn(longLine + "\n" + NumberedText(100'000, "line "));
    ASSERT_NE(view, nullptr);
    view->SelectRange(CTextPos(0, 0), CTextPos(100'000, 10));
    view->OnCommand(editorcmd::Indent);
    EXPECT_EQ(m_document->TextModel().GetLine(0)->Length(), 1'000'001);
    EXPECT_EQ(m_document->TextModel().GetLine(100'000)->Text(), u"\tline 99999"_s);
    // No new selection is made: Unindent works on the one Indent left, which therefore must still
    // begin at a line start.
    view->OnCommand(editorcmd::Unindent);
    EXPECT_EQ(m_document->TextModel().GetLine(0)->Length(), 1'000'000);
    EXPECT_EQ(m_document->TextModel().GetLine(100'000)->Text(), u"line 99999"_s);
    ExpectIndexConsistent(m_document);
}

TEST_F(IndentCompletionTest, PasteIndentPastesAsOneUndoStepFromTheKeys)
{
    CSourceEdit* view = ViewOn("{\n}");
    ASSERT_NE(view, nullptr);
    view->SetAutoIndentOption(2);
    // The clipboard has to be filled before the state is asked for, since Paste Indent is disabled
    // while it is empty, as the end of this test checks.
    QGuiApplication::clipboard()->setText(u"one\ntwo\n"_s);
    EXPECT_TRUE(view->UpdateCommand(editorcmd::PasteIndent)->enabled);
    view->SetCaretLine(1, 0, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // The pasted text ends with a line break, so the closing brace moves down whole to a line of
    // its own.
    EXPECT_EQ(DocumentLines(m_document), u"{\none\ntwo\n}"_s);
    // Asserted, not just expected, because the next line goes through the top undo record.
    ASSERT_TRUE(view->Document()->TextModel().History().CanUndo());
    // The name on the undo step proves that the keys reached Paste Indent and not a plain paste.
    EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo Paste Indent"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentLines(m_document), u"{\n}"_s);
    EXPECT_FALSE(m_document->IsModified());

    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(view->UpdateCommand(editorcmd::PasteIndent)->enabled);
}

TEST_F(IndentCompletionTest, ANewLinesIndentIsMadeOfTheCharactersTheLinesAboveUse)
{
    struct Case {
        const char* name;
        const char* before;
        bool spacesSetting; // indent with spaces
        const char16_t* after;
    };
    // In the first row the setting asks for tabs, yet the new lines get the eight blanks of the
    // return line above. The second row is the reverse: two tabs are carried on although the
    // setting asks for spaces.
    const Case cases[] = {
        { "spaces above, tabs set", "def f(x):\n    if x:\n        return 1", false,
            u"def f(x):\n    if x:\n        return 1\n        pass\n        done" },
        { "tabs above, spaces set", "f() {\n\tif (x) {\n\t\treturn 1;", true,
            u"f() {\n\tif (x) {\n\t\treturn 1;\n\t\tpass\n\t\tdone" },
        { "an unindented line above looks further up", "if x:\n    y = 1\nz", false,
            u"if x:\n    y = 1\nz\npass\ndone" },
        { "blanks and tabs mixed above follow the setting", "a\n \tb", false,
            u"a\n \tb\n\t\tpass\n\t\tdone" },
        { "nothing indented above follows the setting", "a\nb", true, u"a\nb\npass\ndone" },
    };
    // Both modes must give the same text for every row.
    for (const int mode : { 1, 2 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", auto-indent mode " + std::to_string(mode));
            CSourceEdit* view = ViewOn(c.before);
            ASSERT_NE(view, nullptr);
            view->SetAutoIndentOption(mode);
            view->SetIndentWithSpaces(c.spacesSetting);
            // Return is pressed twice from the end of the text, so the second new line has to take
            // its indent with a line just typed above it.
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_Return);
            QTest::keyClicks(view, u"pass"_s);
            QTest::keyClick(view, Qt::Key_Return);
            QTest::keyClicks(view, u"done"_s);
            EXPECT_EQ(DocumentLines(m_document).toStdString(), QString::fromUtf16(c.after).toStdString());
        }
    }
}

TEST_F(IndentCompletionTest, AutoIndentSwitchesOffAndBackToTheKindsMode)
{
    CSourceEdit* view = ViewOn("x\n");
    ASSERT_NE(view, nullptr);
    view->SetAutoIndentOption(3);
    EXPECT_TRUE(view->UpdateCommand(editorcmd::AutoIndent)->checked);
    view->OnCommand(editorcmd::AutoIndent);
    EXPECT_EQ(view->AutoIndentOption(), 0);
    EXPECT_FALSE(view->UpdateCommand(editorcmd::AutoIndent)->checked);
    view->OnCommand(editorcmd::AutoIndent);
    // The expected mode is read from the template's settings, not from the 3 set by hand above.
    EXPECT_EQ(view->AutoIndentOption(), view->EditorTemplate()->TabSettings().autoIndentOption);
}

// For "pri" the offers come in document order: print, private, prize, then the typed "pri" again.
// The second print is skipped as a duplicate.
TEST_F(IndentCompletionTest, EscapeCyclesThroughTheWordsOfTheDocumentInOrder)
{
    CSourceEdit* view = ViewOn("x apriz print\nprivate print prize\npri");
    ASSERT_NE(view, nullptr);
    view->SetCaretLine(2, 3, CaretScroll::Keep);
    const auto escape = [&] { QTest::keyClick(view, Qt::Key_Escape); };
    escape();
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"print"_s)
        << "apriz is no word that starts with pri";
    // The caret stands behind the completed word, with its five characters.
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(2, 5));
    escape();
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"private"_s);
    escape();
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"prize"_s) << "print is not offered twice";
    escape();
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"pri"_s) << "no more: the inserted text goes";
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(2, 3));
    escape();
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"print"_s) << "and the next Escape starts over";

    // Another key ends the cycle: the next Escape completes the word now before the caret.
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClicks(view, u"pri"_s);
    escape();
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"print print"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"print pri"_s)
        << "a completion is an undo step of its own";
}

// In a pattern an unescaped $ would mean the end of a line and "$b" could never match, so the
// typed text must be searched for as it is.
TEST_F(IndentCompletionTest, CompletionTakesDollarsLiterallyAndChangesNothingWithoutAMatch)
{
    CSourceEdit* view = ViewOn("a$b1 $bc $bd\n$b");
    ASSERT_NE(view, nullptr);
    view->SetCaretLine(1, 2, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(m_document->TextModel().GetLine(1)->Text(), u"$bc"_s) << "a$b1 has $b inside a word";
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(m_document->TextModel().GetLine(1)->Text(), u"$bd"_s);

    // From here m_document is this second document, so the checks below are about it.
    CSourceEdit* other = ViewOn("alpha beta\nzz");
    ASSERT_NE(other, nullptr);
    other->SetCaretLine(1, 2, CaretScroll::Keep);
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_EQ(DocumentLines(m_document), u"alpha beta\nzz"_s);
    EXPECT_FALSE(m_document->IsModified());
    // After a blank there is no word to complete; with a selection Escape does nothing.
    other->SetCaretLine(0, 6, CaretScroll::Keep);
    QTest::keyClick(other, Qt::Key_Escape);
    other->SelectRange(CTextPos(0, 0), CTextPos(0, 2));
    QTest::keyClick(other, Qt::Key_Escape);
    // One comparison covers both key presses above.
    EXPECT_EQ(DocumentLines(m_document), u"alpha beta\nzz"_s);
}

// The only match stands behind a million other characters on the same line, so the search has to
// get through all of them.
TEST_F(IndentCompletionTest, CompletionFindsWordsOnAMillionCharacterLine)
{
    QByteArray text(1'000'000, 'y');
    text += " wordy\nwo";
    CSourceEdit* view = ViewOn(text);
    ASSERT_NE(view, nullptr);
    view->SetCaretLine(1, 2, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(m_document->TextModel().GetLine(1)->Text(), u"wordy"_s);
}
