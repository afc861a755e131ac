/*
 * Key presses go to OnTypedChar, which either edits the search text and lets Search pick a row, or
 * passes the key to MoveSelection or ExtendSelection; a key that none of them takes goes on to
 * QTreeWidget. Two positions matter and can differ: plain moves count from the first selected row,
 * Shift moves from the current item. SetRowState makes a row it selects the current one. Notices
 * to the owner are posted through the event loop.
 */
#include "controls/TypeAheadListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

CTypeAheadListCtrl::CTypeAheadListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    // With header clicks off the user cannot re-sort, so Search meets its first match in the
    // ascending order of the first column.
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
}

int CTypeAheadListCtrl::FirstSelectedRow() const
{
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

void CTypeAheadListCtrl::NotifySelection()
{
    // A zero timer fires once control is back in the event loop, so listeners see the finished
    // selection; a click posts twice, for press and release.
    QTimer::singleShot(0, this, &CTypeAheadListCtrl::selectionNotified);
}

void CTypeAheadListCtrl::SetRowState(int row, bool selected)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    item->setSelected(selected);
    // NoUpdate moves the current item without touching the selection. Otherwise Qt would apply its
    // own selection rule and disturb the rows ExtendSelection gathers, which also reads the
    // current item as its moving end.
    if (selected)
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

void CTypeAheadListCtrl::ScrollTo(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void CTypeAheadListCtrl::DeselectAll()
{
    for (int row = topLevelItemCount() - 1; row >= 0; --row)
        topLevelItem(row)->setSelected(false);
}

bool CTypeAheadListCtrl::OnTypedChar(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 && !keypad)) {
        // Qt's letter and digit key codes equal the capital ASCII characters, so the code itself
        // is appended; the comparison in Search ignores case.
        m_searchText += QChar(qtKey);
    } else if (text.size() == 1 && QStringView(u"._$-").contains(text.front())) {
        m_searchText += text;
    } else if (qtKey == Qt::Key_Space) {
        m_searchText += u' ';
    } else if (qtKey == Qt::Key_Backspace && !m_searchText.isEmpty()) {
        m_searchText.chop(1);
    } else {
        // Keypad digits end up here too, as does Backspace on an empty search text; neither helper
        // knows them, so the result is false.
        const bool handled = (modifiers & Qt::ShiftModifier) ? ExtendSelection(qtKey) : MoveSelection(qtKey);
        if (handled)
            NotifySelection();
        return handled;
    }
    Search();
    return true;
}

void CTypeAheadListCtrl::Search()
{
    const int current = FirstSelectedRow();
    int found = -1;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        // An empty search text matches any row, so erasing its last character selects row 0.
        if (topLevelItem(row)->text(0).startsWith(m_searchText, Qt::CaseInsensitive)) {
            found = row;
            break;
        }
    }
    if (found < 0) {
        m_searchText.chop(1);
        return;
    }
    if (found == current)
        return;
    if (current >= 0)
        topLevelItem(current)->setSelected(false);
    SetRowState(found, true);
    ScrollTo(found);
    m_anchorIndex = found;
    NotifySelection();
}

bool CTypeAheadListCtrl::MoveSelection(int qtKey)
{
    const int current = FirstSelectedRow();
    const int count = topLevelItemCount();
    int target = 0;
    switch (qtKey) {
    case Qt::Key_PageUp:
        target = current < 6 ? 0 : current - 5;
        break;
    case Qt::Key_PageDown:
        // With 20 rows, row 13 moves to 18, but row 14 and later go to row 19; no selection gives
        // row 0.
        target = current < 0 ? 0 : current < count - 6 ? current + 5 : count - 1;
        break;
    case Qt::Key_End:
        target = count < 2 ? 0 : count - 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_Up:
        target = current <= 0 ? 0 : current - 1;
        break;
    case Qt::Key_Down:
        target = current < 0 ? 0 : current < count - 1 ? current + 1 : current;
        break;
    default:
        return false;
    }
    DeselectAll();
    SetRowState(target, true);
    ScrollTo(target);
    m_anchorIndex = target;
    m_searchText.clear();
    return true;
}

bool CTypeAheadListCtrl::ExtendSelection(int qtKey)
{
    const int count = topLevelItemCount();
    int focus = -1;
    if (FirstSelectedRow() >= 0)
        focus = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    int scrollTarget = focus;
    switch (qtKey) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        for (int step = qtKey == Qt::Key_PageUp ? 5 : 1; step > 0 && focus > 0; --step) {
            // Stepping back towards the anchor gives up the row being left: with anchor 3 and
            // focus 5, Shift+Up deselects row 5 and leaves rows 3 and 4. From focus 3 the row
            // stays and row 2 joins it.
            if (m_anchorIndex < focus)
                topLevelItem(focus)->setSelected(false);
            SetRowState(--focus, true);
        }
        scrollTarget = focus;
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        for (int step = qtKey == Qt::Key_PageDown ? 5 : 1; step > 0 && focus < count - 1; --step) {
            if (focus >= 0 && focus < m_anchorIndex)
                topLevelItem(focus)->setSelected(false);
            SetRowState(++focus, true);
        }
        scrollTarget = focus;
        break;
    case Qt::Key_End:
        for (int row = focus + 1; row < count; ++row)
            SetRowState(row, true);
        scrollTarget = count - 1;
        break;
    case Qt::Key_Home:
        for (int row = 0; row < focus; ++row)
            SetRowState(row, true);
        // The loop leaves the current item just above the old focus, so row 0 is selected once
        // more, last, to make it the moving end.
        SetRowState(0, true);
        scrollTarget = 0;
        break;
    default:
        return false;
    }
    ScrollTo(scrollTarget);
    m_searchText.clear();
    return true;
}

void CTypeAheadListCtrl::FitLastColumn(int width)
{
    const int columns = columnCount();
    if (isHeaderHidden() || columns < 2 || m_fitting)
        return;
    m_fitting = true;
    // With columns of 100 and 80 and a width of 250, the last one is asked to take 80 + 69 = 149.
    int sum = 0;
    for (int column = 0; column < columns; ++column)
        sum += columnWidth(column);
    // A last column that would go below nothing keeps a sliver, so it can be
    // dragged wider again.
    if (const int difference = width - 1 - sum; difference != 0)
        setColumnWidth(columns - 1, std::max(1, columnWidth(columns - 1) + difference));
    m_fitting = false;
}

void CTypeAheadListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (!OnTypedChar(event->key(), event->modifiers(), event->text()))
        QTreeWidget::keyPressEvent(event);
}

void CTypeAheadListCtrl::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    NotifySelection();
}

void CTypeAheadListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    NotifySelection();
}

void CTypeAheadListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    QTimer::singleShot(0, this, &CTypeAheadListCtrl::accepted);
}

void CTypeAheadListCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    if (event->size().width() > 0 && event->size().height() > 0)
        FitLastColumn(viewport()->width());
}
