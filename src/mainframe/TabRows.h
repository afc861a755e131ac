#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

// A tab strip whose tabs wrap into as many rows as its width needs, laid
// round a page: the strip covers the page's whole area and leaves the page
// the rectangle between its rows (PageRect), where the owner puts the
// page's widget above the strip. The row that holds the selected tab always
// lies next to the page; the other rows follow it outwards in their cyclic
// order, so selecting a tab in another row turns the rows round. Split puts
// every row but the selected one on the opposite side of the page. With
// more than one row each row is stretched to the full width. A left-button
// drag moves the pressed tab over the others. UI thread only.
class CTabRows : public QWidget {
    Q_OBJECT

public:
    enum class Side { Top, Bottom };

    explicit CTabRows(QWidget* parent = nullptr);
    ~CTabRows() override;

    int Count() const noexcept { return int(m_tabs.size()); }
    // Inserts a tab (the index is clamped to the tabs); its index. The first
    // tab of an empty strip becomes the current one.
    int InsertTab(int index, const QIcon& icon, const QString& text);
    void RemoveTab(int index);
    // Moves a tab to another place; the current tab stays current.
    void MoveTab(int from, int to);
    QString TabText(int index) const;
    void SetTabText(int index, const QString& text);
    QIcon TabIcon(int index) const;
    void SetTabIcon(int index, const QIcon& icon);
    QString TabToolTip(int index) const;
    void SetTabToolTip(int index, const QString& text);
    int CurrentIndex() const noexcept { return m_current; }
    void SetCurrentIndex(int index);

    // The tab under a point; -1 for none.
    int TabAt(QPoint point) const;
    QRect TabRect(int index) const;
    // The row of a tab, counted in tab order from 0; -1 for no tab.
    int RowOf(int index) const;
    int RowCount() const noexcept { return m_rowCount; }
    // The rectangle between the rows, where the page goes.
    QRect PageRect() const noexcept { return m_page; }
    // The band of the rows on the strip's own side (empty without tabs).
    QRect OwnSideRect() const;

    Side TabSide() const noexcept { return m_side; }
    void SetTabSide(Side side);
    bool IsSplit() const noexcept { return m_split; }
    void SetSplit(bool split);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CurrentChanged(int index);
    void TabMoved(int from, int to);
    void PageRectChanged(const QRect& page);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Tab {
        QString text;
        QIcon icon;
        QString toolTip;
        int row = 0;
        bool ownSide = true; // on the strip's own side of the page, not the opposite one
        QRect rect;
    };
    bool IsValid(int index) const noexcept { return index >= 0 && index < Count(); }
    QSize TabSizeHint(const Tab& tab) const;
    int RowHeight() const;
    // Breaks the tabs into rows, places the rows round the page and the tabs in them.
    void Relayout();
    void PaintSide(QPainter& painter, bool ownSide) const;

    std::vector<Tab> m_tabs;
    int m_current = -1; // -1 only while there are no tabs
    Side m_side = Side::Bottom;
    bool m_split = false;
    int m_rowCount = 0;
    QRect m_page;
    int m_hovered = -1;
    int m_pressed = -1; // the tab a left-button press is on; a drag moves it
    QPoint m_pressPoint;
    bool m_dragging = false;
};
