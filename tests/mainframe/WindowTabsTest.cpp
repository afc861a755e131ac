/*
 * Drives the strip of window tabs through the main frame and compares it with the document
 * windows: order, titles, icons, position, and which window is active. Changes go in both
 * directions: opening, hiding or closing a window alters the tabs, while clicks, menu choices and
 * the view's commands act on the windows or move the tabs. Since these effects may arrive through
 * the event loop, tests call Settle between an action and the checks on it. The style toggles take
 * a style and return the changed one, so a test carries that value from call to call.
 */
#include "FrameDocumentsFixture.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorsView.h"
#include "documents/SlateFrame.h"
#include "documents/SourceDoc.h"
#include "documents/ViewSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/MDITabStrip.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TabRows.h"
#include "mainframe/WindowPlacement.h"
#include "platform/Profile.h"
#include "tools/OutputTabPanel.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/tree/WorkspaceTab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

// The window tabs follow the document windows: opened, activated, retitled,
// reordered, hidden and closed.

class WindowTabsTest : public FrameDocumentsFixture {
protected:
    // The base SetUp has to come first, as the frame is used right after it. Strip() dereferences
    // the client's strip without a check, so a test body may start only when the client is
    // attached; a failed ASSERT here keeps the body from running.
    void SetUp() override
    {
        FrameDocumentsFixture::SetUp();
        ASSERT_TRUE(m_frame->TabClient().IsAttached());
    }
    // Asked of the client on each call instead of being kept, since some tests detach the strip
    // and attach it again.
    CMDITabStrip& Strip() const { return *m_frame->TabClient().Strip(); }
    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < Strip().Count(); ++i)
            titles << Strip().TabText(i);
        return titles;
    }
};

TEST_F(WindowTabsTest, TabsFollowOpeningRetitlingAndClosing)
{
    CSourceDoc* first = OpenFile(u"first.txt"_s);
    CSourceDoc* second = OpenFile(u"second.js"_s);
    CSourceDoc* third = OpenFile(u"third.txt"_s);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(Titles(), QStringList({ u"first.txt"_s, u"second.js"_s, u"third.txt"_s }));
    // The window opened last is the active one, so its tab, the third, is current.
    EXPECT_EQ(Strip().CurrentIndex(), 2);
    // Each tab shows its window's icon.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Strip().TabIcon(i).cacheKey(), Strip().WindowAt(i)->windowIcon().cacheKey());
    second->SetModifiedFlag(true);
    Settle();
    EXPECT_EQ(Titles()[1], u"second.js*"_s);
    second->SetModifiedFlag(false);
    // The document closes here; `first` must not be used after this.
    first->OnCloseDocument();
    Settle();
    EXPECT_EQ(Titles(), QStringList({ u"second.js"_s, u"third.txt"_s }));
    // A click on a tab brings its window forward.
    QTest::mouseClick(Strip().Bar(), Qt::LeftButton, {}, Strip().TabRect(0).center());
    Settle();
    EXPECT_EQ(m_frame->DocumentArea()->activeSubWindow(), WindowOf(second));
    EXPECT_EQ(Strip().CurrentIndex(), 0);
}

TEST_F(WindowTabsTest, TabsMoveByIndexAndTheTabMenuCommandsOfTheView)
{
    for (const QString& name : { u"a.txt"_s, u"b.txt"_s, u"c.txt"_s })
        ASSERT_NE(OpenFile(name), nullptr);
    CMDITabClient& client = m_frame->TabClient();
    // A negative place means the end: a b c becomes b c a.
    client.MoveTab(0, -1);
    EXPECT_EQ(Titles(), QStringList({ u"b.txt"_s, u"c.txt"_s, u"a.txt"_s }));
    // A move to the tab's own place changes nothing.
    client.MoveTab(0, 0);
    client.MoveTab(2, 7); // past the end: the last place
    EXPECT_EQ(Titles(), QStringList({ u"b.txt"_s, u"c.txt"_s, u"a.txt"_s }));
    // The entries move with their tabs.
    QMdiSubWindow* windowOfA = Strip().WindowAt(2);
    client.MoveTab(2, 0);
    EXPECT_EQ(Strip().FindTab(windowOfA), 0);
    EXPECT_EQ(Strip().WindowAt(0), windowOfA);
    // The view's commands move the current tab.
    QMdiSubWindow* current = Strip().WindowAt(Strip().CurrentIndex());
    // The subwindow and CDocumentFrame are separate bases of the frame class, so only a
    // dynamic_cast can get from one to the other.
    auto* view = dynamic_cast<CEditorsView*>(dynamic_cast<CDocumentFrame*>(current)->ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->OnCommand(CEditorsView::MoveTabFirstCommand));
    // With three tabs the moves give 0, then 1 for the next place, then 2 for the last; each
    // command starts from where the one before left the tab.
    EXPECT_EQ(Strip().FindTab(current), 0);
    EXPECT_TRUE(view->OnCommand(CEditorsView::MoveTabNextCommand));
    EXPECT_EQ(Strip().FindTab(current), 1);
    EXPECT_TRUE(view->OnCommand(CEditorsView::MoveTabLastCommand));
    EXPECT_EQ(Strip().FindTab(current), 2);
    // Close through the view: its window asks its document and goes.
    EXPECT_TRUE(view->OnCommand(CEditorsView::CloseCommand));
    Settle();
    EXPECT_EQ(Strip().Count(), 2);
}

TEST_F(WindowTabsTest, AHiddenWindowLosesItsTabUntilItIsActivatedAgain)
{
    CSourceDoc* first = OpenFile(u"shown.txt"_s);
    CSourceDoc* second = OpenFile(u"hidden.txt"_s);
    ASSERT_TRUE(first && second);
    QMdiSubWindow* window = WindowOf(second);
    window->hide();
    Settle();
    EXPECT_EQ(Titles(), QStringList({ u"shown.txt"_s }));
    // Showing the window is not enough to bring its tab back; the titles stay as they were until
    // ActivateTabWindow is called.
    window->show();
    Settle();
    EXPECT_EQ(Titles(), QStringList({ u"shown.txt"_s }));
    m_frame->TabClient().ActivateTabWindow(window, true, true);
    Settle();
    // The tab that returns is added after the ones already there.
    EXPECT_EQ(Titles(), QStringList({ u"shown.txt"_s, u"hidden.txt"_s }));
}

TEST_F(WindowTabsTest, AWindowWithoutAShortTitleShowsItsDocumentTitleCutAtTheAnchor)
{
    // A frame that gives no title of its own.
    class PlainFrame : public QMdiSubWindow, public CDocumentFrame {
    public:
        // Keeps a plain pointer and does not own the document; DocumentDidGo clears it.
        explicit PlainFrame(CDocument& document)
            : m_document(&document)
        {
        }
        bool LoadFrame(CDocument&, const CFrameCreateContext&) override { return true; }
        void SetFrameTitle(const QString&) override { }
        void BringForward(bool) override { }
        bool IsFrameVisible() const override { return isVisible(); }
        CDocumentView* ActiveView() const override { return nullptr; }
        void DestroyFrame() override { }
        CDocument* FrameDocument() const override { return m_document; }
        void DocumentDidGo() override { m_document = nullptr; }
        void UpdateFrameTitle() override { }

    private:
        CDocument* m_document;
    };
    CDocument document;
    document.SetTitle(u"page.htm#sec"_s);
    auto* frame = new PlainFrame(document);
    // More than the anchor goes: "page.htm#sec" loses "#sec" and the extension as well, which
    // leaves "page".
    EXPECT_EQ(CMDITabStrip::GetTabTitle(frame), u"page"_s);
    document.SetTitle(u"index.html#top"_s);
    EXPECT_EQ(CMDITabStrip::GetTabTitle(frame), u"index"_s);
    // The frame has no parent to delete it, and it points to a document on the stack, so it is
    // deleted before that document leaves scope.
    delete frame;
}

TEST_F(WindowTabsTest, TheStyleCommandsAttachDetachAndMoveTheStrip)
{
    ASSERT_NE(OpenFile(u"styled.txt"_s), nullptr);
    CMDITabClient& client = m_frame->TabClient();
    int style = CMDITabClient::DefaultStyle;
    EXPECT_EQ(Strip().OneRowBar()->shape(), QTabBar::RoundedSouth);
    style = client.ToggleBottom(style);
    EXPECT_EQ(Strip().OneRowBar()->shape(), QTabBar::RoundedNorth);
    // The returned style is not kept: `style` goes on describing only what the strip should look
    // like, and the client itself knows whether it is attached.
    client.ToggleAttached(style);
    EXPECT_FALSE(client.IsAttached());
    // Detached, a style change waits for the next attach.
    style = client.ToggleBottom(style);
    EXPECT_FALSE(client.IsAttached());
    client.ToggleAttached(style);
    ASSERT_TRUE(client.IsAttached());
    // The bottom setting was on, then off, and on again while detached. South shows that the last
    // change took effect on attaching; North would mean the strip had come back with its old
    // style.
    EXPECT_EQ(Strip().OneRowBar()->shape(), QTabBar::RoundedSouth);
    // The window was open before the strip was attached again, so attaching has to add tabs for
    // windows that already exist.
    EXPECT_EQ(Titles(), QStringList({ u"styled.txt"_s }));
    style = client.ToggleSingleRow(style);
    EXPECT_TRUE(style & CMDITabClient::MultiLineStyle);
    EXPECT_EQ(Strip().Count(), 1);
}

TEST_F(WindowTabsTest, ADoubleClickMaximisesAndRestoresTheWindow)
{
    CSourceDoc* document = OpenFile(u"big.txt"_s);
    ASSERT_NE(document, nullptr);
    QMdiSubWindow* window = WindowOf(document);
    // Starts from a window that is not maximised, whatever state it was opened in, so that the
    // first double click has something to change.
    window->showNormal();
    Settle();
    QTest::mouseDClick(Strip().Bar(), Qt::LeftButton, {}, Strip().TabRect(0).center());
    Settle();
    EXPECT_TRUE(window->isMaximized());
    // The tab's place is asked for again, as maximising the window may have moved the strip.
    QTest::mouseDClick(Strip().Bar(), Qt::LeftButton, {}, Strip().TabRect(0).center());
    Settle();
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(WindowTabsTest, FullScreenStretchesTheDocumentAreaOverTheScreenAndComesBackExactly)
{
    const QRect before = m_frame->geometry();
    m_frame->ToggleFullScreen();
    EXPECT_FALSE(m_frame->IsFullScreen()); // no document window: nothing happens
    ASSERT_NE(OpenFile(u"wide.txt"_s), nullptr);
    m_frame->WorkspacePanel()->show();
    Settle();
    // Taken after the panel is shown and events have settled; this is the rectangle that leaving
    // full screen must restore to the pixel.
    const QRect normal = m_frame->geometry();
    m_frame->ToggleFullScreen();
    Settle();
    ASSERT_TRUE(m_frame->IsFullScreen());
    EXPECT_FALSE(m_frame->WorkspacePanel()->isVisible());
    // The tabs' area, raised to the menu bar, covers the screen (the
    // platform may keep its window frame's few pixels).
    QWidget* area = m_frame->centralWidget();
    const QRect screen = m_frame->screen()->geometry();
    const QPoint areaTopLeft = area->mapToGlobal(QPoint(0, 0));
    // The width must match exactly, while the positions below may differ by up to 2 pixels for the
    // window frame.
    EXPECT_EQ(area->width(), screen.width());
    EXPECT_NEAR(areaTopLeft.x(), screen.left(), 2);
    EXPECT_NEAR(m_frame->menuBar()->mapToGlobal(QPoint(0, 0)).y(), screen.top(), 2);
    // QRect::bottom() is the last row inside, whereas top plus height is the first row outside,
    // hence the + 1: a screen of 1080 rows from 0 has bottom() 1079, and the area should end at
    // 1080.
    EXPECT_NEAR(areaTopLeft.y() + area->height(), screen.bottom() + 1, 2);
    m_frame->ToggleFullScreen();
    Settle();
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_EQ(m_frame->geometry(), normal);
    EXPECT_TRUE(m_frame->WorkspacePanel()->isVisible());
    Q_UNUSED(before);
}

TEST_F(WindowTabsTest, AnEndedSessionKeepsTheWindowAsItWasBeforeFullScreen)
{
    ASSERT_NE(OpenFile(u"session.txt"_s), nullptr);
    m_frame->WorkspacePanel()->show();
    Settle();
    const QRect normal = m_frame->geometry();
    m_frame->ToggleFullScreen();
    Settle();
    ASSERT_TRUE(m_frame->IsFullScreen());
    // The session ends (logout, a termination signal) while in full screen.
    m_frame->EndSession();
    Settle();
    const std::optional<CWindowPlacement> placement = CWindowPlacement::Load(*m_profile, u"Main"_s);
    ASSERT_TRUE(placement.has_value());
    // The placement's right and bottom lie just outside the window, but this QRect constructor
    // takes the last pixel inside. With left 100 and right 900 the corner is 899, and the width
    // comes out as 800.
    EXPECT_EQ(
        QRect(QPoint(placement->left, placement->top), QPoint(placement->right - 1, placement->bottom - 1)),
        normal)
        << "the stretched full-screen rectangle is not what the next start gets";
    // The panel is hidden at the moment the session ends, so the preference has to come from the
    // state before full screen and not from what is visible.
    EXPECT_TRUE(m_preferences.showProjectPanel) << "the panel full screen hid comes back at the next start";
}

TEST_F(WindowTabsTest, ClosingTheMaximisedWindowMaximisesTheOneActiveBeforeIt)
{
    CSourceDoc* first = OpenFile(u"first.txt"_s);
    CSourceDoc* second = OpenFile(u"second.txt"_s);
    CSourceDoc* third = OpenFile(u"third.txt"_s);
    ASSERT_TRUE(first && second && third);
    WindowOf(third)->showMaximized();
    // The user went to the second window, then back to the third.
    m_frame->DocumentArea()->setActiveSubWindow(WindowOf(second));
    // The two activations make the second window the one active just before the third, which is
    // what the close has to go by.
    m_frame->DocumentArea()->setActiveSubWindow(WindowOf(third));
    Settle();
    // Switching windows must not have cost the third its maximised state, or the close would have
    // nothing to hand on.
    ASSERT_TRUE(WindowOf(third)->isMaximized());
    third->OnCloseDocument();
    Settle();
    EXPECT_EQ(m_frame->DocumentArea()->activeSubWindow(), WindowOf(second));
    EXPECT_TRUE(WindowOf(second)->isMaximized());
    // With the third tab gone, first.txt is at 0 and second.txt at 1.
    EXPECT_EQ(Strip().CurrentIndex(), 1);
    EXPECT_TRUE(m_frame->windowTitle().contains(u"second.txt"_s)) << m_frame->windowTitle().toStdString();
}

TEST_F(WindowTabsTest, TilingManyWindowsKeepsThemInsideTheMainWindowAsItIs)
{
    for (int i = 0; i < 14; ++i)
        ASSERT_NE(OpenFile(u"tiled%1.txt"_s.arg(i)), nullptr);
    // Fourteen windows need a lot of room; the size is noted here to show that tiling does not
    // make the main window grow to fit them.
    const QSize frameSize = m_frame->size();
    // Subwindows are children of the viewport, so their geometry can be compared with its
    // rectangle without mapping.
    const QRect area = m_frame->DocumentArea()->viewport()->rect();
    // The second command starts from the tiles the first one left, not from freshly opened
    // windows.
    for (const int command : { cmd::WindowTileVertical, cmd::WindowTileHorizontal }) {
        SCOPED_TRACE(command);
        m_frame->Router().Execute(command);
        Settle();
        EXPECT_EQ(m_frame->size(), frameSize);
        const QList<QMdiSubWindow*> windows = m_frame->DocumentArea()->subWindowList();
        for (QMdiSubWindow* window : windows) {
            EXPECT_FALSE(window->isMaximized());
            EXPECT_TRUE(area.contains(window->geometry())) << window->windowTitle().toStdString();
            // A window always intersects itself and is left out. Tiles that merely touch pass,
            // because QRect counts only shared pixels as an intersection.
            for (QMdiSubWindow* other : windows)
                EXPECT_TRUE(other == window || !other->geometry().intersects(window->geometry()));
        }
    }
}

TEST_F(WindowTabsTest, AFloatedPanelLeavesTheWindowTabsUncovered)
{
    ASSERT_NE(OpenFile(u"first.txt"_s), nullptr);
    ASSERT_NE(OpenFile(u"second.txt"_s), nullptr);
    // A braced list in a for loop needs one type for its items, hence the cast of the output panel
    // to QDockWidget*.
    for (QDockWidget* panel :
        { static_cast<QDockWidget*>(m_frame->OutputPanel()), m_frame->WorkspacePanel() }) {
        SCOPED_TRACE(panel->windowTitle().toStdString());
        panel->show();
        panel->setFloating(true);
        Settle();
        // A floating panel is a top-level window, which the platform may place and frame a little
        // later than the call; its frameGeometry is read only after this wait.
        QTest::qWait(50);
        // Built in screen coordinates, as a floating panel's frameGeometry is.
        const QRect strip(Strip().mapToGlobal(QPoint(0, 0)), Strip().size());
        EXPECT_FALSE(panel->frameGeometry().intersects(strip));
        // Docked again so that the next panel is judged alone.
        panel->setFloating(false);
        Settle();
    }
}

// With "Single Row" off, ten windows with long names in a narrow window all
// show their tabs, in rows round the document area with the selected tab's
// row next to it; with "Split" on the other rows go to its other side.
TEST_F(WindowTabsTest, WithSingleRowOffTheTabsWrapIntoRowsAndSplitPutsTheOthersOpposite)
{
    // Hidden so that the panels take no width from the tabs; the rows then depend on the narrow
    // frame alone.
    m_frame->WorkspacePanel()->hide();
    m_frame->OutputPanel()->hide();
    m_frame->resize(520, 600);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(OpenFile(u"a rather long file name number %1.txt"_s.arg(i)), nullptr);
    CMDITabClient& client = m_frame->TabClient();
    const QMdiArea* area = m_frame->DocumentArea();
    // Where a tab lies against the documents: -1 above, 1 below, 0 over them.
    const auto sideOf = [&](int index) {
        // The strip and the document area are different widgets, so both rectangles are mapped to
        // the frame before they are compared.
        const QRect tab(
            Strip().mapTo(m_frame.get(), Strip().TabRect(index).topLeft()), Strip().TabRect(index).size());
        const QRect documents(area->mapTo(m_frame.get(), QPoint(0, 0)), area->size());
        return tab.bottom() < documents.top() ? -1 : tab.top() > documents.bottom() ? 1 : 0;
    };
    int style = client.ToggleSingleRow(CMDITabClient::DefaultStyle);
    Settle();
    ASSERT_TRUE(client.IsAttached());
    // Rows() is set only while the tabs wrap; the end of the test expects null again for the
    // one-row bar.
    ASSERT_NE(Strip().Rows(), nullptr);
    EXPECT_EQ(Titles().size(), 10);
    QSet<int> tops;
    for (int i = 0; i < Strip().Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Strip().rect().contains(Strip().TabRect(i)));
        EXPECT_EQ(sideOf(i), 1) << "every row lies below the documents";
        tops << Strip().TabRect(i).top();
    }
    // Tabs of a row share their top, so the number of different tops is the number of rows. At
    // least three are wanted, so that the farthest row is not simply the second.
    EXPECT_GT(tops.size(), 2);
    // The current tab's row touches the documents; clicking a tab of the
    // farthest row brings that row next to them.
    const auto nextToDocuments = [&](int index) {
        // The area's height mapped to the frame is the first line below it, and the row starts one
        // pixel after that: an area from 30 with height 400 expects the row at 431.
        return Strip().mapTo(m_frame.get(), Strip().TabRect(index).topLeft()).y()
            == area->mapTo(m_frame.get(), QPoint(0, area->height())).y() + 1;
    };
    EXPECT_TRUE(nextToDocuments(Strip().CurrentIndex()));
    int farthest = 0;
    for (int i = 0; i < Strip().Count(); ++i) {
        // This works because all rows lie below the documents here, where a larger top means
        // farther away. The strict comparison keeps the first tab of the farthest row.
        if (Strip().TabRect(i).top() > Strip().TabRect(farthest).top())
            farthest = i;
    }
    QTest::mouseClick(Strip().Bar(), Qt::LeftButton, {}, Strip().TabRect(farthest).center());
    Settle();
    EXPECT_EQ(Strip().CurrentIndex(), farthest);
    EXPECT_EQ(area->activeSubWindow(), Strip().WindowAt(farthest));
    EXPECT_TRUE(nextToDocuments(farthest));

    style = client.ToggleSplit(style);
    Settle();
    EXPECT_TRUE(style & CMDITabClient::ScrollOppositeStyle);
    ASSERT_NE(Strip().Rows(), nullptr);
    // A row number belongs to its tabs and not to a place on screen, so the value still holds
    // after the rows change sides below.
    const int currentRow = Strip().Rows()->RowOf(Strip().CurrentIndex());
    for (int i = 0; i < Strip().Count(); ++i) {
        SCOPED_TRACE(i);
        // Only the current tab's row stays below the documents (1); the other rows move above them
        // (-1).
        EXPECT_EQ(sideOf(i), Strip().Rows()->RowOf(i) == currentRow ? 1 : -1);
    }
    // Bottom off: the rows change sides.
    style = client.ToggleBottom(style);
    Settle();
    for (int i = 0; i < Strip().Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sideOf(i), Strip().Rows()->RowOf(i) == currentRow ? -1 : 1);
    }
    // Back to one row: the one-row bar, and the documents fill the rest.
    style = client.ToggleSingleRow(style);
    Settle();
    EXPECT_EQ(Strip().Rows(), nullptr);
    EXPECT_EQ(Titles().size(), 10);
}

// The tab menu's Synchronize shows the window's file in the workspace's
// Class tab; it is greyed while no package of the open project holds the file.
TEST_F(WindowTabsTest, SynchronizeShowsTheTabsFileInTheClassTab)
{
    CSourceDoc* outside = OpenFile(u"outside.txt"_s);
    // Lies in the `site` folder, which the package made further down covers; outside.txt does not.
    CSourceDoc* page = Open(Write(u"site/page.htm"_s, "<p>x</p>\n"));
    Settle();
    ASSERT_TRUE(outside && page);
    CWorkspaceBar* bar = m_frame->WorkspaceBar();
    ASSERT_NE(bar, nullptr);
    CStandardTabOptions options;
    options.helpIndex = false;
    bar->CreateStandardTabs(options);
    const int classTab = bar->FindTabIndexByName(u"Class"_s);
    ASSERT_GE(classTab, 0);
    // Puts the bar on a known tab before Synchronize is chosen.
    bar->ShowTab(0);
    // What the tab menu of a window offers, and its choice.
    const auto tabMenu = [&](CDocument* document, const QString& choice) {
        QStringList offered;
        // Must be queued before the event is sent: the menu runs its own loop inside sendEvent,
        // and the timer fires there. The captured locals are still alive then, since sendEvent
        // returns only when the menu has closed.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                offered << action->text() + (action->isEnabled() ? QString() : u" (greyed)"_s);
                // A greyed action is never chosen, and an empty choice matches no item; both end
                // in Escape below.
                if (action->text() == choice && action->isEnabled())
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            // One of the two keys has to reach the menu, otherwise its loop would not end and
            // sendEvent would not return.
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        const int index = Strip().FindTab(WindowOf(document));
        // The event needs the point twice, in the bar's own coordinates and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, Strip().TabRect(index).center(),
            Strip().Bar()->mapToGlobal(Strip().TabRect(index).center()));
        QApplication::sendEvent(Strip().Bar(), &event);
        return offered;
    };
    // The item under the pointer says what it does in the status bar, greyed or not.
    QString prompt;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const auto pointAt = [&](int id) {
            // The actions carry their command number as object name, which finds the item whatever
            // its caption is.
            QTest::mouseMove(
                menu, menu->actionGeometry(menu->findChild<QAction*>(QString::number(id))).center());
            return m_frame->StatusPaneText(0);
        };
        prompt = pointAt(CEditorsView::MoveTabLastCommand);
        // No project exists yet, so this item is greyed, and its prompt must show all the same.
        prompt += u" | "_s + pointAt(CEditorsView::SynchronizeCommand);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, Strip().TabRect(0).center(),
        Strip().Bar()->mapToGlobal(Strip().TabRect(0).center()));
    QApplication::sendEvent(Strip().Bar(), &event);
    EXPECT_EQ(prompt, u"Move tab to the end position | Show the active editor in the class tab view"_s);
    EXPECT_EQ(tabMenu(page, QString()),
        QStringList({ u"Close"_s, u"Move First"_s, u"Move Last"_s, u"Move Next"_s, u"Move Previous"_s,
            u"Sort Tabs"_s, u"Synchronize (greyed)"_s }))
        << "no project";

    // Nothing hands the project to the frame: the menu is expected to find it, and its package,
    // from here on.
    CWorkspaceDoc project;
    project.SetPathName(PathOf(u"demo.pxv"_s));
    const platform::DispatchRef<CXPackage> package(new CXPackage(
        { u"HTML"_s, u".htm.html"_s, PathOf(u"site"_s), PathOf(u"out"_s), u"site"_s, QString() }));
    project.AddPackage(package.get());
    EXPECT_TRUE(tabMenu(outside, QString()).contains(u"Synchronize (greyed)"_s))
        << "not one of the project's";
    // The list is searched for the whole string, so "Synchronize (greyed)" would not pass; the
    // item has to be enabled.
    EXPECT_TRUE(tabMenu(page, u"Synchronize"_s).contains(u"Synchronize"_s));
    EXPECT_EQ(bar->CurrentTab(), classTab);
    auto* tree = qobject_cast<QTreeView*>(bar->Tab(classTab)->Widget());
    ASSERT_NE(tree, nullptr);
    // The tree may reach the file only after further events, so the check waits for its current
    // item instead of reading it once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->currentIndex().data().toString() == u"page.htm"_s; }))
        << tree->currentIndex().data().toString().toStdString();
}
