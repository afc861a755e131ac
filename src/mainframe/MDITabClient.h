#pragma once

#include <QObject>
#include <QPointer>

class CMDITabStrip;
class QBoxLayout;
class QMdiArea;
class QMdiSubWindow;
class QMainWindow;
class QWidget;

// The window tabs of the main window's document area. The client holds the
// document area in a container of its own (the main window's central widget)
// and, while attached, a tab strip beside it that follows the document
// windows: created, activated, retitled, hidden and closed. The style bits
// are those the settings store: 0x0001 scroll-opposite, 0x0002 bottom,
// 0x0080 vertical, 0x0100 buttons, 0x0200 several rows. One row of tabs
// scrolls on the side the bits choose; several rows lie round the document
// area, the selected tab's row next to it, and with scroll-opposite the
// other rows on the far side of it. Owned by the main window; UI thread only.
class CMDITabClient : public QObject {
    Q_OBJECT

public:
    static constexpr int ScrollOppositeStyle = 0x0001;
    static constexpr int BottomStyle = 0x0002;
    static constexpr int VerticalStyle = 0x0080;
    static constexpr int ButtonsStyle = 0x0100;
    static constexpr int MultiLineStyle = 0x0200;
    static constexpr int DefaultStyle = BottomStyle;

    CMDITabClient(QMainWindow& frame, QMdiArea& area);
    ~CMDITabClient() override;

    // Whether a strip of the style lays its tabs out in rows.
    static bool HasRows(int style);

    // False when already attached.
    bool Attach(int style);
    void Detach();
    bool IsAttached() const noexcept { return m_strip != nullptr; }
    int Style() const noexcept { return m_style; }
    CMDITabStrip* Strip() const noexcept { return m_strip; }
    QMdiArea& Area() const noexcept { return m_area; }

    // Brings the tabs in line with the windows: hidden windows lose their
    // tab, new shown ones get one at the end, titles (and with refreshIcons
    // icons) follow, the active window's tab is selected.
    void UpdateContents(bool addNewWindows, bool refreshIcons);
    void SelectTab(QMdiSubWindow* window);
    void ActivateTabWindow(QMdiSubWindow* window, bool appendWhenMissing, bool maximizedGuard);
    void RemoveTab(QMdiSubWindow* window);
    // A target outside the tabs means the last place.
    void MoveTab(int from, int to);
    void SetTabText(QMdiSubWindow* window, const QString& text);
    bool IsActiveTab(const QMdiSubWindow* window) const;
    // Orders the tabs by their titles.
    void SortTabs();
    int TabCount() const;

    // The style commands ("Window Tabs" menu); each answers with the new style.
    void ToggleAttached(int storedStyle);
    int ToggleBottom(int storedStyle);
    int ToggleSingleRow(int storedStyle);
    int ToggleSplit(int storedStyle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QMdiSubWindow* window);
    void ScheduleUpdate();
    void RunScheduledUpdate();
    void PlaceStrip();
    // Keeps the document area on the page that the rows leave it.
    void FitAreaToPage();
    void WindowActivated(QMdiSubWindow* window);

    QMainWindow& m_frame;
    QMdiArea& m_area;
    QWidget* m_container = nullptr;
    QBoxLayout* m_layout = nullptr;
    CMDITabStrip* m_strip = nullptr; // null while detached
    int m_style = DefaultStyle;
    bool m_updatePending = false;
};
