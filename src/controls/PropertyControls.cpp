/*
 * Turns mouse and focus events of a few list widgets into signals for their owner. The check list
 * compares a row's state before and after the base class handles a click. The property list keeps
 * left presses on rows from the base class and posts them to the owner instead, and it watches the
 * mouse button on its header to tell a user's drag from a resize made by code.
 */
#include "controls/PropertyControls.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

CNotifyCheckListBox::CNotifyCheckListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSortingEnabled(false);
}

QListWidgetItem* CNotifyCheckListBox::AddRow(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

bool CNotifyCheckListBox::IsChecked(int row) const
{
    const QListWidgetItem* line = item(row);
    return line && line->checkState() == Qt::Checked;
}

void CNotifyCheckListBox::SetChecked(int row, bool checked)
{
    if (QListWidgetItem* line = item(row))
        line->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CNotifyCheckListBox::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() ? index.row() : -1;
    // Read before the base class sees the event, because that handling may toggle the check.
    m_pressedState = m_pressedRow >= 0 ? item(m_pressedRow)->checkState() : Qt::Unchecked;
    QListWidget::mousePressEvent(event);
    ReportChange();
}

void CNotifyCheckListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    ReportChange();
}

void CNotifyCheckListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() ? index.row() : -1;
    m_pressedState = m_pressedRow >= 0 ? item(m_pressedRow)->checkState() : Qt::Unchecked;
    QListWidget::mouseDoubleClickEvent(event);
    ReportChange();
}

void CNotifyCheckListBox::ReportChange()
{
    // The count is tested again because rows can go between press and release.
    if (m_pressedRow < 0 || m_pressedRow >= count())
        return;
    const Qt::CheckState now = item(m_pressedRow)->checkState();
    if (now == m_pressedState)
        return;
    // The new state becomes the base for the next comparison, so one toggle is reported once
    // although press and release both come here.
    m_pressedState = now;
    emit checkChanged(m_pressedRow);
}

CPropertyEdit::CPropertyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
}

CPropertyDropList::CPropertyDropList(QWidget* parent)
    : QListWidget(parent)
{
}

void CPropertyDropList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    hide();
}

void CPropertyDropList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // A button released outside picks nothing. The list is already hidden when the owner hears of
    // the pick.
    if (viewport()->rect().contains(event->position().toPoint())) {
        hide();
        emit picked();
    }
}

CPropertyListCtrl::CPropertyListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    // Mouse events of the header arrive at its viewport, so the filter has to sit there.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionResized, this, &CPropertyListCtrl::SectionResized);
}

void CPropertyListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Probing at x = 2 asks only for the row, so a press to the right of the last column still
    // counts for its row.
    if (event->button() == Qt::LeftButton && indexAt(QPoint(2, point.y())).isValid()) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        // Position and modifiers are copied, as the event is gone when the timer fires.
        QTimer::singleShot(0, this, [this, modifiers, point] { emit hover(modifiers, point); });
        return;
    }
    emit hoverNothing();
    QTreeWidget::mousePressEvent(event);
}

void CPropertyListCtrl::scrollContentsBy(int dx, int dy)
{
    // Sent before the rows move, so the owner can close an editor while it still lies over its
    // cell.
    emit hoverNothing();
    QTreeWidget::scrollContentsBy(dx, dy);
}

bool CPropertyListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = m_dividerDragged = false;
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CPropertyListCtrl::SectionResized()
{
    // Only a drag by the user counts, and only once per drag.
    if (!m_headerPressed || m_dividerDragged)
        return;
    m_dividerDragged = true;
    QTimer::singleShot(0, this, &CPropertyListCtrl::placeEditor);
}
