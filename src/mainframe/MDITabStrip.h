#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class CMDITabClient;
class CTabRows;
class QIcon;
class QMdiSubWindow;
class QTabBar;

// The tab strip over the document area: one tab per document window, with
// the window's icon and the short title its frame supplies. A click
// activates the tab's window, a double click maximises or restores it, the
// right button opens the tab menu (close and reordering, answered by the
// window's view), dragging reorders tabs, dragging something over a tab
// brings its window forward, and the hovered tab's file path shows in the
// status bar. A tab is found for a window only while that window lives.
// The tabs themselves are one of two bars, chosen when the strip is made:
// a row that scrolls, or rows round the document area (CTabRows), which
// the strip then covers. Owned by its CMDITabClient; UI thread only.
class CMDITabStrip : public QWidget {
    Q_OBJECT

public:
    enum class Layout { OneRow, Rows };
    CMDITabStrip(CMDITabClient& client, QWidget* parent, Layout layout);
    ~CMDITabStrip() override;

    // The tab of a window; -1 when it has none.
    int FindTab(const QMdiSubWindow* window) const;
    QMdiSubWindow* WindowAt(int index) const;
    // Inserts a tab for a window (only document windows, and with
    // `visibleOnly` only shown ones); its index, -1 when none was made.
    int InsertTab(int index, QMdiSubWindow* window, bool visibleOnly = true);
    void RemoveTabAt(int index);
    // The title a window's tab shows: the frame's short title, else its
    // document's title cut at "#" and at ".html" or ".htm", else its caption.
    static QString GetTabTitle(QMdiSubWindow* window);
    // The tab index the tab menu was opened on; -1 when none.
    int MenuTabIndex() const noexcept { return m_menuTabIndex; }
    int HoveredTab() const noexcept { return m_hoveredTab; }

    // ---- the tabs, whichever bar shows them ----
    int Count() const;
    QString TabText(int index) const;
    void SetTabText(int index, const QString& text);
    QIcon TabIcon(int index) const;
    void SetTabIcon(int index, const QIcon& icon);
    int CurrentIndex() const;
    // Selects a tab as the program's choice: no window is activated for it.
    void SelectIndex(int index);
    void MoveTab(int from, int to);
    // In the bar's coordinates, which are the strip's own.
    QRect TabRect(int index) const;
    int TabAt(QPoint point) const;
    // The widget that takes the mouse: the one-row bar or the rows.
    QWidget* Bar() const;
    QTabBar* OneRowBar() const noexcept { return m_oneRow; }
    CTabRows* Rows() const noexcept { return m_rows; }
    // Where the tabs show, in the strip's coordinates: the whole strip for
    // one row, the rows on the strip's own side of the documents for rows.
    QRect TabsRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the press goes no further than here.
    bool BarPressed(QMouseEvent* event);
    void BarDoubleClicked(QMouseEvent* event);
    void BarMouseMoved(QMouseEvent* event);
    void BarLeft();
    void BarDraggedOver(QDragMoveEvent* event);
    void ShowTabMenu(int index, QPoint globalPoint);
    void SetStatusPath(const QString& path);
    void TabWasMoved(int from, int to);
    void CurrentTabChanged(int index);
    int InsertBarTab(int index, const QIcon& icon, const QString& text);
    void SetBarTabToolTip(int index, const QString& text);

    CMDITabClient& m_client;
    QTabBar* m_oneRow = nullptr; // exactly one of the two bars exists
    CTabRows* m_rows = nullptr;
    // One entry per tab in tab order: the window and its class name (a
    // window pointer reused by another class finds nothing).
    struct Entry {
        QPointer<QMdiSubWindow> window;
        QString className;
    };
    std::vector<Entry> m_entries;
    int m_hoveredTab = -1;
    int m_lastDragOverTab = -1;
    int m_menuTabIndex = -1;
    bool m_moving = false; // the program changes the tabs: the bar's own signals are ignored
};
