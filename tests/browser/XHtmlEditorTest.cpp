/*
 * Drives a visual HTML editor through its page, its commands and its dialogs, and checks what ends
 * up in the document's source text. A test writes a page to a file, opens it in the visual view,
 * and changes or reads the page by scripts run in it. Showing the source tab stores the page's
 * changes, so source text read before that call is the reference for the comparison after it. The
 * view, the document, the tabs and the recorded message boxes come from the fixture. Tests that
 * drag with the mouse wait for the page's designer objects before they send events.
 */
#include "XHtmlEditorFixture.h"
#include "base/HelperPreferences.h"
#include "browser/VisualSourceSync.h"
#include "browser/XHtmlUndoRecord.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindReplaceDialog.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"
#include "platform/automation/Dispatch.h"
#include "scripting/objects/web/XHtmlEditorDispatch.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

// Looking at a page must cost nothing: the trip to the source tab and back leaves the same text,
// an empty undo history and an unmarked document, although the page was in design mode all the
// while.
TEST_F(XHtmlEditorTest, AnUnchangedPageLeavesTheSourceAsItWas)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString before = m_document->Text();
    EXPECT_EQ(Evaluate(u"document.designMode"_s), u"on"_s);
    ShowSource();
    EXPECT_EQ(m_document->Text(), before);
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
    EXPECT_FALSE(m_document->IsModified());
    // Back on an unchanged source, the page is not loaded again.
    QSignalSpy loaded(m_visual, &CXHtmlEditor::PageLoaded);
    m_tabs->setCurrentWidget(m_visual);
    // The wait has to run out: it ends early only when a page load finishes, so a passing run
    // spends the whole half second here.
    EXPECT_FALSE(loaded.wait(500));
}

// The page is changed by a script instead of keys, so the test covers the way from the page to the
// source without depending on keyboard focus.
TEST_F(XHtmlEditorTest, AnEditLandsInTheSourceAsOneStepAndNothingElseMoves)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString before = m_document->Text();
    Evaluate(u"document.getElementById('second').innerHTML = 'Second, <b>bold</b> paragraph.'"_s);
    ShowSource();
    const QString after = m_document->Text();
    // The expected text is the old source with one replacement, so a blank, tag or line break
    // altered anywhere else fails the comparison. The page was given a lower-case b and the source
    // must hold B, while the paragraph's own tags stay lower-case as they were written.
    EXPECT_EQ(after, QString(before).replace(u"Second paragraph."_s, u"Second, <B>bold</B> paragraph."_s));
    EXPECT_TRUE(m_document->IsModified());
    ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
    EXPECT_EQ(m_document->Text(), before) << "one undo takes the whole visual edit back";
    // With the history empty again after a single undo, the store can have added just one step.
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
}

// The preference "Upper Case HTML Tags" (on unless the user turns it off)
// decides the case of the tag names an edit stores.
TEST_F(XHtmlEditorTest, AnEditStoresTagNamesInTheCaseThePreferenceAsks)
{
    // Each value gets its own file name, so the second pass does not write over the page of the
    // first. The order matters too: the loop ends with the preference on, which is its default.
    for (const bool upper : { false, true }) {
        SCOPED_TRACE(upper);
        SetNamedPreference(u"Upper Case HTML Tags"_s, upper);
        ASSERT_NE(OpenVisual(Write(upper ? u"upper.html"_s : u"lower.html"_s, Page)), nullptr);
        const QString before = m_document->Text();
        Evaluate(u"document.getElementById('second').innerHTML = 'Second, <b>bold</b> paragraph.'"_s);
        ShowSource();
        EXPECT_EQ(m_document->Text().toStdString(),
            QString(before)
                .replace(u"Second paragraph."_s,
                    upper ? u"Second, <B>bold</B> paragraph."_s : u"Second, <b>bold</b> paragraph."_s)
                .toStdString());
    }
}

// Enter in a paragraph and a few words, the way a user adds a paragraph:
// the new paragraph goes into the source on a line of its own, the lines
// around it as they were.
TEST_F(XHtmlEditorTest, AParagraphTypedAfterABlockIsStoredOnALineOfItsOwn)
{
    // The patterns leave open what the engine may choose. It may write a space at the edge of a
    // text as a plain blank or as &nbsp;, and the new paragraph may carry attributes. The opening
    // tag of the second paragraph is matched exactly, since that part of the line was not edited.
    const struct {
        const char16_t* what;
        // Offset 6 is just behind "Second" in "Second paragraph.". Enter there leaves "Second" on
        // the first line and moves " paragraph." to the new one, where the typed word goes in
        // front of it: "Third paragraph.".
        int caret; // in the second paragraph's text; -1 at its end
        const char16_t* typedFirst; // before Enter
        const char16_t* secondLine; // patterns of the two lines stored for the paragraph
        const char16_t* nextLine;
    } rows[] = {
        { u"Enter at the end", -1, u"", uR"(^<p id=second>Second paragraph\.</p>$)",
            uR"(^<P[^>]*>Third</[pP]>$)" },
        { u"words at the end, then Enter", -1, u" more",
            uR"(^<p id=second>Second paragraph\.( |&nbsp;)more</P>$)", uR"(^<P[^>]*>Third</[pP]>$)" },
        { u"Enter in the middle", 6, u"", uR"(^<p id=second>Second</P>$)",
            uR"(^<P[^>]*>Third( |&nbsp;)paragraph\.</p>$)" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.what).toStdString());
        ASSERT_NE(OpenVisual(Write(QString::fromUtf16(row.what) + u".html"_s, Page)), nullptr);
        const QStringList before = m_document->Text().split(u'\n');
        QWidget* keys = m_visual->Browser().focusProxy();
        ASSERT_NE(keys, nullptr);
        keys->setFocus();
        // The caret is a piece of script, not a number, so that the end of the text can be asked
        // of the page itself. It is put into the script below twice, once to set the caret and
        // once to check it.
        const QString caret = row.caret < 0 ? u"p.firstChild.length"_s : QString::number(row.caret);
        // Setting the caret is repeated until the page reports it at the wanted offset. Without
        // that check the paragraph could be split at a wrong place, and the patterns would fail
        // for a reason that has nothing to do with storing.
        ASSERT_TRUE(WaitFor(u"(function () { const p = document.getElementById('second');"
                            " getSelection().collapse(p.firstChild, %1);"
                            " return getSelection().focusOffset === %1; })()"_s.arg(caret)));
        // Typed as the editor types and breaks a paragraph: keys sent to the
        // engine get lost now and then when the machine is busy.
        ASSERT_TRUE(BrowserTest::Evaluate(m_visual->Browser(),
            u"(function () { const typed = '%1';"
            " if (typed) document.execCommand('insertText', false, typed);"
            " document.execCommand('insertParagraph');"
            " document.execCommand('insertText', false, 'Third');"
            " return document.body.innerText.includes('Third'); })()"_s.arg(
                QString::fromUtf16(row.typedFirst)))
                        .toBool());
        ShowSource();
        const QStringList after = m_document->Text().split(u'\n');
        const qsizetype second = before.indexOf(u"<p id=second>Second paragraph.</p>"_s);
        ASSERT_GE(second, 0);
        // This must stop the test and not just report. The row found at index second is at most
        // the last of the old lines, so one more line in the new text is what makes after[second +
        // 1] a valid index.
        ASSERT_EQ(after.size(), before.size() + 1) << m_document->Text().toStdString();
        EXPECT_EQ(after.mid(0, second), before.mid(0, second));
        EXPECT_TRUE(QRegularExpression(QString::fromUtf16(row.secondLine)).match(after[second]).hasMatch())
            << after[second].toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf16(row.nextLine)).match(after[second + 1]).hasMatch())
            << after[second + 1].toStdString();
        // The new paragraph took one extra line, so the rest of the old text is found one line
        // further down: old line second + 1 is now line second + 2.
        EXPECT_EQ(after.mid(second + 2), before.mid(second + 1));
    }
}

// Design mode off keeps the user's keys out, but a script can still change the page. The store has
// to hold such a change back by itself, which is why the page is changed here before the source is
// shown.
TEST_F(XHtmlEditorTest, AReadOnlyDocumentCannotBeChangedInTheVisualTab)
{
    ASSERT_NE(OpenVisual(Write(u"locked.html"_s, Page), false), nullptr);
    EXPECT_EQ(Evaluate(u"document.designMode"_s), u"off"_s);
    const QString before = m_document->Text();
    Evaluate(u"document.getElementById('second').textContent = 'changed by a script'"_s);
    ShowSource();
    EXPECT_EQ(m_document->Text(), before);
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
}

// Both sides are changed before the store: the page by a script, the source by an inserted
// comment. Neither may silently win, so the store has to ask, and the answer No must leave the
// source as typed and be reported as a failed store.
TEST_F(XHtmlEditorTest, AStoreAsksWhenTheSourceChangedMeanwhile)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    Evaluate(u"document.getElementById('second').textContent = 'visual'"_s);
    m_document->TextModel().InsertText(u"<!-- typed -->"_s, CTextPos { 0, 0 });
    const QString typed = m_document->Text();
    // The answer is queued before the store because the box is answered while StoreToSource runs.
    m_boxes.answers.push_back(platform::IDNO);
    EXPECT_FALSE(m_visual->StoreToSource());
    EXPECT_EQ(m_boxes.asked.size(), 1);
    // The second button has to be the default, so that a hasty Enter does not choose Yes and lose
    // the text typed in the source.
    EXPECT_TRUE(m_boxes.types.value(0) & platform::MB_DEFBUTTON2) << "Yes may write over the change";
    EXPECT_EQ(m_document->Text(), typed);
}

namespace {

// Selects the text of the element with that id in the page.
QString SelectTextOf(const char16_t* id)
{
    // This only builds the script; the caller runs it and gets the selected text back, which lets
    // a test check the selection in the same step. The old ranges are removed first because
    // Chromium keeps a single range and ignores one added to it.
    return u"(function () { const e = document.getElementById('%1'); const r = document.createRange();"
           " r.selectNodeContents(e); const s = getSelection(); s.removeAllRanges(); s.addRange(r);"
           " return s.toString(); })()"_s.arg(QStringView(id));
}

// A collapsed selection between "Se" and "cond" in the second paragraph: there is a caret, but
// nothing is selected.
constexpr char16_t Caret[] = u"getSelection().collapse(document.getElementById('second').firstChild, 2)";

} // namespace

// Delete and Cut are kept as records of the view's own, apart from the engine's undo. The last
// record gives the Undo command its text, and undoing takes the records back from the newest to
// the oldest, so Cut has to return before Delete.
TEST_F(XHtmlEditorTest, DeleteAndCutAreStepsTheUndoCommandNamesAndTakesBack)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString paragraph = u"document.getElementById('second').textContent"_s;
    ASSERT_EQ(Evaluate(SelectTextOf(u"second")), u"Second paragraph."_s);
    ASSERT_TRUE(m_visual->UpdateCommand(CXHtmlEditor::ClearCommand)->enabled);
    // The selection made above is what enables the command. One record must come of it, and from
    // then on the menu text names the step.
    EXPECT_TRUE(m_visual->OnCommand(CXHtmlEditor::ClearCommand));
    EXPECT_EQ(Evaluate(paragraph), QString());
    ASSERT_EQ(m_visual->UndoRecords().size(), 1u);
    EXPECT_EQ(m_visual->UpdateCommand(CXHtmlEditor::UndoCommand)->text, u"&Undo Delete"_s);

    // A Cut right after is a second step of the view's; both come back in turn.
    ASSERT_EQ(Evaluate(SelectTextOf(u"first")).toString().left(5), u"First"_s);
    m_visual->OnCommand(CXHtmlEditor::CutCommand);
    // The engine hands the cut content to the clipboard a moment later.
    ASSERT_TRUE_WITHIN(QApplication::clipboard()->text().startsWith(u"First"_s), 20000);
    // The count shows that the Cut was added to the Delete and did not replace it; the two undo
    // calls below rely on both being there.
    ASSERT_EQ(m_visual->UndoRecords().size(), 2u);
    EXPECT_EQ(m_visual->UpdateCommand(CXHtmlEditor::UndoCommand)->text, u"&Undo Cut"_s);
    m_visual->OnCommand(CXHtmlEditor::UndoCommand);
    EXPECT_TRUE(
        Evaluate(u"document.getElementById('first').textContent"_s).toString().startsWith(u"First"_s));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"First"_s)) << "the cut content stays";
    EXPECT_EQ(m_visual->UpdateCommand(CXHtmlEditor::UndoCommand)->text, u"&Undo Delete"_s);
    m_visual->OnCommand(CXHtmlEditor::UndoCommand);
    EXPECT_EQ(Evaluate(paragraph), u"Second paragraph."_s);
    EXPECT_EQ(Evaluate(u"getSelection().toString()"_s), u"Second paragraph."_s)
        << "the restored text is selected";
    EXPECT_TRUE(m_visual->UndoRecords().empty());
}

// Two kinds of undo meet here: the view's record of the Delete and the engine's own history. Once
// the engine makes a newer step, the view has to drop its records, or Undo would bring back the
// deleted text before the bold that came after it.
TEST_F(XHtmlEditorTest, TypingAfterADeleteMakesTheUndoCommandTheEnginesAgain)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    Evaluate(SelectTextOf(u"second"));
    m_visual->OnCommand(CXHtmlEditor::ClearCommand);
    Evaluate(SelectTextOf(u"first"));
    Evaluate(u"document.execCommand('bold')"_s);
    // The engine's change reaches the view with a delay, so the plain command text is waited for
    // before the records are checked and Undo is run.
    EXPECT_TRUE(WaitForUndoText(u"&Undo"_s));
    EXPECT_TRUE(m_visual->UndoRecords().empty());
    m_visual->OnCommand(CXHtmlEditor::UndoCommand);
    EXPECT_EQ(Evaluate(u"document.getElementById('first').innerHTML.includes('<b>')"_s), false);
    EXPECT_EQ(Evaluate(u"document.getElementById('second').textContent"_s), QString())
        << "the engine's undo took back the latest step only";
}

// The clipboard is filled with a known text first, so that a Cut which wrote even an empty
// selection to it would show.
TEST_F(XHtmlEditorTest, CutWithNothingSelectedLeavesTheClipboardAsItWas)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    QApplication::clipboard()->setText(u"kept"_s);
    Evaluate(QString::fromUtf16(Caret));
    EXPECT_FALSE(m_visual->UpdateCommand(CXHtmlEditor::CutCommand)->enabled);
    // Both commands are run although Cut has just reported itself disabled. The disabled state
    // only greys the menu entry, so the command itself also has to do nothing when it is called.
    m_visual->OnCommand(CXHtmlEditor::CutCommand);
    m_visual->OnCommand(CXHtmlEditor::ClearCommand);
    EXPECT_EQ(QApplication::clipboard()->text(), u"kept"_s);
    EXPECT_TRUE(m_visual->UndoRecords().empty());
    EXPECT_EQ(Evaluate(u"document.getElementById('second').textContent"_s), u"Second paragraph."_s);
}

// Text is selected here, so Delete is disabled because the document is read-only and not for want
// of a selection. Running it anyway must neither change the page nor leave an undo record.
TEST_F(XHtmlEditorTest, DeleteInAReadOnlyDocumentChangesNothing)
{
    ASSERT_NE(OpenVisual(Write(u"locked.html"_s, Page), false), nullptr);
    Evaluate(SelectTextOf(u"second"));
    EXPECT_FALSE(m_visual->UpdateCommand(CXHtmlEditor::ClearCommand)->enabled);
    EXPECT_FALSE(m_visual->UpdateCommand(CXHtmlEditor::PasteCommand)->enabled);
    EXPECT_FALSE(m_visual->UpdateCommand(CXHtmlEditor::ReplaceCommand)->enabled);
    m_visual->OnCommand(CXHtmlEditor::ClearCommand);
    EXPECT_EQ(Evaluate(u"document.getElementById('second').textContent"_s), u"Second paragraph."_s);
    EXPECT_TRUE(m_visual->UndoRecords().empty());
}

// Goes through Find Next, Replace Next and Replace All on one page, each step working on what the
// last one left. Only at the end is the source shown, and it has to receive the replacements of
// both ways together.
TEST_F(XHtmlEditorTest, FindAndReplaceWorkOnThePageText)
{
    CFindSettings settings;
    CFindSettings::SetInstance(&settings);
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    // The spy is made before the search starts so that it cannot miss the signal. QSignalSpy::wait
    // counts only signals that arrive while it waits, so this relies on the result being reported
    // after the command has returned.
    const auto found = [this](const std::function<void()>& search) {
        QSignalSpy finished(m_visual, &CXHtmlEditor::FindFinished);
        search();
        return finished.wait(10000) && finished.first().at(0).toBool();
    };
    settings.SetFindWhat(u"paragraph"_s);
    settings.SetReplaceWith(u"part"_s);
    EXPECT_TRUE(found([this] { m_visual->OnCommand(CXHtmlEditor::FindNextCommand); }));
    EXPECT_EQ(Evaluate(u"getSelection().toString()"_s), u"paragraph"_s);

    // Replace Next with a selection that is not a match finds first.
    Evaluate(SelectTextOf(u"second"));
    // The whole paragraph is selected, which is not the word looked for. This first call may
    // therefore only move the selection to the match, and the text is checked to be unchanged; the
    // second call replaces it.
    EXPECT_TRUE(found([this] { m_visual->OnCommand(CXHtmlEditor::ReplaceNextCommand); }));
    EXPECT_EQ(Evaluate(u"document.getElementById('second').textContent"_s), u"Second paragraph."_s);
    EXPECT_EQ(Evaluate(u"getSelection().toString()"_s), u"paragraph"_s);
    m_visual->OnCommand(CXHtmlEditor::ReplaceNextCommand);
    EXPECT_TRUE(WaitFor(u"document.getElementById('second').textContent === 'Second part.'"_s));

    // Replace All from the dialog, from the top, letter case aside; the page lands in the source.
    Evaluate(QString::fromUtf16(Caret));
    // The caret stands in the second paragraph while the one match left is in the first, so
    // Replace All finds it only if it starts from the top of the page.
    m_visual->OnCommand(CXHtmlEditor::ReplaceCommand);
    CEditorsFindReplaceDialog* dialog = settings.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->FindOnly());
    dialog->findChild<QLineEdit*>(u"1152"_s)->setText(u"PARAGRAPH"_s);
    dialog->findChild<QLineEdit*>(u"1153"_s)->setText(u"section"_s);
    QSignalSpy all(m_visual, &CXHtmlEditor::ReplaceAllFinished);
    dialog->findChild<QPushButton*>(u"1025"_s)->click();
    ASSERT_TRUE(all.wait(10000));
    // One, because the word in the second paragraph already became "part" by Replace Next. The
    // match also shows that case is ignored: the dialog asks for PARAGRAPH and the page holds it
    // in small letters.
    EXPECT_EQ(all.first().at(0).toInt(), 1);
    delete dialog;
    // The instance points to the settings on this function's stack, so it is cleared before they
    // go out of scope, after the dialog is gone.
    CFindSettings::SetInstance(nullptr);
    // Nothing has been stored yet, so this still holds both old words. The three blanks behind
    // "First" must survive in the source, although a browser shows them as one.
    const QString before = m_document->Text();
    ShowSource();
    EXPECT_EQ(m_document->Text().toStdString(),
        QString(before)
            .replace(u"First   paragraph"_s, u"First   section"_s)
            .replace(u"Second paragraph."_s, u"Second part."_s)
            .toStdString());
}

// Replace All changes two paragraphs but has to be one step for the user: a single Undo restores
// both words and a single Redo replaces both again.
TEST_F(XHtmlEditorTest, OneUndoTakesAReplaceAllBackWhole)
{
    CFindSettings settings;
    CFindSettings::SetInstance(&settings);
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    // Answers for each of the two paragraphs whether it still holds the word, as one string:
    // "true,true" before the replacement, "false,false" after it. A step that took back only one
    // of them would give a mixed answer.
    const QString paragraphs = u"['first', 'second'].map((id) => document.getElementById(id).textContent"
                               u".includes('paragraph')).join()"_s;
    m_visual->OnCommand(CXHtmlEditor::ReplaceCommand);
    CEditorsFindReplaceDialog* dialog = settings.Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(u"1152"_s)->setText(u"paragraph"_s);
    dialog->findChild<QLineEdit*>(u"1153"_s)->setText(u"part"_s);
    QSignalSpy all(m_visual, &CXHtmlEditor::ReplaceAllFinished);
    dialog->findChild<QPushButton*>(u"1025"_s)->click();
    ASSERT_TRUE(all.wait(10000));
    EXPECT_EQ(all.first().at(0).toInt(), 2);
    EXPECT_EQ(Evaluate(paragraphs), u"false,false"_s);
    delete dialog;
    CFindSettings::SetInstance(nullptr);
    ASSERT_TRUE(WaitForUndoText(u"&Undo"_s));
    m_visual->OnCommand(CXHtmlEditor::UndoCommand);
    EXPECT_EQ(Evaluate(paragraphs), u"true,true"_s);
    m_visual->OnCommand(CXHtmlEditor::RedoCommand);
    EXPECT_EQ(Evaluate(paragraphs), u"false,false"_s) << "and one redo makes it again";
}

// The grid is an element added to the page's head, so it is part of the very document that gets
// stored. The source is shown while the grid is on, which is the case where it could leak into the
// text.
TEST_F(XHtmlEditorTest, TheGridShowsOverThePageAndNeverReachesTheSource)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString before = m_document->Text();
    m_visual->ShowGrid(true);
    EXPECT_TRUE(WaitFor(u"!!document.getElementById('tavelin-design-grid')"_s));
    EXPECT_EQ(Evaluate(u"document.head.querySelectorAll('#tavelin-design-grid').length"_s), 1);
    m_visual->ShowGrid(true);
    EXPECT_TRUE(WaitFor(u"document.querySelectorAll('#tavelin-design-grid').length === 1"_s)) << "one grid";
    ShowSource();
    EXPECT_EQ(m_document->Text(), before);
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
    // Switched off while the source tab is in front: the page behind it lives on and must still
    // take the change.
    m_visual->ShowGrid(false);
    EXPECT_TRUE(WaitFor(u"!document.getElementById('tavelin-design-grid')"_s));
}

TEST_F(XHtmlEditorTest, ADraggedPositionedElementSnapsToTheGridAndLandsInTheSource)
{
    ASSERT_NE(OpenVisual(Write(u"boxes.html"_s,
                  "<html><head><title>Boxes</title></head>\n<body>\n<p>Text.</p>\n"
                  "<div id=box style=\"position:absolute; left:10px; top:10px; width:50px; "
                  "height:20px\">Box</div>\n"
                  "</body></html>\n")),
        nullptr);
    m_visual->EnableSnapTo(true);
    // The press at (15, 15) is 5 pixels inside the box, which starts at (10, 10), and the move to
    // (55, 25) gives the offset (40, 10). The events are handled while the script runs, so the
    // style read on its last line is the one after the release.
    const QString drag = u"(function () { const box = document.getElementById('box');"
                         " const at = (type, x, y, buttons) => box.dispatchEvent(new MouseEvent(type,"
                         " { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, buttons }));"
                         " at('mousedown', 15, 15, 1); at('mousemove', 55, 25, 1); at('mouseup', 55, 25, 0);"
                         " return box.style.left + ',' + box.style.top; })()"_s;
    // The drag is sent only once the page's designer reports itself enabled; events sent earlier
    // would reach a page that does not yet move or snap the box.
    EXPECT_TRUE(WaitFor(u"!!window.__tavelinDesign && window.__tavelinDesign.enabled"_s));
    // Moved by (40, 10) to (50, 20): the top-left lands 2 pixels before the grid lines at (36, 36).
    EXPECT_EQ(Evaluate(drag), u"34px,34px"_s);
    ShowSource();
    EXPECT_TRUE(m_document->Text().contains(u"left: 34px; top: 34px;"_s)) << m_document->Text().toStdString();
    ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
    // Left and top changed together and the move had several events, yet the source must have
    // received one step.
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
}

TEST_F(XHtmlEditorTest, APositionedElementResizesByItsEdgesAndCornersOntoTheGrid)
{
    ASSERT_NE(OpenVisual(Write(u"boxes.html"_s,
                  "<html><head><title>Boxes</title></head>\n<body>\n"
                  "<div id=box style=\"position:absolute; left:10px; top:10px; width:50px; "
                  "height:20px\">Box</div>\n"
                  "</body></html>\n")),
        nullptr);
    m_visual->EnableSnapTo(true);
    EXPECT_TRUE(WaitFor(u"!!window.__tavelinDesign && window.__tavelinDesign.enabled"_s));
    // Presses (x, y), drags by (dx, dy) from the box as it was first; answers its style.
    Evaluate(
        u"window.resize = function (x, y, dx, dy) { const box = document.getElementById('box');"
        u" box.setAttribute('style', 'position:absolute; left:10px; top:10px; width:50px; height:20px');"
        u" const at = (type, px, py, buttons) => box.dispatchEvent(new MouseEvent(type,"
        u" { bubbles: true, cancelable: true, clientX: px, clientY: py, button: 0, buttons }));"
        u" at('mousemove', x, y, 0); const cursor = getComputedStyle(box).cursor;"
        u" at('mousedown', x, y, 1); at('mousemove', x + dx, y + dy, 1); at('mouseup', x + dx, y + dy, 0);"
        u" return cursor + ' ' + ['left', 'top', 'width', 'height'].map((n) => box.style[n]).join(); }"_s);
    // The box starts with its edges at 10 and 60 across, 10 and 30 down. In the first row the
    // right edge goes from 60 to 100 and snaps to 109, so the width is 109 - 10 = 99. In the
    // second the left edge goes to -10 and snaps to -2, giving 60 + 2 = 62, and the bottom goes to
    // 50 and snaps to 37, giving 27. In the third the top goes to 1 and snaps to -2, giving 30 + 2
    // = 32.
    const struct {
        // Each call resets the box first, so the rows do not depend on each other, and presses one
        // pixel inside the edge: x 59 for the right edge at 60, y 29 for the bottom at 30.
        const char16_t* drag;
        // The cursor comes first, read while the pointer hovers and before the button goes down,
        // then left, top, width and height after the release.
        const char16_t* expected;
        const char* why;
    } cases[] = {
        { u"resize(59, 20, 40, 0)", u"ew-resize 10px,10px,99px,20px",
            "a right edge dragged to 100 lands at 109" },
        { u"resize(11, 29, -20, 20)", u"nesw-resize -2px,10px,62px,27px",
            "the bottom-left corner: left and bottom move, the other edges stay" },
        { u"resize(35, 11, 0, -9)", u"ns-resize 10px,-2px,50px,32px", "the top edge: the bottom stays" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(QString::fromUtf16(c.drag)), QString::fromUtf16(c.expected)) << c.why;
}

namespace {

// Only the first column has a written width. Dragging its right border therefore meets both cases:
// a cell whose attribute can be added to, and a neighbour whose size has to be taken from how it
// is rendered.
constexpr char TablePage[] = "<html><head><title>Table</title></head>\n<body>\n<p>Before.</p>\n"
                             "<table id=t border=1 cellspacing=0 cellpadding=4>\n"
                             "<tr><td id=a width=100>One</td><td id=b>Two</td><td id=c>Three</td></tr>\n"
                             "<tr><td id=d width=100>Four</td><td id=e>Five</td><td id=f>Six</td></tr>\n"
                             "</table>\n</body></html>\n";

// Mouse events as the engine sends them, at points relative to a cell:
// `mouse('mousemove', 'a', 'right', 0, 0)` is the pointer one pixel inside
// cell a's right border, halfway down.
constexpr char16_t Mouse[] = uR"JS(
window.mouse = function (type, id, where, dx, buttons, keys) {
  const cell = document.getElementById(id), r = cell.getBoundingClientRect();
  const x = Math.round(where === 'right' ? r.right - 1 : where === 'left' ? r.left + 1 : (r.left + r.right) / 2);
  const y = Math.round(where === 'bottom' ? r.bottom - 1 : (r.top + r.bottom) / 2);
  cell.dispatchEvent(new MouseEvent(type, Object.assign({ bubbles: true, cancelable: true,
    clientX: x + (where === 'bottom' ? 0 : dx), clientY: y + (where === 'bottom' ? dx : 0), button: 0, buttons: buttons }, keys || {})));
};
window.cursor = function () {
  const style = document.getElementById('tavelin-table-cursor');
  return style ? style.textContent : '';
};)JS";

} // namespace

// The move is followed from the hover to the stored markup: cursor, guide, attributes, rendered
// border, source text and undo. Columns are dragged by 20 pixels and rows by 6, so the two changes
// cannot be mistaken for each other.
TEST_F(XHtmlEditorTest, DraggingAColumnBorderResizesTheCellsOnBothSidesInTheSource)
{
    ASSERT_NE(OpenVisual(Write(u"table.html"_s, TablePage)), nullptr);
    ASSERT_TRUE(WaitFor(u"!!window.__tavelinTables"_s));
    Evaluate(QString::fromUtf16(Mouse));
    const QString before = m_document->Text();
    // Sizes as the attributes would give them: without padding and border.
    const auto size = [&](const char16_t* name) {
        return Evaluate(u"Math.round(parseFloat(getComputedStyle(document.getElementById('b')).%1))"_s.arg(
                            QString::fromUtf16(name)))
            .toInt();
    };
    // Width and border position are measured before the drag, since the expected values below are
    // computed from them and depend on the fonts of the machine.
    const int width = size(u"width");
    const int border
        = Evaluate(u"Math.round(document.getElementById('b').getBoundingClientRect().left)"_s).toInt();
    Evaluate(u"mouse('mousemove', 'a', 'right', 0, 0)"_s);
    EXPECT_TRUE(Evaluate(u"cursor()"_s).toString().contains(u"col-resize"_s));
    // The mouse helper measures the cell anew at each call. The offset 20 here and at the release
    // means the same point only as long as the cell keeps its size during the drag and just the
    // guide moves.
    Evaluate(u"mouse('mousedown', 'a', 'right', 0, 1); mouse('mousemove', 'a', 'right', 20, 1)"_s);
    EXPECT_EQ(Evaluate(u"document.querySelectorAll('#tavelin-table-marks > div').length"_s), 1)
        << "the guide";
    Evaluate(u"mouse('mouseup', 'a', 'right', 20, 0)"_s);
    EXPECT_EQ(Evaluate(u"cursor()"_s), QString()) << "the cursor is the page's again";
    EXPECT_EQ(
        Evaluate(
            u"['a', 'd', 'b', 'e'].map((id) => document.getElementById(id).getAttribute('width')).join()"_s),
        u"120,120,%1,%1"_s.arg(width - 20))
        << "the written width plus the move on the left, the rendered one less it on the right";
    EXPECT_EQ(Evaluate(u"Math.round(document.getElementById('b').getBoundingClientRect().left)"_s).toInt(),
        border + 20)
        << "the border lands where it was released";
    // The third column does not touch the dragged border, so it gets no width; a missing attribute
    // compares equal to an empty QVariant.
    EXPECT_EQ(Evaluate(u"document.getElementById('c').getAttribute('width')"_s), QVariant());
    // A row border moves the heights the same way.
    const int height = size(u"height");
    Evaluate(u"mouse('mousemove', 'b', 'bottom', 0, 0); mouse('mousedown', 'b', 'bottom', 0, 1);"
             u" mouse('mousemove', 'b', 'bottom', 6, 1); mouse('mouseup', 'b', 'bottom', 6, 0)"_s);
    // Cells a, b and c form the row above the border and grow by 6; d stands for the row below,
    // which shrinks by the same 6, so the table keeps its height.
    EXPECT_EQ(
        Evaluate(
            u"['a', 'b', 'c', 'd'].map((id) => document.getElementById(id).getAttribute('height')).join()"_s),
        u"%1,%1,%1,%2"_s.arg(height + 6).arg(height - 6));

    ShowSource();
    // Long lines of the stored markup break after white space.
    const QString text = m_document->Text().simplified();
    EXPECT_TRUE(text.contains(u"<TD id=\"a\" width=\"120\" height=\"%1\">One"_s.arg(height + 6)))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(u"<TD id=\"e\" width=\"%1\" height=\"%2\">Five"_s.arg(width - 20).arg(height - 6)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"tavelin"_s)) << "nothing of the designer is stored";
    ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
    EXPECT_EQ(m_document->Text(), before) << "one undo takes the resizing back";
}

TEST_F(XHtmlEditorTest, CellsAreSelectedAtTheirLeftEdgesAndTheFirstCursorStays)
{
    ASSERT_NE(OpenVisual(Write(u"table.html"_s, TablePage)), nullptr);
    ASSERT_TRUE(WaitFor(u"!!window.__tavelinTables"_s));
    Evaluate(QString::fromUtf16(Mouse));
    const QString before = m_document->Text();
    // Gives the ids of the selected cells, a blank and the number of marks drawn, so that the list
    // and what the user sees are compared at once: "a,b,e 3" is three cells with three marks, " 0"
    // is none of either.
    const QString selected = u"window.__tavelinTables.selected.map((cell) => cell.id).join() + ' '"
                             u" + document.querySelectorAll('#tavelin-table-marks > div').length"_s;
    // The pointer is moved to the cell's left edge before the press, as a real mouse would be, so
    // the edge is already recognised when the button goes down.
    const auto click = [&](const char16_t* id, bool shift) {
        Evaluate(u"mouse('mousemove', '%1', 'left', 0, 0); mouse('mousedown', '%1', 'left', 0, 1, { "
                 u"shiftKey: %2 });"
                 u" mouse('mouseup', '%1', 'left', 0, 0)"_s.arg(
                     QString::fromUtf16(id), shift ? u"true"_s : u"false"_s));
    };
    click(u"a", false);
    click(u"b", true);
    click(u"e", true);
    EXPECT_EQ(Evaluate(selected), u"a,b,e 3"_s) << "Shift adds cells, each shown inverted";
    click(u"f", false);
    EXPECT_EQ(Evaluate(selected), u"f 1"_s) << "a plain click starts again";
    Evaluate(u"mouse('mousemove', 'c', 'middle', 0, 0); mouse('mousedown', 'c', 'middle', 0, 1)"_s);
    EXPECT_EQ(Evaluate(selected), u" 0"_s) << "a click inside a cell clears the cells";

    // From one zone straight into another the first cursor stays, until the pointer leaves them all.
    Evaluate(u"mouse('mousemove', 'a', 'right', 0, 0)"_s);
    const QString columnCursor = Evaluate(u"cursor()"_s).toString();
    EXPECT_TRUE(columnCursor.contains(u"col-resize"_s));
    Evaluate(u"mouse('mousemove', 'b', 'bottom', 0, 0)"_s);
    EXPECT_EQ(Evaluate(u"cursor()"_s), columnCursor);
    Evaluate(u"mouse('mousemove', 'b', 'middle', 0, 0); mouse('mousemove', 'b', 'bottom', 0, 0)"_s);
    EXPECT_TRUE(Evaluate(u"cursor()"_s).toString().contains(u"row-resize"_s));
    // Same rule for the third kind of zone: coming straight from the row border, the left edge
    // keeps the row cursor instead of showing its own.
    Evaluate(u"mouse('mousemove', 'b', 'left', 0, 0)"_s);
    EXPECT_TRUE(Evaluate(u"cursor()"_s).toString().contains(u"row-resize"_s));

    ShowSource();
    EXPECT_EQ(m_document->Text(), before) << "selecting cells changes nothing";
}

// The script object can outlive the editor it is attached to. While the editor lives, calls switch
// its settings; once it is gone, the same calls still have to succeed without touching it.
TEST_F(XHtmlEditorTest, TheScriptInterfaceSwitchesTheEditorUntilTheEditorGoes)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    platform::DispatchRef<CXHtmlEditorDispatch> script(new CXHtmlEditorDispatch);
    script->Attach(m_visual);
    const auto call = [&](const char16_t* member, std::vector<platform::Variant> arguments = {}) {
        return platform::InvokeMember(*script, member, platform::DISPATCH_METHOD, std::move(arguments));
    };
    call(u"showGrid"); // no argument: yes
    EXPECT_TRUE(m_visual->IsGridShown());
    call(u"enableSnapTo", { platform::Variant(true) });
    EXPECT_TRUE(m_visual->IsSnapEnabled());
    call(u"showGrid", { platform::Variant(false) });
    EXPECT_FALSE(m_visual->IsGridShown());
    call(u"showTags", { platform::Variant(true) });
    const auto window
        = [&] { return platform::InvokeMember(*script, u"window", platform::DISPATCH_PROPERTYGET); };
    EXPECT_TRUE(window().Succeeded());
    EXPECT_NE(window().value.DispatchValue(), nullptr) << "the page's window";

    // Closed, the editor tells the object, whose members then do nothing.
    QPointer<CXHtmlEditor> visual(m_visual);
    m_document->OnCloseDocument();
    ASSERT_TRUE_WITHIN(visual.isNull(), 10000);
    EXPECT_TRUE(call(u"showGrid", { platform::Variant(true) }).Succeeded());
    EXPECT_TRUE(window().Succeeded());
    // The call succeeds but hands back an empty value, so a script can tell that there is no page
    // any more.
    EXPECT_TRUE(window().value.IsEmpty());
    m_document = nullptr;
}

// Real manuals from the system's documentation: an unchanged page leaves the
// source as it was, and an edit of one text changes nothing outside the body
// and only a run around the edit inside it.
TEST_F(XHtmlEditorTest, RealManualsKeepEveryByteTheUserDidNotTouch)
{
    QStringList manuals;
    QDirIterator files(u"/usr/share/doc"_s, { u"*.html"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // Empty files have nothing to compare, and the upper limit keeps the time for one page
        // within bounds.
        if (file.size() > 0 && file.size() < 150000)
            manuals.push_back(file.filePath());
    }
    if (manuals.isEmpty())
        GTEST_SKIP() << "no HTML manuals under /usr/share/doc";
    // A directory iterator promises no order; sorting makes the same set of files give the same
    // sample on each run.
    manuals.sort();
    // Takes a sample spread over the whole list: 100 manuals give a step of 12 and so 9 pages.
    // Fewer than 8 would give a step of 0, with which the loop below would not end, so the step is
    // at least 1 and all of them are taken.
    const qsizetype step = std::max<qsizetype>(1, manuals.size() / 8);
    // Appends to the first text that is more than white space and is not inside script, style, pre
    // or textarea. Answers false when the page has no such text, and the manual is then checked
    // only in its unchanged state.
    const QString editFirstText
        = u"(function () { const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {"
          " acceptNode: (n) => /\\S/.test(n.data) && !n.parentElement.closest('script,style,pre,textarea')"
          " ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP }); const text = walker.nextNode();"
          " if (!text) return false; text.data += ' EDITED'; return true; })()"_s;
    int edited = 0;
    for (qsizetype i = 0; i < manuals.size(); i += step) {
        SCOPED_TRACE(manuals[i].toStdString());
        QFile file(manuals[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The manual is copied and the copy is opened, so the system's documentation is never
        // written to.
        const QString copy = Write(u"manual%1.html"_s.arg(i), file.readAll());
        ASSERT_NE(OpenVisual(copy), nullptr);
        const QString original = m_document->Text();
        ShowSource();
        EXPECT_EQ(m_document->Text(), original);
        EXPECT_FALSE(m_document->TextModel().History().CanUndo());

        m_tabs->setCurrentWidget(m_visual);
        // The range holds offsets into the original text, so it is taken from there and not from
        // the stored one. A manual without a body gives no range and is not edited.
        const std::optional<CBodyRange> body = FindHtmlBody(original);
        if (body && Evaluate(editFirstText).toBool()) {
            ShowSource();
            const QString stored = m_document->Text();
            // Counts the characters that are the same from the start. The first difference has to
            // lie inside the body, at innerStart or later.
            qsizetype same = 0;
            while (same < std::min(original.size(), stored.size()) && original[same] == stored[same])
                ++same;
            EXPECT_GE(same, body->innerStart) << "the head and the body tag keep their bytes";
            qsizetype sameAtEnd = 0;
            // The characters already counted from the start are taken off the limit so that the
            // two runs cannot overlap. For "aa" stored as "aaa" the start gives 2, the limit here
            // is 2 - 2 = 0, and the added "a" is left as the changed part.
            while (sameAtEnd < std::min(original.size(), stored.size()) - same
                && original[original.size() - 1 - sameAtEnd] == stored[stored.size() - 1 - sameAtEnd])
                ++sameAtEnd;
            EXPECT_GE(sameAtEnd, original.size() - body->innerEnd) << "the end of the page keeps its bytes";
            // What remains between the two equal runs is the changed part, and the edit has to be
            // in it; otherwise the page's words were lost in the store.
            EXPECT_TRUE(stored.mid(same, stored.size() - sameAtEnd - same).contains(u"EDITED"_s));
            ++edited;
            ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
            EXPECT_EQ(m_document->Text(), original);
        }
        // Closed before the next manual is opened, and the fixture's pointers are cleared so that
        // nothing reaches the closed document or its view through them.
        m_document->OnCloseDocument();
        m_document = nullptr;
        m_visual = nullptr;
    }
    // If no sampled page could be edited, the checks above never ran, so the test fails instead of
    // passing on nothing.
    EXPECT_GT(edited, 0);
}
