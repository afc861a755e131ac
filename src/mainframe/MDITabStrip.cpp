#include "mainframe/MDITabStrip.h"

#include "base/MainFrameRequests.h"
#include "documents/Document.h"
#include "documents/EditorsView.h"
#include "documents/SlateFrame.h"
#include "documents/ViewSettings.h"
#include "mainframe/MDITabClient.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

struct TabMenuItem {
    int id;
    const char16_t* text;
};

constexpr TabMenuItem TabMenuItems[] = {
    { CEditorsView::CloseCommand, u"Close" },
    { CEditorsView::MoveTabFirstCommand, u"Move First" },
    { CEditorsView::MoveTabLastCommand, u"Move Last" },
    { CEditorsView::MoveTabNextCommand, u"Move Next" },
    { CEditorsView::MoveTabPreviousCommand, u"Move Previous" },
    { CEditorsView::SortTabsCommand, u"Sort Tabs" },
};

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

CMDITabStrip::CMDITabStrip(CMDITabClient& client, QWidget* parent)
    : QTabBar(parent)
    , m_client(client)
{
    setObjectName(u"1000"_s);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setMovable(true);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setExpanding(false);
    setDocumentMode(true);
    // A tab dragged to another place takes its window entry along.
    connect(this, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (from < 0 || to < 0 || from >= int(m_entries.size()) || to >= int(m_entries.size()))
            return;
        Entry moved = m_entries[std::size_t(from)];
        m_entries.erase(m_entries.begin() + from);
        m_entries.insert(m_entries.begin() + to, moved);
    });
    // A selection the user made (not the program) activates the tab's window.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (m_moving || index < 0)
            return;
        if (QMdiSubWindow* window = WindowAt(index))
            m_client.ActivateTabWindow(window, false, true);
    });
}

CMDITabStrip::~CMDITabStrip() = default;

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
    index = std::clamp(index, 0, count());
    m_moving = true;
    const int at = insertTab(index, window->windowIcon(), GetTabTitle(window));
    m_moving = false;
    m_entries.insert(m_entries.begin() + at, Entry { window, ClassNameOf(window) });
    window->setProperty("tavelinTabShown", true);
    setTabToolTip(at, window->windowTitle());
    return at;
}

void CMDITabStrip::RemoveTabAt(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    m_entries.erase(m_entries.begin() + index);
    m_moving = true;
    removeTab(index);
    m_moving = false;
    if (m_hoveredTab >= count())
        m_hoveredTab = -1;
}

void CMDITabStrip::mousePressEvent(QMouseEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        // The window comes first; the bar then may start moving the tab.
        m_client.ActivateTabWindow(WindowAt(index), false, true);
    }
    if (event->button() == Qt::LeftButton)
        QTabBar::mousePressEvent(event);
}

void CMDITabStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    QMdiSubWindow* window = index == currentIndex() ? WindowAt(index) : nullptr;
    if (!window)
        return;
    if (window == m_client.Area().activeSubWindow() && window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void CMDITabStrip::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = tabAt(event->pos());
    if (index < 0)
        return;
    ShowTabMenu(index, event->globalPos());
}

void CMDITabStrip::ShowTabMenu(int index, QPoint globalPoint)
{
    QMdiSubWindow* window = WindowAt(index);
    if (!window)
        return;
    m_menuTabIndex = index;
    QPointer<QMdiSubWindow> guarded(window);
    QMenu menu(this);
    for (const TabMenuItem& item : TabMenuItems) {
        QAction* action = menu.addAction(QString::fromUtf16(item.text));
        action->setData(item.id);
        action->setObjectName(QString::number(item.id));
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

void CMDITabStrip::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);
    const int index = tabAt(event->position().toPoint());
    if (index < 0) {
        if (m_hoveredTab >= 0)
            SetStatusPath(QString());
        m_hoveredTab = -1;
        return;
    }
    if (index == m_hoveredTab || !ViewSettings().showTabPathsInStatusBar)
        return;
    m_hoveredTab = index;
    CDocumentFrame* frame = FrameOf(WindowAt(index));
    CDocumentView* view = frame ? frame->ActiveView() : nullptr;
    CDocument* document
        = view && view->GetDocument() ? view->GetDocument() : (frame ? frame->FrameDocument() : nullptr);
    if (document && !document->GetPathName().isEmpty())
        SetStatusPath(document->GetPathName());
}

void CMDITabStrip::leaveEvent(QEvent* event)
{
    QTabBar::leaveEvent(event);
    if (m_hoveredTab >= 0)
        SetStatusPath(QString());
    m_hoveredTab = -1;
}

void CMDITabStrip::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted so that moves arrive; nothing is ever dropped here.
    event->acceptProposedAction();
}

void CMDITabStrip::dragMoveEvent(QDragMoveEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    if (index >= 0 && index != m_lastDragOverTab) {
        m_lastDragOverTab = index;
        if (QMdiSubWindow* window = WindowAt(index))
            m_client.ActivateTabWindow(window, false, true);
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void CMDITabStrip::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_lastDragOverTab = -1;
    QTabBar::dragLeaveEvent(event);
}
