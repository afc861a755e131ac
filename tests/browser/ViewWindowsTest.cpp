/*
 * Opens a page in the HTML editor and then a visual editor or browser window on the same document,
 * and checks that text, titles, tabs and saving stay in step. An edit typed into the visual page
 * reaches the document when its window is left, when the document asks about unsaved changes, or
 * when the window closes. The tests wait for the page with time limits, since it loads and runs
 * scripts asynchronously. Answers to message boxes are set in m_boxes before the step that asks.
 */
#include "documents/ViewWindows.h"

#include "BrowserTestSupport.h"
#include "browser/LumenView.h"
#include "browser/LumenViewOpen.h"
#include "browser/XHtmlEditor.h"
#include "documents/DocumentTestSupport.h"
#include "documents/SlateFrame.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "editor/DocumentUndo.h"
#include "languages/OpenInVisualEditor.h"
#include "languages/WebEditViews.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/MDITabStrip.h"
#include "support/WaitAssertions.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The visual editor and the browser page of a file open in the HTML editor,
// as windows of the same document beside the source window.

namespace {

constexpr char TwoParagraphs[]
    = "<html><head><title>T</title></head>\n"
      "<body>\n<p id=first>First paragraph.</p>\n<p id=second>Second paragraph.</p>\n"
      "</body>\n</html>\n";

// Climbs the parent chain to the enclosing MDI window. A view outside any such window, or a null
// view, gives null.
QMdiSubWindow* WindowOf(QWidget* view)
{
    QWidget* ancestor = view;
    while (ancestor && !qobject_cast<QMdiSubWindow*>(ancestor))
        ancestor = ancestor->parentWidget();
    return qobject_cast<QMdiSubWindow*>(ancestor);
}

} // namespace

class ViewWindowsTest : public DocumentAreaTest {
protected:
    // The fixture derives from the document tests, so the browser's own suite set-up has to be
    // called by name.
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }

    // Opens the page in the HTML editor; its source view.
    CHtmlEdit* OpenSource(const QString& path)
    {
        // Also sets m_document, which the tests use afterwards and close themselves. Null is
        // returned both when opening fails and when the document has no HTML source view.
        m_document = Open(path);
        if (!m_document)
            return nullptr;
        for (CDocumentView* view : m_document->Views()) {
            if (auto* html = dynamic_cast<CHtmlEdit*>(view))
                return html;
        }
        return nullptr;
    }
    // The document windows the area lists as shown, in the order they were made.
    // The tabs of the window strip name them so.
    QStringList ShownWindowTitles() const
    {
        QStringList titles;
        for (QMdiSubWindow* window : m_area->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* frame = dynamic_cast<CSlateFrame*>(window); frame && window->isVisible())
                titles << frame->TabTitle();
        }
        return titles;
    }
    static bool Shows(CBrowserView& view, const QString& condition)
    {
        // The condition is script run in the page, so a test can also act through it, as long as
        // the expression ends up true; otherwise the wait runs out after 20 seconds.
        return BrowserTest::WaitFor(view, condition, 20000);
    }

    CSourceDoc* m_document = nullptr;
};

TEST_F(ViewWindowsTest, TheVisualWindowEditsTheSourceDocumentInOneUndoableStepAndSavesNothingItself)
{
    const QString path = Write(u"page.html"_s, TwoParagraphs);
    CHtmlEdit* source = OpenSource(path);
    ASSERT_NE(source, nullptr);
    // Makes the document differ from its file, so the checks below can tell that opening the
    // visual editor saved it first.
    m_document->TextModel().InsertText(u"<!-- typed -->"_s, CTextPos { 0, 0 });
    ASSERT_TRUE(source->UpdateCommand(visualeditor::OpenCommand)->enabled);
    ASSERT_TRUE(source->OnCommand(visualeditor::OpenCommand));
    const QByteArray saved = Read(path);
    const QString savedText = m_document->Text();
    EXPECT_TRUE(saved.startsWith("<!-- typed -->")) << "saved first";
    EXPECT_FALSE(m_document->IsModified());

    auto* visual = dynamic_cast<CXHtmlEditor*>(FindViewOfClass(*m_document, u"CXHtmlEditor"_s));
    ASSERT_NE(visual, nullptr) << "a view of the source's own document";
    ASSERT_TRUE_WITHIN(visual->IsLoaded(), 20000);
    QMdiSubWindow* visualWindow = WindowOf(visual);
    QMdiSubWindow* sourceWindow = WindowOf(source);
    ASSERT_NE(visualWindow, nullptr);
    ASSERT_NE(visualWindow, sourceWindow);
    EXPECT_EQ(m_area->activeSubWindow(), visualWindow);
    EXPECT_EQ(ShownWindowTitles(), QStringList({ u"page.html"_s, u"page.html(2)"_s }));

    // Typed into the page, then back to the source window.
    QWidget* input = visual->Browser().focusProxy();
    ASSERT_NE(input, nullptr);
    // Puts the caret before the first letter of the second paragraph, so the typed "New " gives
    // "New Second paragraph." The comma expression with `|| true` makes the condition hold
    // whatever hasFocus returns.
    ASSERT_TRUE(Shows(visual->Browser(),
        u"(getSelection().collapse(document.getElementById('second').firstChild, 0), "
        u"document.hasFocus() || true)"_s));
    input->setFocus();
    QTest::keyClicks(input, u"New "_s);
    ASSERT_TRUE(Shows(
        visual->Browser(), u"document.getElementById('second').textContent == 'New Second paragraph.'"_s));
    // Leaving the visual window is what hands its edit to the document. The file must still hold
    // the earlier bytes afterwards, and no question may have been asked.
    m_area->setActiveSubWindow(sourceWindow);
    EXPECT_TRUE(m_document->Text().contains(u"New Second paragraph."_s)) << m_document->Text().toStdString();
    EXPECT_TRUE(m_document->IsModified());
    ASSERT_TRUE(m_document->TextModel().History().CanUndo());
    EXPECT_EQ(m_document->TextModel().History().UndoTop()->GetUndoText(), u"&Undo Visual Edit"_s);
    EXPECT_EQ(Read(path), saved) << "the file is the document's to save";
    EXPECT_EQ(ShownWindowTitles(), QStringList({ u"page.html*"_s, u"page.html(2)*"_s }));
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u'|').toStdString();

    // A single undo has to restore the whole text from before the visual edit, not just the last
    // letter typed.
    ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
    EXPECT_EQ(m_document->Text(), savedText) << "one step";

    // Back in the page, which follows the source, an edit left there is
    // handed in before the question about unsaved changes.
    m_area->setActiveSubWindow(visualWindow);
    ASSERT_TRUE(
        Shows(visual->Browser(), u"document.getElementById('second').textContent == 'Second paragraph.'"_s));
    ASSERT_TRUE_WITHIN(visual->IsLoaded(), 20000);
    // runJavaScript returns before the script has run, so the test waits for the new text before
    // it goes on.
    visual->Browser().page()->runJavaScript(u"document.getElementById('first').textContent = 'Kept.'"_s);
    ASSERT_TRUE(Shows(visual->Browser(), u"document.getElementById('first').textContent == 'Kept.'"_s));
    // Cancel makes SaveModified return false, yet "Kept." is in the document's text afterwards:
    // the page's edit is stored before the question, whatever the answer.
    m_boxes.answers = { platform::IDCANCEL };
    EXPECT_FALSE(m_document->SaveModified());
    ASSERT_EQ(m_boxes.asked.size(), 1);
    EXPECT_TRUE(m_boxes.asked.front().contains(u"page.html"_s));
    EXPECT_TRUE(m_document->Text().contains(u"Kept."_s));

    ASSERT_TRUE(source->OnCommand(visualeditor::OpenCommand));
    EXPECT_EQ(ShownWindowTitles().size(), 2) << "the window already open comes forward";
    m_document->SetModifiedFlag(false);
    m_document->OnCloseDocument();
}

TEST_F(ViewWindowsTest, TheBrowserWindowOfAnOpenFileShowsItsUnsavedTextAndFollowsIt)
{
    const QString path = Write(u"page.html"_s, TwoParagraphs);
    ASSERT_NE(OpenSource(path), nullptr);
    SetLine(*m_document, 2, u"<p id=first>Not saved yet.</p>"_s);

    CLumenView* view = OpenWebBrowserPage(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), m_document);
    EXPECT_TRUE(
        Shows(view->Browser(), u"document.getElementById('first').textContent == 'Not saved yet.'"_s));
    EXPECT_EQ(ShownWindowTitles(), QStringList({ u"page.html*"_s, u"page.html(2)*"_s }));

    // Positions count from 0, so { 3, 0 } is the start of the second paragraph's line and the new
    // paragraph goes in before it. The open page has to pick it up without a save.
    m_document->TextModel().InsertText(u"<p id=later>Typed later.</p>"_s, CTextPos { 3, 0 });
    EXPECT_TRUE(Shows(view->Browser(), u"document.getElementById('later').textContent == 'Typed later.'"_s));
    ASSERT_TRUE(m_document->DoFileSave());
    EXPECT_EQ(ShownWindowTitles(), QStringList({ u"page.html"_s, u"page.html(2)"_s }));

    EXPECT_EQ(OpenWebBrowserPage(path), view) << "the window already open comes forward";
    EXPECT_EQ(ShownWindowTitles().size(), 2);
    m_document->OnCloseDocument();
}

// One tab per shown window: going back from the visual window to the source
// window, by its tab or from the Window menu, leaves both tabs in the strip,
// with the windows maximised or not.
TEST_F(ViewWindowsTest, TheVisualWindowKeepsItsTabWhenTheSourceWindowComesForward)
{
    CMDITabClient tabs(m_window, *m_area);
    ASSERT_TRUE(tabs.Attach(CMDITabClient::DefaultStyle));
    // Pending events are handled before the strip is read, so that tab changes still waiting in
    // the queue are counted.
    const auto titles = [&tabs] {
        QCoreApplication::processEvents();
        QStringList texts;
        for (int i = 0; i < tabs.Strip()->Count(); ++i)
            texts << tabs.Strip()->TabText(i);
        return texts;
    };
    CHtmlEdit* source = OpenSource(Write(u"page.html"_s, TwoParagraphs));
    ASSERT_NE(source, nullptr);
    // Each pass opens the visual window anew and closes it at the end, so the view and its window
    // are looked up again inside the loop.
    for (const bool maximized : { true, false }) {
        SCOPED_TRACE(maximized ? "maximised" : "restored");
        QMdiSubWindow* sourceWindow = WindowOf(source);
        maximized ? sourceWindow->showMaximized() : sourceWindow->showNormal();
        ASSERT_TRUE(source->OnCommand(visualeditor::OpenCommand));
        auto* visual = dynamic_cast<CXHtmlEditor*>(FindViewOfClass(*m_document, u"CXHtmlEditor"_s));
        ASSERT_NE(visual, nullptr);
        ASSERT_TRUE_WITHIN(visual->IsLoaded(), 20000);
        QMdiSubWindow* visualWindow = WindowOf(visual);
        EXPECT_EQ(titles(), QStringList({ u"page.html"_s, u"page.html(2)"_s }));
        tabs.ActivateTabWindow(sourceWindow, false, true);
        EXPECT_EQ(m_area->activeSubWindow(), sourceWindow);
        EXPECT_EQ(titles(), QStringList({ u"page.html"_s, u"page.html(2)"_s })) << "by the tab";
        // Brings the visual window to the front again, so that the BringForward below has a real
        // switch to make.
        tabs.ActivateTabWindow(visualWindow, false, true);
        dynamic_cast<CDocumentFrame*>(sourceWindow)->BringForward(true);
        EXPECT_EQ(m_area->activeSubWindow(), sourceWindow);
        EXPECT_EQ(titles(), QStringList({ u"page.html"_s, u"page.html(2)"_s })) << "from the Window menu";
        EXPECT_TRUE(visualWindow->isVisible());
        visualWindow->close();
        // The next pass expects exactly two tabs after opening, so this one must be gone first.
        ASSERT_EQ_WITHIN(titles(), QStringList({ u"page.html"_s }), 5000);
    }
    m_document->OnCloseDocument();
}

// Closing the visual window alone asks nothing (the source window still
// shows the document), but it stores the page first, and a store that is
// refused keeps the window: its page holds the only copy of the words.
TEST_F(ViewWindowsTest, TheVisualWindowStaysWhenItsPageCannotBeStored)
{
    CHtmlEdit* source = OpenSource(Write(u"page.html"_s, TwoParagraphs));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->OnCommand(visualeditor::OpenCommand));
    auto* visual = dynamic_cast<CXHtmlEditor*>(FindViewOfClass(*m_document, u"CXHtmlEditor"_s));
    ASSERT_NE(visual, nullptr);
    ASSERT_TRUE_WITHIN(visual->IsLoaded(), 20000);
    // execCommand types at the caret and returns true when it succeeds, which also meets the
    // condition and ends the wait.
    ASSERT_TRUE(Shows(visual->Browser(),
        u"(getSelection().collapse(document.getElementById('second').firstChild, 0),"
        u" document.execCommand('insertText', false, 'New '))"_s));
    ASSERT_TRUE_WITHIN(m_document->IsModified(), 10000);
    // Meanwhile a script changes the source, and the user keeps that change.
    m_document->TextModel().InsertText(u"<!-- a script's -->"_s, CTextPos { 0, 0 });
    // The page and the source now both hold changes the other lacks. This text is kept to show
    // that a refused store leaves the source untouched.
    const QString sourceText = m_document->Text();
    QMdiSubWindow* visualWindow = WindowOf(visual);

    m_boxes.answers = { platform::IDNO };
    visualWindow->close();
    // Lets work queued by the close run first, so the window is not found visible merely because
    // its closing was still pending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(visualWindow->isVisible());
    EXPECT_EQ(ShownWindowTitles(), QStringList({ u"page.html*"_s, u"page.html(2)*"_s }));
    EXPECT_EQ(m_document->Text(), sourceText);
    EXPECT_TRUE(visual->HoldsUnstoredEdits());

    // Stored on the user's yes, the window goes and the words are in the text.
    m_boxes.answers = { platform::IDYES };
    // The same close now goes through. The source window remains, and its title keeps the star
    // because the stored words are not yet in the file.
    visualWindow->close();
    ASSERT_EQ_WITHIN(ShownWindowTitles(), QStringList({ u"page.html*"_s }), 5000);
    EXPECT_TRUE(m_document->Text().contains(u"New Second paragraph."_s)) << m_document->Text().toStdString();
    m_document->SetModifiedFlag(false);
    m_document->OnCloseDocument();
}
