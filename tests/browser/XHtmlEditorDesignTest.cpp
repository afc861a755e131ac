/*
 * Opens HTML pages in the visual editor, changes them by script, key or command, and compares the
 * document's source text or saved file with what was there before. Edits live in the page until
 * something stores them: showing the source tab, withdrawing the editing permission or saving.
 * Most page and command states arrive some time after the call that causes them, so the tests poll
 * for these and read directly what must hold at once.
 */
#include "XHtmlEditorFixture.h"
#include "browser/DesignRuler.h"
#include "browser/XHtmlDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"
#include "support/WaitAssertions.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineView>

// The visual editor's aids (rulers, tag glyphs), its keyboard guard and its
// following of the document's editing permission, and the visual editor as
// a document of its own.

namespace {

// A page with a form field, for typing.
constexpr char FormPage[] = "<html><head><title>Form</title></head>\n<body>\n"
                            "<p id=note>Note.</p>\n<input id=field>\n</body>\n</html>\n";

// A script expression, evaluated alone to read the field and with a comparison appended to wait
// for a value.
const QString FieldValue = u"document.getElementById('field').value"_s;

} // namespace

TEST_F(XHtmlEditorTest, GlyphsMarkTheTagsAndRulersFollowThePageWhileTheSourceStaysAsItWas)
{
    // The glyph folder spelled as on disk, not as the program names it.
    ASSERT_TRUE(QDir().mkpath(PathOf(u"Program/Tools/Data/Glyphs"_s)));
    Write(u"Program/Tools/Data/Glyphs/Pbgn1216.gif"_s,
        QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    // Taken before any aid is shown, to be compared with the source once glyphs and rulers have
    // been on.
    const QString before = m_document->Text();
    const QString glyphWidth = u"getComputedStyle(document.getElementById('second'), '::before').width"_s;

    m_visual->ShowGlyphs(true);
    // The glyph is drawn as generated content before the element, so its size is read from the
    // '::before' style. The style takes effect some time after ShowGlyphs, hence the wait; the
    // height can then be read at once.
    EXPECT_TRUE(WaitFor(glyphWidth + u" === '12px'"_s));
    EXPECT_EQ(
        Evaluate(u"getComputedStyle(document.getElementById('second'), '::before').height"_s), u"16px"_s);

    EXPECT_EQ(m_visual->Browser().geometry(), m_visual->rect()) << "without rulers the page fills the view";
    m_visual->ShowRuler(true);
    const QList<CDesignRuler*> rulers = m_visual->findChildren<CDesignRuler*>();
    ASSERT_EQ(rulers.size(), 2);
    // The order of the children does not tell which ruler is which, so the orientation decides.
    CDesignRuler* vertical = rulers[0]->Orientation() == Qt::Vertical ? rulers[0] : rulers[1];
    EXPECT_TRUE(vertical->isVisible());
    // The page is laid out anew some time after the rulers appear. Its far corner must still meet
    // the view's, while its left edge moves in by the width of the vertical ruler.
    ASSERT_EQ_WITHIN(m_visual->Browser().geometry().bottomRight(), m_visual->rect().bottomRight(), 5000);
    EXPECT_EQ(m_visual->Browser().x(), vertical->width());
    // The body is stretched to 3000 pixels so that the page has room to scroll by 250, the origin
    // the vertical ruler must then report.
    Evaluate(u"document.body.style.height = '3000px'; window.scrollTo(0, 250)"_s);
    ASSERT_EQ_WITHIN(vertical->Origin(), 250, 10000);
    m_visual->ShowRuler(false);
    EXPECT_FALSE(vertical->isVisible());
    // The stretched height is taken back before the source is shown, since a style left on the
    // body would count as an edit of the page.
    Evaluate(u"document.body.style.height = ''"_s);

    ShowSource();
    EXPECT_EQ(m_document->Text(), before) << "neither glyphs nor rulers are the page's";
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
    m_visual->ShowGlyphs(false);
    EXPECT_TRUE(WaitFor(u"!document.getElementById('tavelin-tag-glyphs')"_s));
    EXPECT_FALSE(m_visual->AreGlyphsShown());
}

TEST_F(XHtmlEditorTest, EditsReachTheSourceBeforeEditingIsWithdrawnAndThePageFollowsThePermission)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    // Works on a copy, because replace changes the string it is called on. The expected text
    // differs from the source in this one sentence, so any other respelling of the page fails the
    // comparison.
    const QString edited
        = QString(m_document->Text()).replace(u"Second paragraph."_s, u"Edited while allowed."_s);
    const QString second = u"document.getElementById('second').textContent"_s;
    Evaluate(second + u" = 'Edited while allowed.'"_s);
    // Called straight after the script's change, with no wait between them: withdrawing the
    // permission has to fetch the pending edit from the page itself.
    m_document->SetEditingAllowed(false);
    // Stored while the document still took them: closing it now asks to save them.
    EXPECT_EQ(m_document->Text(), edited);
    EXPECT_TRUE(m_document->IsModified());
    EXPECT_TRUE(WaitFor(u"document.designMode === 'off'"_s));
    ShowSource();
    EXPECT_EQ(m_document->Text(), edited);

    // Back in the page the edit is still there and the page is not loaded again.
    QSignalSpy loaded(m_visual, &CXHtmlEditor::PageLoaded);
    // The spy is already listening, so the zero count below covers both this switch of tabs and
    // the renewed permission.
    m_tabs->setCurrentWidget(m_visual);
    EXPECT_EQ(Evaluate(second), u"Edited while allowed."_s);
    m_document->SetEditingAllowed(true);
    EXPECT_TRUE(WaitFor(u"document.designMode === 'on'"_s));
    EXPECT_EQ(loaded.count(), 0);
    ShowSource();
    EXPECT_EQ(m_document->Text(), edited);
    // Storing on withdrawal and showing the source twice afterwards must have left a single step,
    // so one undo empties the history.
    ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
    EXPECT_FALSE(m_document->TextModel().History().CanUndo()) << "one step";
}

TEST_F(XHtmlEditorTest, TypingIntoAPageThatMayNotBeEditedIsSwallowed)
{
    ASSERT_NE(OpenVisual(Write(u"form.html"_s, FormPage), false), nullptr);
    // The engine's own input widget takes the keys, not the view around it.
    QWidget* input = m_visual->Browser().focusProxy();
    ASSERT_NE(input, nullptr);
    input->setFocus();
    // Each poll focuses the field again and then tells whether it is the active element, so the
    // keys are sent only once the page has taken the focus.
    ASSERT_TRUE(
        WaitFor(u"(document.getElementById('field').focus(), document.activeElement.id === 'field')"_s));
    QTest::keyClicks(input, u"ab"_s);
    QTest::keyClick(input, Qt::Key_Backspace);
    // A swallowed key gives no signal to wait for. The pause gives a key that did get through the
    // time to show up in the field.
    QTest::qWait(200);
    EXPECT_EQ(Evaluate(FieldValue), QString());

    // With editing allowed the same keys reach the page.
    m_document->SetEditingAllowed(true);
    ASSERT_TRUE(WaitFor(u"document.designMode === 'on'"_s));
    ASSERT_TRUE(
        WaitFor(u"(document.getElementById('field').focus(), document.activeElement.id === 'field')"_s));
    QTest::keyClicks(input, u"ab"_s);
    EXPECT_TRUE(WaitFor(FieldValue + u" === 'ab'"_s));
}

TEST_F(XHtmlEditorTest, AVisualDocumentOfItsOwnShowsItsFileAndSavesTheEdits)
{
    // The template is picked by its resource id, 313; its documents have the visual editor as
    // their one view, without a source tab beside it.
    CEditorMultiDocTemplate* visualTemplate = nullptr;
    for (CMultiDocTemplate* docTemplate : m_manager->Templates()) {
        if (docTemplate->ResourceId() == 313)
            visualTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate);
    }
    ASSERT_NE(visualTemplate, nullptr);
    const QString path = Write(u"alone.html"_s, Page);
    auto* document = dynamic_cast<CXHtmlDoc*>(visualTemplate->OpenDocumentFileEx(path, {}));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->Views().size(), 1u);
    m_visual = dynamic_cast<CXHtmlEditor*>(document->Views().front());
    ASSERT_NE(m_visual, nullptr);
    ASSERT_TRUE_WITHIN(m_visual->IsLoaded(), 20000);
    EXPECT_TRUE(m_visual->UpdateCommand(CXHtmlEditor::ReplaceCommand)->enabled);
    // Polls for up to 100 rounds of 20 ms, as the Save command's state follows the page with a
    // delay. It waits for the disabled state in the same way as for the enabled one.
    const auto saveEnabled = [&](bool wanted) {
        for (int round = 0; round < 100; ++round) {
            if (m_visual->UpdateCommand(CXHtmlEditor::SaveCommand)->enabled == wanted)
                return true;
            QTest::qWait(20);
        }
        return false;
    };
    EXPECT_TRUE(saveEnabled(false)) << "nothing to save yet";

    Evaluate(u"document.getElementById('second').innerHTML = 'Second, <b>bold</b> paragraph.'"_s);
    EXPECT_TRUE(saveEnabled(true)) << "edits only in the page can be saved";
    document->OnFileSave();
    // The changed paragraph is written out from the page, which is why <b> comes back as <B>. The
    // rest of the file must keep its spelling, mixed case included.
    EXPECT_EQ(QString::fromUtf8(Read(path)),
        QString::fromUtf8(Page).replace(u"Second paragraph."_s, u"Second, <B>bold</B> paragraph."_s));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(saveEnabled(false));
    document->OnCloseDocument();
    // The view belonged to the document just closed, so the fixture must not keep its pointer.
    m_visual = nullptr;
}

TEST_F(XHtmlEditorTest, SpellCheckInThePageIsTakenAndChangesNothing)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString before = m_document->Text();
    EXPECT_TRUE(m_visual->UpdateCommand(CXHtmlEditor::SpellCheckCommand)->enabled);
    // The command reports itself handled, yet no message box is asked and the source stays the
    // same.
    EXPECT_TRUE(m_visual->OnCommand(CXHtmlEditor::SpellCheckCommand));
    EXPECT_TRUE(m_boxes.asked.isEmpty());
    ShowSource();
    EXPECT_EQ(m_document->Text(), before);
}
