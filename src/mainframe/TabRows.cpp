/*
 * Arranges tabs in as many rows as the width demands around a page rectangle, draws them through
 * the widget style, and turns mouse input into selection and reordering. The tab list holds the
 * order; Relayout derives from it each tab's row, side and rectangle, and the page's rectangle.
 * Changes of text, icon, order, selection, side, split, size, font or style therefore end in
 * Relayout, while hit testing, painting and tool tips read what it stored. Signals go out after
 * the stored state is updated, so a listener can query the new layout.
 */
#include "mainframe/TabRows.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolTip>
#include <algorithm>

namespace {

// The gap between a tab's icon and its text.
constexpr int IconTextGap = 4;

} // namespace

CTabRows::CTabRows(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is down, and the tab under the mouse
    // could not be highlighted.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

CTabRows::~CTabRows() = default;

int CTabRows::InsertTab(int index, const QIcon& icon, const QString& text)
{
    // An index out of range goes to the nearer end, so the returned index may differ from the one
    // passed.
    index = std::clamp(index, 0, Count());
    m_tabs.insert(m_tabs.begin() + index, Tab { text, icon, QString() });
    // The first tab becomes current and is announced. Later the selection stays with its tab:
    // inserting at 1 while 1 is current makes the current index 2, without a signal, since the
    // same tab is still selected.
    const bool first = m_current < 0;
    if (first)
        m_current = index;
    else if (m_current >= index)
        ++m_current;
    Relayout();
    if (first)
        emit CurrentChanged(m_current);
    return index;
}

void CTabRows::RemoveTab(int index)
{
    if (!IsValid(index))
        return;
    m_tabs.erase(m_tabs.begin() + index);
    const int before = m_current;
    // The tab that takes the removed one's place becomes current, else the one before it.
    if (index < m_current || m_current >= Count())
        --m_current;
    // Both indexes could name a different tab after the removal. Clearing them also ends a drag in
    // progress; the next mouse move finds the hovered tab again.
    m_hovered = -1;
    m_pressed = -1;
    Relayout();
    // Announced when the index or the tab behind it changed. With three tabs and 1 current,
    // removing 0 makes the index 0 and signals; removing 1 keeps the index but selects another tab
    // and signals; removing 2 does neither.
    if (m_current != before || index == before)
        emit CurrentChanged(m_current);
}

// The target is the tab's final index, counted after it has been taken out. Moving 0 to 2 in A, B,
// C gives B, C, A; if B was current, its index drops from 1 to 0. Only TabMoved is sent, so a
// listener that keeps the current index must adjust it from the two positions.
void CTabRows::MoveTab(int from, int to)
{
    if (!IsValid(from) || !IsValid(to) || from == to)
        return;
    Tab moved = std::move(m_tabs[std::size_t(from)]);
    m_tabs.erase(m_tabs.begin() + from);
    m_tabs.insert(m_tabs.begin() + to, std::move(moved));
    if (m_current == from)
        m_current = to;
    else if (from < m_current && m_current <= to)
        --m_current;
    else if (to <= m_current && m_current < from)
        ++m_current;
    Relayout();
    emit TabMoved(from, to);
}

QString CTabRows::TabText(int index) const
{
    return IsValid(index) ? m_tabs[std::size_t(index)].text : QString();
}

void CTabRows::SetTabText(int index, const QString& text)
{
    if (!IsValid(index) || m_tabs[std::size_t(index)].text == text)
        return;
    m_tabs[std::size_t(index)].text = text;
    Relayout();
}

QIcon CTabRows::TabIcon(int index) const
{
    return IsValid(index) ? m_tabs[std::size_t(index)].icon : QIcon();
}

void CTabRows::SetTabIcon(int index, const QIcon& icon)
{
    if (!IsValid(index))
        return;
    m_tabs[std::size_t(index)].icon = icon;
    Relayout();
}

QString CTabRows::TabToolTip(int index) const
{
    return IsValid(index) ? m_tabs[std::size_t(index)].toolTip : QString();
}

void CTabRows::SetTabToolTip(int index, const QString& text)
{
    if (IsValid(index))
        m_tabs[std::size_t(index)].toolTip = text;
}

void CTabRows::SetCurrentIndex(int index)
{
    if (!IsValid(index) || index == m_current)
        return;
    m_current = index;
    // The selection decides which row touches the page, so choosing a tab in another row moves the
    // rows and changes the rectangles.
    Relayout();
    emit CurrentChanged(index);
}

int CTabRows::TabAt(QPoint point) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_tabs[std::size_t(i)].rect.contains(point))
            return i;
    }
    // Points on the page or beside a row that does not fill the width belong to no tab.
    return -1;
}

QRect CTabRows::TabRect(int index) const
{
    return IsValid(index) ? m_tabs[std::size_t(index)].rect : QRect();
}

int CTabRows::RowOf(int index) const
{
    return IsValid(index) ? m_tabs[std::size_t(index)].row : -1;
}

QRect CTabRows::OwnSideRect() const
{
    QRect band;
    for (const Tab& tab : m_tabs) {
        if (tab.ownSide)
            band |= tab.rect;
    }
    // The band spans the whole width even where a single row of tabs ends earlier; without tabs it
    // is empty.
    return band.isEmpty() ? band : QRect(0, band.top(), width(), band.height());
}

void CTabRows::SetTabSide(Side side)
{
    if (side == m_side)
        return;
    m_side = side;
    Relayout();
}

void CTabRows::SetSplit(bool split)
{
    if (split == m_split)
        return;
    m_split = split;
    Relayout();
}

QSize CTabRows::sizeHint() const
{
    return { 200, RowHeight() };
}

QSize CTabRows::minimumSizeHint() const
{
    // The parent may squeeze the strip to nothing; Relayout copes by taking the width as at least
    // 1 and the page height as at least 0.
    return { 0, 0 };
}

// Layout and the shortening of text in PaintSide both measure with this, so they agree on how much
// room a tab needs. The style adds its own padding and has the last word on the size.
QSize CTabRows::TabSizeHint(const Tab& tab) const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = m_side == Side::Top ? QTabBar::RoundedNorth : QTabBar::RoundedSouth;
    option.text = tab.text;
    option.icon = tab.icon;
    const int iconExtent = style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, this);
    option.iconSize = QSize(iconExtent, iconExtent);
    const int horizontalSpace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int verticalSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize icon = tab.icon.isNull() ? QSize(0, 0) : option.iconSize + QSize(IconTextGap, 0);
    const QFontMetrics metrics = fontMetrics();
    // The text is measured with its mnemonic marker interpreted, so an ampersand that is not drawn
    // takes no width.
    const QSize contents(
        metrics.size(Qt::TextShowMnemonic, tab.text).width() + icon.width() + horizontalSpace,
        std::max(metrics.height(), icon.height()) + verticalSpace);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

int CTabRows::RowHeight() const
{
    int height = 0;
    for (const Tab& tab : m_tabs)
        height = std::max(height, TabSizeHint(tab).height());
    // The tallest tab sets one height for all rows, which lets Relayout place a row by
    // multiplication alone. Without tabs it is 0.
    return height;
}

void CTabRows::Relayout()
{
    // Rows in tab order: each row takes tabs while they fit, and at least one.
    const int width = std::max(this->width(), 1);
    std::vector<int> widths(m_tabs.size());
    std::vector<int> rowStarts;
    int used = 0;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        // Capping the width makes a tab wider than the strip fill a row by itself. In a strip of
        // 100, tabs of 40, 50 and 30 give two rows: the first two use 90, and the third would
        // reach 120.
        widths[i] = std::min(TabSizeHint(m_tabs[i]).width(), width);
        if (rowStarts.empty() || used + widths[i] > width) {
            rowStarts.push_back(int(i));
            used = 0;
        }
        used += widths[i];
        m_tabs[i].row = int(rowStarts.size()) - 1;
    }
    m_rowCount = int(rowStarts.size());
    // The extra entry marks the end of the last row, so a row's tab count is the next start minus
    // its own.
    rowStarts.push_back(Count());

    // The selected row lies next to the page; the others follow it outwards
    // in cyclic order, on the same side, or with Split on the opposite one.
    const int height = RowHeight();
    const int selectedRow = IsValid(m_current) ? m_tabs[std::size_t(m_current)].row : 0;
    // With Split only the selected row stays on the tabs' own side; the minimum keeps this at 0
    // when there are no rows.
    const int ownRows = m_split ? std::min(m_rowCount, 1) : m_rowCount;
    const bool ownTop = m_side == Side::Top;
    const int topRows = ownTop ? ownRows : m_rowCount - ownRows;
    const QRect page(0, topRows * height, this->width(), std::max(this->height() - m_rowCount * height, 0));
    for (int row = 0; row < m_rowCount; ++row) {
        const bool own = !m_split || row == selectedRow;
        // Distance 0 touches the page. With three rows and row 1 selected, rows 1, 2, 0 get 0, 1,
        // 2. With Split the others count from 0 on their own side, so rows 2 and 0 get 0 and 1.
        // Adding twice the row count keeps the dividend from going negative, where the remainder
        // would be negative too.
        const int distance = (row - selectedRow - (own ? 0 : 1) + 2 * m_rowCount) % m_rowCount;
        const bool top = own == ownTop;
        // With three rows of height 20 above the page, its top is 60 and distances 0, 1, 2 give
        // 40, 20, 0. Below the page, top plus height is used because QRect's bottom() is one pixel
        // less.
        const int y
            = top ? page.top() - (distance + 1) * height : page.top() + page.height() + distance * height;
        // With several rows each one is stretched to the full width.
        const int first = rowStarts[std::size_t(row)];
        const int count = rowStarts[std::size_t(row) + 1] - first;
        int rowWidth = 0;
        for (int i = first; i < first + count; ++i)
            rowWidth += widths[std::size_t(i)];
        const int extra = m_rowCount > 1 ? std::max(width - rowWidth, 0) : 0;
        int x = 0;
        for (int k = 0; k < count; ++k) {
            Tab& tab = m_tabs[std::size_t(first + k)];
            // The division's remainder goes to the first tabs, one pixel each, so the row ends
            // exactly at the edge: 11 spare pixels over three tabs add 4, 4 and 3.
            const int tabWidth = widths[std::size_t(first + k)] + extra / count + (k < extra % count ? 1 : 0);
            tab.rect = QRect(x, y, tabWidth, height);
            tab.ownSide = own;
            x += tabWidth;
        }
    }
    update();
    if (page != m_page) {
        // Stored before the signal, so that a Relayout set off by a listener compares with the new
        // rectangle and does not announce it again.
        m_page = page;
        emit PageRectChanged(m_page);
    }
}

void CTabRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintSide(painter, true);
    PaintSide(painter, false);
}

void CTabRows::PaintSide(QPainter& painter, bool ownSide) const
{
    const bool top = ownSide == (m_side == Side::Top);
    const QTabBar::Shape shape = top ? QTabBar::RoundedNorth : QTabBar::RoundedSouth;
    QRect band;
    for (const Tab& tab : m_tabs) {
        if (tab.ownSide == ownSide)
            band |= tab.rect;
    }
    // A side without tabs gets no base line either; without Split this is the opposite side.
    if (band.isEmpty())
        return;
    const bool currentHere = IsValid(m_current) && m_tabs[std::size_t(m_current)].ownSide == ownSide;

    // The base line along the page's edge.
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = shape;
    base.documentMode = true;
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    // The line lies just outside the page, on the edge that faces this side's tabs.
    base.rect = top ? QRect(0, m_page.top() - overlap, width(), overlap)
                    : QRect(0, m_page.top() + m_page.height(), width(), overlap);
    base.tabBarRect = QRect(0, band.top(), width(), band.height());
    // Set only on the side that holds the selected tab, so the style can open the line there and
    // not on the other side.
    if (currentHere)
        base.selectedTabRect = m_tabs[std::size_t(m_current)].rect;
    style()->drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &painter, this);

    const auto paintTab = [&](int index) {
        const Tab& tab = m_tabs[std::size_t(index)];
        const bool startsRow = index == 0 || m_tabs[std::size_t(index) - 1].row != tab.row;
        const bool endsRow = index == Count() - 1 || m_tabs[std::size_t(index) + 1].row != tab.row;
        QStyleOptionTab option;
        option.initFrom(this);
        // The option starts with the state of the whole widget. Hover is cleared and set again for
        // one tab, or all of them would light up together.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (index == m_current)
            option.state |= QStyle::State_Selected;
        if (index == m_hovered)
            option.state |= QStyle::State_MouseOver;
        option.shape = shape;
        // Styles flip a tab at the bottom within the height of a bar whose
        // top is the tab's: each tab is drawn as if its row were such a bar.
        option.rect = tab.rect.translated(0, -tab.rect.top());
        option.row = tab.row;
        option.documentMode = true;
        option.icon = tab.icon;
        const int iconExtent = style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, this);
        option.iconSize = QSize(iconExtent, iconExtent);
        // Ends are judged by row, not by the whole list, so the last tab of one row and the first
        // of the next are not drawn as joined.
        option.position = startsRow && endsRow ? QStyleOptionTab::OnlyOneTab
            : startsRow                        ? QStyleOptionTab::Beginning
            : endsRow                          ? QStyleOptionTab::End
                                               : QStyleOptionTab::Middle;
        // A selected tab next in the list counts as a neighbour only within the same row.
        option.selectedPosition = !startsRow && index - 1 == m_current ? QStyleOptionTab::PreviousIsSelected
            : !endsRow && index + 1 == m_current                       ? QStyleOptionTab::NextIsSelected
                                                                       : QStyleOptionTab::NotAdjacent;
        // A tab narrower than its text (one wider than the strip) shows the text cut short.
        const int missing = TabSizeHint(tab).width() - tab.rect.width();
        const QFontMetrics metrics = fontMetrics();
        // The text gives up exactly what the tab lacks: a tab that needs 150 and has 100, with a
        // text 120 wide, shows it cut to 70.
        option.text = missing > 0
            ? metrics.elidedText(tab.text, Qt::ElideRight, metrics.horizontalAdvance(tab.text) - missing)
            : tab.text;
        painter.save();
        // Puts back the vertical offset taken out of the option's rectangle; the saved state keeps
        // it from adding up over the tabs.
        painter.translate(0, tab.rect.top());
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        painter.restore();
    };
    // The selected tab last, over its neighbours.
    for (int i = 0; i < Count(); ++i) {
        if (i != m_current && m_tabs[std::size_t(i)].ownSide == ownSide)
            paintTab(i);
    }
    if (currentHere)
        paintTab(m_current);
}

void CTabRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void CTabRows::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both change what TabSizeHint measures, so rows may break elsewhere.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Relayout();
}

bool CTabRows::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = TabAt(help->pos());
        // Passing the tab's rectangle makes the tip vanish when the mouse leaves that tab.
        if (index >= 0 && !m_tabs[std::size_t(index)].toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), m_tabs[std::size_t(index)].toolTip, this, TabRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CTabRows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignored presses of other buttons go on to the parent widget.
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    const int index = TabAt(point);
    m_pressed = -1;
    m_dragging = false;
    if (index < 0)
        return;
    // Selection happens on the press, not on the release, and lays the tabs out anew before the
    // point is tested again.
    SetCurrentIndex(index);
    // A press that turned the rows round leaves another tab under the mouse: it starts no drag.
    if (TabAt(point) == index) {
        m_pressed = index;
        m_pressPoint = point;
    }
}

void CTabRows::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Repaints only when the mouse passes to another tab or off the tabs, not on every move.
    if (const int hovered = TabAt(point); hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // Once the pointer has gone the system's drag distance, the drag lasts until the release, even
    // if it comes back near the start.
    if (!m_dragging && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    const int over = TabAt(point);
    if (m_dragging && over >= 0 && over != m_pressed) {
        MoveTab(m_pressed, over);
        // The pressed index follows the moved tab, so the same drag can carry it on over further
        // tabs.
        m_pressed = over;
    }
}

void CTabRows::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = -1;
        m_dragging = false;
    }
}

void CTabRows::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // No move event reports that the mouse has left, so the highlight is cleared here. A drag is
    // kept, since the widget still gets the mouse while the button is down.
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
}
