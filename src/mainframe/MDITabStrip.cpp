/*
 * Keeps one tab per document window and turns mouse actions on the tabs into window activation,
 * moves and menu commands. A tab lives in two places, the bar (QTabBar or CTabRows) and m_entries,
 * and lookups from tab to window rest on both having the same order. InsertTab and RemoveTabAt
 * change both under m_moving, so that the bar's change of current tab activates no window; a move
 * changes the bar first, and its signal then moves the entry. An event filter on the bar sees the
 * mouse and drag events before the bar does, and its result decides whether the bar gets them too.
 */
#include "mainframe/MDITabStrip.h"

#include "base/CommandPrompts.h"
#include "base/MainFrameRequests.h"
#include "documents/Document.h"
#include "documents/EditorsView.h"
#include "documents/SlateFrame.h"
#include "documents/ViewSettings.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/TabRows.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct TabMenuItem {
    int id;
    const char16_t* text;
};

// The menu shows these in array order. The entry with id 0 is a separator in the middle of the
// list, not an end mark, so entries after it still count.
constexpr TabMenuItem TabMenuItems[] = {
    { CEditorsView::CloseCommand, u"Close" },
    { CEditorsView::MoveTabFirstCommand, u"Move First" },
    { CEditorsView::MoveTabLastCommand, u"Move Last" },
    { CEditorsView::MoveTabNextCommand, u"Move Next" },
    { CEditorsView::MoveTabPreviousCommand, u"Move Previous" },
    { CEditorsView::SortTabsCommand, u"Sort Tabs" },
    { 0, nullptr },
    { CEditorsView::SynchronizeCommand, u"Synchronize" },
};

// Null for a null window as well as for one that is no document frame, so callers can pass the
// result of WindowAt unchecked.
CDocumentFrame* FrameOf(QMdiSubWindow* window)
{
    return dynamic_cast<CDocumentFrame*>(window);
}

CDocumentView* ActiveViewOf(QMdiSubWindow* window)
{
    CDocumentFrame* frame = FrameOf(window);
    return frame ? frame->ActiveView() : nullptr;
}

QString ClassNameOf(const QMdiSubWindow* window)
{
    return QString::fromLatin1(window->metaObject()->className());
}

} // namespace

// The client is kept by reference and must outlive the strip. Exactly one bar is made here and
// never exchanged, so another layout needs a new strip.
CMDITabStrip::CMDITabStrip(CMDITabClient& client, QWidget* parent, Layout layout)
    : QWidget(parent)
    , m_client(client)
{
    setObjectName(u"1000"_s);
    setFocusPolicy(Qt::NoFocus);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    QWidget* bar = nullptr;
    if (layout == Layout::Rows) {
        m_rows = new CTabRows(this);
        connect(m_rows, &CTabRows::TabMoved, this, &CMDITabStrip::TabWasMoved);
        connect(m_rows, &CTabRows::CurrentChanged, this, &CMDITabStrip::CurrentTabChanged);
        bar = m_rows;
    } else {
        m_oneRow = new QTabBar(this);
        m_oneRow->setMovable(true);
        m_oneRow->setUsesScrollButtons(true);
        m_oneRow->setElideMode(Qt::ElideNone);
        m_oneRow->setExpanding(false);
        m_oneRow->setDocumentMode(true);
        connect(m_oneRow, &QTabBar::tabMoved, this, &CMDITabStrip::TabWasMoved);
        connect(m_oneRow, &QTabBar::currentChanged, this, &CMDITabStrip::CurrentTabChanged);
        bar = m_oneRow;
    }
    // Without focus of its own, the bar leaves the keyboard with the document when a tab is
    // clicked. Mouse tracking delivers moves with no button down, which the hovered path needs,
    // and accepting drops is what lets the drag events reach the filter.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setMouseTracking(true);
    bar->setAcceptDrops(true);
    bar->installEventFilter(this);
    box->addWidget(bar);
}

CMDITabStrip::~CMDITabStrip() = default;

// Both the pointer and the class name must match. The QPointer turns null when its window is
// destroyed, so an entry left behind matches nothing, not even a new window at the same address.
int CMDITabStrip::FindTab(const QMdiSubWindow* window) const
{
    if (!window)
        return -1;
    const QString className = ClassNameOf(window);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].window == window && m_entries[i].className == className)
            return int(i);
    }
    return -1;
}

QMdiSubWindow* CMDITabStrip::WindowAt(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries[std::size_t(index)].window.data()
                                                       : nullptr;
}

QString CMDITabStrip::GetTabTitle(QMdiSubWindow* window)
{
    if (!window)
        return {};
    if (auto* slate = dynamic_cast<CSlateFrame*>(window)) {
        if (QString title = slate->TabTitle(); !title.isEmpty())
            return title;
    }
    // A title "guide.html#top" loses "#top" first and then ".html", leaving "guide". The "#" is
    // searched from the end, the extension from the start and with case, so "a.html.bak" gives "a"
    // while "A.HTML" stays whole. A title that starts with "#" is cut to nothing and falls through
    // to the caption.
    if (CDocumentFrame* frame = FrameOf(window); frame && frame->FrameDocument()) {
        QString title = frame->FrameDocument()->GetTitle();
        if (const qsizetype hash = title.lastIndexOf(u'#'); hash >= 0)
            title.truncate(hash);
        if (const qsizetype html = title.indexOf(u".html"_s); html >= 0)
            title.truncate(html);
        else if (const qsizetype htm = title.indexOf(u".htm"_s); htm >= 0)
            title.truncate(htm);
        if (!title.isEmpty())
            return title;
    }
    return window->windowTitle();
}

int CMDITabStrip::InsertTab(int index, QMdiSubWindow* window, bool visibleOnly)
{
    if (!window || (visibleOnly && !window->isVisible()) || FindTab(window) >= 0)
        return -1;
    // An index out of range is brought to the nearest end: with 3 tabs, 99 becomes 3 and -5
    // becomes 0.
    index = std::clamp(index, 0, Count());
    // A QTabBar makes its first tab current by itself and signals it before the entry exists. The
    // flag keeps that signal from being taken for the user's choice. The entry then goes in at the
    // place the bar reports, so that both orders agree.
    m_moving = true;
    const int at = InsertBarTab(index, window->windowIcon(), GetTabTitle(window));
    m_entries.insert(m_entries.begin() + at, Entry { window, ClassNameOf(window) });
    m_moving = false;
    window->setProperty("tavelinTabShown", true);
    SetBarTabToolTip(at, window->windowTitle());
    return at;
}

void CMDITabStrip::RemoveTabAt(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    // The entry goes before the bar's tab. Removing the current tab makes the bar choose another
    // one, and m_moving keeps that choice from activating a window.
    m_entries.erase(m_entries.begin() + index);
    m_moving = true;
    m_rows ? m_rows->RemoveTab(index) : m_oneRow->removeTab(index);
    m_moving = false;
    // A hovered index past the new end would name no tab, so it is forgotten.
    if (m_hoveredTab >= Count())
        m_hoveredTab = -1;
}

// ---- the bar ----

int CMDITabStrip::InsertBarTab(int index, const QIcon& icon, const QString& text)
{
    return m_rows ? m_rows->InsertTab(index, icon, text) : m_oneRow->insertTab(index, icon, text);
}

void CMDITabStrip::SetBarTabToolTip(int index, const QString& text)
{
    m_rows ? m_rows->SetTabToolTip(index, text) : m_oneRow->setTabToolTip(index, text);
}

int CMDITabStrip::Count() const
{
    return m_rows ? m_rows->Count() : m_oneRow->count();
}

QString CMDITabStrip::TabText(int index) const
{
    return m_rows ? m_rows->TabText(index) : m_oneRow->tabText(index);
}

void CMDITabStrip::SetTabText(int index, const QString& text)
{
    m_rows ? m_rows->SetTabText(index, text) : m_oneRow->setTabText(index, text);
}

QIcon CMDITabStrip::TabIcon(int index) const
{
    return m_rows ? m_rows->TabIcon(index) : m_oneRow->tabIcon(index);
}

void CMDITabStrip::SetTabIcon(int index, const QIcon& icon)
{
    m_rows ? m_rows->SetTabIcon(index, icon) : m_oneRow->setTabIcon(index, icon);
}

int CMDITabStrip::CurrentIndex() const
{
    return m_rows ? m_rows->CurrentIndex() : m_oneRow->currentIndex();
}

// The flag is cleared afterwards, not restored to what it was, so this must not be called inside
// another stretch that relies on m_moving.
void CMDITabStrip::SelectIndex(int index)
{
    m_moving = true;
    m_rows ? m_rows->SetCurrentIndex(index) : m_oneRow->setCurrentIndex(index);
    m_moving = false;
}

void CMDITabStrip::MoveTab(int from, int to)
{
    // The entries follow through the bar's moved signal.
    m_rows ? m_rows->MoveTab(from, to) : m_oneRow->moveTab(from, to);
}

QRect CMDITabStrip::TabRect(int index) const
{
    return m_rows ? m_rows->TabRect(index) : m_oneRow->tabRect(index);
}

int CMDITabStrip::TabAt(QPoint point) const
{
    return m_rows ? m_rows->TabAt(point) : m_oneRow->tabAt(point);
}

QWidget* CMDITabStrip::Bar() const
{
    // The cast gives both branches a common type, since neither bar class derives from the other.
    return m_rows ? static_cast<QWidget*>(m_rows) : m_oneRow;
}

QRect CMDITabStrip::TabsRect() const
{
    return m_rows ? m_rows->OwnSideRect() : rect();
}

// Runs for the user's drags and the program's moves alike, as m_moving is not asked here: skipping
// either would leave tabs pointing at the wrong windows. The target is the place after the
// removal, so erasing and then inserting is enough: with A B C D, a move from 0 to 2 gives B C A
// D, and from 3 to 1 gives A D B C.
void CMDITabStrip::TabWasMoved(int from, int to)
{
    // A tab dragged to another place takes its window entry along.
    if (from < 0 || to < 0 || from >= int(m_entries.size()) || to >= int(m_entries.size()))
        return;
    Entry moved = m_entries[std::size_t(from)];
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, moved);
}

void CMDITabStrip::CurrentTabChanged(int index)
{
    // A selection the user made (not the program) activates the tab's window.
    if (m_moving || index < 0)
        return;
    if (QMdiSubWindow* window = WindowAt(index))
        m_client.ActivateTabWindow(window, false, true);
}

// ---- the mouse over the bar ----

bool CMDITabStrip::eventFilter(QObject* watched, QEvent* event)
{
    // True from this filter ends the event here; false lets the bar handle it as well.
    if (watched != Bar())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return BarPressed(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        BarDoubleClicked(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        BarMouseMoved(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::Leave:
        BarLeft();
        return false;
    case QEvent::ContextMenu: {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (const int index = TabAt(menuEvent->pos()); index >= 0)
            ShowTabMenu(index, menuEvent->globalPos());
        return true;
    }
    case QEvent::DragEnter:
        // Accepted so that moves arrive; nothing is ever dropped here.
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragMove:
        BarDraggedOver(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        // Forgetting the tab lets the next drag bring the same tab's window forward again.
        m_lastDragOverTab = -1;
        return false;
    default:
        return false;
    }
}

bool CMDITabStrip::BarPressed(QMouseEvent* event)
{
    // Other buttons stop here, so a right press selects no tab; the tab menu comes with the
    // separate ContextMenu event.
    if (event->button() != Qt::LeftButton)
        return true;
    // The window comes first; the bar then sees the press, selects the tab
    // and may start moving it, unless the selection turned the rows round
    // and put another tab under the mouse.
    const QPoint point = event->position().toPoint();
    const int index = TabAt(point);
    if (index < 0)
        return false;
    m_client.ActivateTabWindow(WindowAt(index), false, true);
    // The same point is looked up again after the activation. If tab 4 was pressed and the rows
    // now show tab 1 there, the press is swallowed, or the bar would select tab 1.
    return TabAt(point) != index;
}

void CMDITabStrip::BarDoubleClicked(QMouseEvent* event)
{
    const int index = TabAt(event->position().toPoint());
    // Only the current tab answers, which the first press of the double click has normally made
    // current. Beside the tabs the index is -1, and WindowAt gives null for it.
    QMdiSubWindow* window = index == CurrentIndex() ? WindowAt(index) : nullptr;
    if (!window)
        return;
    if (window == m_client.Area().activeSubWindow() && window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void CMDITabStrip::ShowTabMenu(int index, QPoint globalPoint)
{
    QMdiSubWindow* window = WindowAt(index);
    if (!window)
        return;
    // Set while the menu is open and its command runs, because CMainFrame::CommandTabIndex prefers
    // this tab to the current one. It must be back at -1 on leaving, or later commands would still
    // act on this tab.
    m_menuTabIndex = index;
    // The menu runs its own event loop, in which the window may close. The guard then turns null
    // and the choice is dropped; the view is looked up afresh for the same reason.
    QPointer<QMdiSubWindow> guarded(window);
    QMenu menu(this);
    auto* view = dynamic_cast<CEditorsView*>(ActiveViewOf(window));
    for (const TabMenuItem& item : TabMenuItems) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf16(item.text));
        action->setData(item.id);
        action->setObjectName(QString::number(item.id));
        action->setStatusTip(CommandPrompt(item.id));
        // The tab commands work on any window; Synchronize needs the view's file.
        const std::optional<CCommandState> state = view ? view->UpdateCommand(item.id) : std::nullopt;
        // A view that knows the command decides. With no answer, everything but Synchronize stays
        // enabled, since the plain actions after the menu cover the rest.
        action->setEnabled(state ? state->enabled : item.id != CEditorsView::SynchronizeCommand);
    }
    QAction* chosen = menu.exec(globalPoint);
    if (chosen && guarded) {
        const int id = chosen->data().toInt();
        // The window's view answers the tab commands; a window without one gets the plain actions.
        if (auto* view = dynamic_cast<CEditorsView*>(ActiveViewOf(guarded)); !view || !view->OnCommand(id)) {
            if (id == CEditorsView::CloseCommand)
                guarded->close();
            else if (id == CEditorsView::MoveTabFirstCommand)
                m_client.MoveTab(index, 0);
            else if (id == CEditorsView::MoveTabLastCommand)
                m_client.MoveTab(index, -1);
            else if (id == CEditorsView::MoveTabNextCommand)
                m_client.MoveTab(index, index + 1);
            else if (id == CEditorsView::MoveTabPreviousCommand)
                m_client.MoveTab(index, index - 1);
            else if (id == CEditorsView::SortTabsCommand)
                m_client.SortTabs();
        }
    }
    m_menuTabIndex = -1;
}

void CMDITabStrip::SetStatusPath(const QString& path)
{
    MainFrameRequests().SetStatusText(path);
}

void CMDITabStrip::BarMouseMoved(QMouseEvent* event)
{
    const int index = TabAt(event->position().toPoint());
    if (index < 0) {
        // The pane is emptied only if a tab was being hovered, so other status texts survive moves
        // over the empty part of the bar.
        if (m_hoveredTab >= 0)
            SetStatusPath(QString());
        m_hoveredTab = -1;
        return;
    }
    // Moves within one tab stop here, so the document is looked up once per tab entered. With the
    // setting off, m_hoveredTab stays as it was.
    if (index == m_hoveredTab || !ViewSettings().showTabPathsInStatusBar)
        return;
    m_hoveredTab = index;
    CDocumentFrame* frame = FrameOf(WindowAt(index));
    CDocumentView* view = frame ? frame->ActiveView() : nullptr;
    // The active view's document comes first, then the frame's own, for a frame without a view or
    // a view without a document.
    CDocument* document
        = view && view->GetDocument() ? view->GetDocument() : (frame ? frame->FrameDocument() : nullptr);
    if (document && !document->GetPathName().isEmpty())
        SetStatusPath(document->GetPathName());
}

void CMDITabStrip::BarLeft()
{
    if (m_hoveredTab >= 0)
        SetStatusPath(QString());
    m_hoveredTab = -1;
}

void CMDITabStrip::BarDraggedOver(QDragMoveEvent* event)
{
    const int index = TabAt(event->position().toPoint());
    // Drag moves keep coming while the pointer rests on a tab; remembering the tab activates its
    // window once instead of at each move.
    if (index >= 0 && index != m_lastDragOverTab) {
        m_lastDragOverTab = index;
        if (QMdiSubWindow* window = WindowAt(index))
            m_client.ActivateTabWindow(window, false, true);
    }
    // The move is refused so that the pointer shows no drop is possible on the tabs; the window
    // has come forward by then, and the drag can go on into it.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}
