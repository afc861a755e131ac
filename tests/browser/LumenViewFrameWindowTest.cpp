/*
 * Opens real CLumenViewFrameWindow windows on pages written to disk and checks what a user sees of
 * them. A pop-up shows its page over the whole window; a script dialog keeps its page hidden while
 * the script still runs. The window holds the viewer and lets go of it on closing, before the
 * window itself is destroyed.
 */
#include "browser/LumenViewFrameWindow.h"

#include "BrowserTestSupport.h"
#include "browser/LumenView.h"
#include "support/WaitAssertions.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

// The windows scripts open to show a page.
class LumenViewFrameWindowTest : public BrowserTest { };

TEST_F(LumenViewFrameWindowTest, APopupShowsItsPageWhereAskedAndClosingStopsThePageOnce)
{
    const QString address
        = QUrl::fromLocalFile(ProgramPage(u"popup.html"_s, "<title>t</title><p>in the pop-up</p>"))
              .toString();
    // QPointer turns null when the window is destroyed, which is how the end of the test sees it
    // go.
    QPointer<CLumenViewFrameWindow> frame
        = CLumenViewFrameWindow::CreatePopup(QRect(50, 60, 400, 300), QString(), u"Results"_s, address);
    ASSERT_NE(frame, nullptr);
    CLumenView* viewer = frame->Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), u"Results"_s);
    EXPECT_EQ(frame->size(), QSize(400, 300));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(BrowserTest::WaitFor(viewer->Browser(), u"document.body.innerText == 'in the pop-up'"_s));
    EXPECT_EQ(viewer->Browser().size(), frame->size()) << "the page fills the window";

    EXPECT_TRUE(frame->close());
    EXPECT_EQ(frame->Viewer(), nullptr);
    // viewer can still be used here: the window's deletion waits for the event loop, which has not
    // run since close().
    EXPECT_FALSE(viewer->Browser().isVisible()) << "the page is hidden before the window goes";
    frame->close(); // a second close does nothing
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);
}

TEST_F(LumenViewFrameWindowTest, AScriptDialogRunsItsPageOutOfSight)
{
    const QString address
        = QUrl::fromLocalFile(ProgramPage(u"dialog.html"_s, "<script>var ran = 'yes';</script>")).toString();
    std::unique_ptr<CLumenViewFrameWindow> frame(CLumenViewFrameWindow::CreateScriptDialog(address));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), u"Script Dialog"_s);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_LE(frame->width(), 1);
    ASSERT_NE(frame->Viewer(), nullptr);
    EXPECT_FALSE(frame->Viewer()->isVisible());
    EXPECT_TRUE(
        BrowserTest::WaitFor(frame->Viewer()->Browser(), u"typeof ran !== 'undefined' && ran == 'yes'"_s));
    // The unique_ptr owns this window, so a close must not delete it as well.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
}
