/*
 * Feeds text and keys to an editor by several routes and checks the line text, the selection and
 * the status bar that result. Edit() opens a document in a view with auto indent off and remembers
 * the document, which Line() then reads. Commit() and AltKeypad() put together event sequences by
 * hand. Overwrite mode and the two preferences outlive a view, so TearDown puts them back for the
 * next test. The table tests open a new document for each case, under a file name made from the
 * case's name.
 */
#include "EditorTestSupport.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorTyping.h"
#include "editor/EditorUndoCommands.h"
#include "editor/KeypadEntry.h"
#include "platform/MessageHub.h"
#include "text/TextLine.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>

using namespace Qt::StringLiterals;

// How characters reach the text besides plain keys: composed text from an
// input method, overwrite mode, codes entered with Alt and the numeric
// keypad, typing held back while a script runs; and
// the Ctrl, Ctrl+Shift and Shift key tables.

namespace {

const QString OverwritePreference = u"Enable over write mode using the insert key"_s;

class TypingKeysTest : public EditorTest {
protected:
    void TearDown() override
    {
        CEditorTyping::SetOverwriteMode(false);
        SetNamedPreference(OverwritePreference, true);
        SetNamedPreference(CKeypadEntry::Preference(), false);
        EditorTest::TearDown();
    }

    // Returns null when the document does not open, so callers assert before they use the view. A
    // later call turns Line() to the new document.
    CSourceEdit* Edit(const QByteArray& text, const QString& name = u"typed.txt"_s)
    {
        m_document = OpenText(text, name);
        if (!m_document)
            return nullptr;
        CSourceEdit* view = MakeView(m_document);
        view->SetAutoIndentOption(0);
        return view;
    }
    // The line must exist, as the result of GetLine is used directly.
    QString Line(int number) const { return m_document->TextModel().GetLine(number)->Text(); }

    CSourceDoc* m_document = nullptr;
};

// Plays an input method's turn: a preedit with the first code unit, then the whole text as the
// commit string. The preedit must leave no trace in the text, or that first character would appear
// twice.
void Commit(CSourceEdit& view, const QString& text)
{
    QInputMethodEvent preedit(text.left(1), {});
    QCoreApplication::sendEvent(&view, &preedit);
    // This event carries an empty preedit, which ends the composition as the text is committed.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(&view, &commit);
}

// Alt held while the keypad keys go down and up, then Alt released; sent
// as they come from the keyboard, so that Alt stays down between the keys.
void AltKeypad(CSourceEdit& view, std::initializer_list<Qt::Key> keys)
{
    // KeypadModifier marks the digits as keypad keys and not those of the top row; the Alt flag
    // goes with each press and release.
    const Qt::KeyboardModifiers modifiers = Qt::AltModifier | Qt::KeypadModifier;
    for (const Qt::Key key : keys) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&view, &release);
    }
    // The release of Alt ends the entry, and the callers check the text after it.
    QKeyEvent alt(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &alt);
}

} // namespace

TEST_F(TypingKeysTest, ComposedTextFromAnInputMethodIsTypedLikeKeys)
{
    CSourceEdit* view = Edit("abc def\n");
    ASSERT_NE(view, nullptr);
    view->SetCaretLine(0, 3, CaretScroll::Keep);
    Commit(*view, u"é漢\U0001F600"_s);
    EXPECT_EQ(Line(0), u"abcé漢\U0001F600 def"_s);
    // Columns count UTF-16 units: 3 for "abc", 1 each for the next two characters and 2 for the
    // surrogate pair make 7.
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(0, 7));
    EXPECT_TRUE(m_document->IsModified());
    // Undoes until nothing is left, so the test does not depend on how many steps the composed
    // text makes.
    while (view->Document()->TextModel().History().CanUndo())
        CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Line(0), u"abc def"_s);
    EXPECT_FALSE(m_document->IsModified());
    // In overwrite mode composed text replaces what it types over.
    CEditorTyping::SetOverwriteMode(true);
    view->SetCaretLine(0, 0, CaretScroll::Keep);
    Commit(*view, u"XY"_s);
    // X and Y take the places of a and b, and the c behind them stays.
    EXPECT_EQ(Line(0), u"XYc def"_s);
}

TEST_F(TypingKeysTest, InsertTogglesOverwriteWhichReplacesCharactersAndAppendsAtTheLineEnd)
{
    CSourceEdit* view = Edit("xyz\nnext\n");
    ASSERT_NE(view, nullptr);
    view->SetCaretLine(0, 1, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_Insert);
    ASSERT_TRUE(CEditorTyping::IsOverwriteMode());
    QTest::keyClicks(view, u"ab"_s);
    EXPECT_EQ(Line(0), u"xab"_s);
    // a and b have replaced y and z, which brings the caret to the line end. Q finds no character
    // to replace there and must not swallow the line break.
    QTest::keyClicks(view, u"Q"_s);
    EXPECT_EQ(Line(0), u"xabQ"_s) << "at the line end the character is appended";
    EXPECT_EQ(Line(1), u"next"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Line(0), u"xab"_s) << "each replaced character is a step of its own";
    // This undo gives "xaz" and the next one "xyz"; in a merged run a single undo would have
    // restored both characters.
    CEditorUndoCommands(*view).Undo();
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Line(0), u"xyz"_s);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_FALSE(CEditorTyping::IsOverwriteMode());
    // With the preference off the Insert key only says so in the status bar.
    SetNamedPreference(OverwritePreference, false);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_FALSE(CEditorTyping::IsOverwriteMode());
    // Pending events are run before the status text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_frame.statusText, u"Insert key is disabled. Use the preferences dialog to enable it."_s);
}

TEST_F(TypingKeysTest, AltAndTheNumericKeypadTypeACharacterByItsCode)
{
    struct Case {
        const char* name;
        // The arrays behind these lists live as long as the table, because it is initialised in
        // place as an aggregate; a Case copied out of it would not keep them alive.
        std::initializer_list<Qt::Key> keys;
        const char16_t* typed;
    };
    // Hexadecimal 41 is 65, the code of A. Of 300 the low byte counts, 300 - 256 = 44, a comma.
    // Code 128 goes through Windows-1252, where it is the euro sign and not the control character
    // U+0080.
    const Case cases[] = {
        { "decimal 65", { Qt::Key_6, Qt::Key_5 }, u"A" },
        { "a leading 0 chooses decimal", { Qt::Key_0, Qt::Key_6, Qt::Key_5 }, u"A" },
        { "Decimal chooses hexadecimal", { Qt::Key_Period, Qt::Key_4, Qt::Key_1 }, u"A" },
        { "the low eight bits of 300", { Qt::Key_3, Qt::Key_0, Qt::Key_0 }, u"," },
        { "Windows-1252 above 127", { Qt::Key_1, Qt::Key_2, Qt::Key_8 }, u"\u20AC" },
    };
    SetNamedPreference(CKeypadEntry::Preference(), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = Edit("[]\n", QString::fromLatin1(c.name).replace(u' ', u'_') + u".txt"_s);
        ASSERT_NE(view, nullptr);
        view->SetCaretLine(0, 1, CaretScroll::Keep);
        AltKeypad(*view, c.keys);
        // The brackets on both sides show that one character came in at the caret and that the
        // digits themselves were not typed.
        EXPECT_EQ(Line(0), u'[' + QString::fromUtf16(c.typed) + u']');
    }
    // With the preference off the keys type nothing.
    SetNamedPreference(CKeypadEntry::Preference(), false);
    CSourceEdit* view = Edit("[]\n", u"off.txt"_s);
    ASSERT_NE(view, nullptr);
    view->SetCaretLine(0, 1, CaretScroll::Keep);
    AltKeypad(*view, { Qt::Key_6, Qt::Key_5 });
    EXPECT_EQ(Line(0), u"[]"_s);
}

TEST_F(TypingKeysTest, TypingHeldBackWhileAScriptRunsArrivesInOrderAfterwards)
{
    CSourceEdit* view = Edit("\n");
    ASSERT_NE(view, nullptr);
    // A last argument of 1 starts the hold, and 0 lifts it.
    platform::SendMessage(view->MessageHandle(), WM_IDE_DEFER_TYPING, 0, 1);
    QTest::keyClicks(view, u"abc"_s);
    // Runs pending events first, so that the empty line proves the keys are held and not merely
    // still queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(Line(0), QString()) << "nothing is typed while the script holds typing back";
    platform::SendMessage(view->MessageHandle(), WM_IDE_DEFER_TYPING, 0, 0);
    // The held keys are typed within the SendMessage call: no events are processed between it and
    // this check.
    EXPECT_EQ(Line(0), u"abc"_s) << "lifting the hold types what came meanwhile";
    QTest::keyClicks(view, u"d"_s);
    EXPECT_EQ(Line(0), u"abcd"_s);
}

TEST_F(TypingKeysTest, CtrlAndCtrlShiftKeysFollowTheirTables)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int line, column; // the caret before
        const char16_t* after; // the text after
        // The ends stand in document order, whichever way the caret went: Ctrl+Shift+Left from
        // column 8 gives start 6 and end 8. Equal ends mean a bare caret.
        int startLine, startColumn, endLine, endColumn; // the selection after
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // "two" starts at column 4 of the first line and "four" at column 6 of the second, which is
    // where the 4s and 6s in the table come from.
    const char16_t* const same = u"one two\nthree four";
    const Case cases[] = {
        { "Ctrl+Backspace deletes back to the word start", Qt::Key_Backspace, ctrl, 0, 6,
            u"one o\nthree four", 0, 4, 0, 4 },
        { "Ctrl+Delete deletes to the word end", Qt::Key_Delete, ctrl, 0, 0, u" two\nthree four", 0, 0, 0,
            0 },
        { "Ctrl+Left goes to the word start", Qt::Key_Left, ctrl, 1, 8, same, 1, 6, 1, 6 },
        { "Ctrl+Right goes to the next word", Qt::Key_Right, ctrl, 0, 1, same, 0, 4, 0, 4 },
        { "Ctrl+Home goes to the document start", Qt::Key_Home, ctrl, 1, 3, same, 0, 0, 0, 0 },
        { "Ctrl+End goes to the document end", Qt::Key_End, ctrl, 0, 3, same, 1, 10, 1, 10 },
        { "Ctrl+Up scrolls and leaves the caret", Qt::Key_Up, ctrl, 1, 2, same, 1, 2, 1, 2 },
        { "Ctrl+Shift+Right selects a word", Qt::Key_Right, ctrlShift, 0, 0, same, 0, 0, 0, 4 },
        { "Ctrl+Shift+Left selects back to the word start", Qt::Key_Left, ctrlShift, 1, 8, same, 1, 6, 1, 8 },
        { "Ctrl+Shift+End selects to the document end", Qt::Key_End, ctrlShift, 0, 4, same, 0, 4, 1, 10 },
        { "Ctrl+Shift+Home selects to the document start", Qt::Key_Home, ctrlShift, 1, 2, same, 0, 0, 1, 2 },
        { "Ctrl+Shift+Down does nothing", Qt::Key_Down, ctrlShift, 0, 2, same, 0, 2, 0, 2 },
        { "Shift+End selects to the line end", Qt::Key_End, Qt::ShiftModifier, 0, 4, same, 0, 4, 0, 7 },
        { "Shift+Home selects to the line start", Qt::Key_Home, Qt::ShiftModifier, 1, 3, same, 1, 0, 1, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view
            = Edit("one two\nthree four", QString::fromLatin1(c.name).replace(u' ', u'_') + u".txt"_s);
        ASSERT_NE(view, nullptr);
        view->SetCaretLine(c.line, c.column, CaretScroll::Keep);
        QTest::keyClick(view, c.key, c.modifiers);
        // Both lines are read in each case, so a case added here must not join them. The
        // std::string form prints readably when a check fails.
        EXPECT_EQ((Line(0) + u'\n' + Line(1)).toStdString(), QString::fromUtf16(c.after).toStdString());
        EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(c.startLine, c.startColumn));
        EXPECT_EQ(view->GetSelEndLinePos(), CTextPos(c.endLine, c.endColumn));
        ExpectIndexConsistent(m_document);
    }
}
