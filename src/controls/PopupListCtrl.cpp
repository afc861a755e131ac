/*
 * Lets the user pick a row by typing, with keys or with the mouse, and answers each event with a
 * code that tells the popup to stay open, choose or cancel. Navigation keys, characters and
 * presses move the selection through SelectRow, and OnClose reads the current row when the popup
 * closes with result 0. The prefix drives the search, and its part beyond m_typedBefore is what
 * TypedText hands back. A static stack of live lists makes nesting work: the constructor hides the
 * window of the top list, the destructor may show it again.
 */
#include "controls/PopupListCtrl.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <vector>

namespace {

constexpr int PageRows = 5;
constexpr int RowsHeight = 200;
constexpr int ScrollStep = 10;

// The lists not gone yet, the one shown last at the back.
std::vector<CPopupListCtrl*>& Lists()
{
    static std::vector<CPopupListCtrl*> lists;
    return lists;
}

} // namespace

CPopupListCtrl::CPopupListCtrl(const QString& name, ChosenHandler chosen)
    : m_name(name)
    , m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("PopupList"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // The top must be read before this list is pushed, or the list would find and hide itself.
    if (CPopupListCtrl* shown = TopList())
        shown->window()->hide();
    Lists().push_back(this);
}

CPopupListCtrl::~CPopupListCtrl()
{
    // Leaving the stack first makes TopList return the list below instead of this one.
    std::erase(Lists(), this);
    // A list goes some time after its popup closed; the one shown before it
    // comes back only while its own popup is still open.
    CPopupListCtrl* previous = TopList();
    const auto* popup = previous ? dynamic_cast<const CPopup*>(previous->window()) : nullptr;
    if (previous && !(popup && popup->IsClosed())) {
        previous->window()->show();
        previous->setFocus();
    }
}

CPopupListCtrl* CPopupListCtrl::TopList()
{
    return Lists().empty() ? nullptr : Lists().back();
}

QSize CPopupListCtrl::FitToRows(const QSize& largest)
{
    // At least 1, because the height limit is divided by it below. An empty list has no row to
    // measure and uses the font height.
    const int rowHeight = count() > 0 ? std::max(sizeHintForRow(0), 1) : fontMetrics().height();
    const int margin = fontMetrics().averageCharWidth() / 2 + 2;
    const int iconWidth = iconSize().width() > 0 ? iconSize().width() + margin : 0;
    int width = 0;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem* entry = item(row);
        width = std::max(
            width, fontMetrics().horizontalAdvance(entry->text()) + (entry->icon().isNull() ? 0 : iconWidth));
    }
    width += 2 * margin;
    int height = count() * rowHeight + rowHeight / 4;
    if (height > RowsHeight) {
        // Only whole rows count towards the limit: with rows of 16 pixels, 13 rows need 212, so
        // 200 / 16 = 12 rows remain and the height becomes 192 + 4 = 196.
        height = (RowsHeight / rowHeight) * rowHeight + rowHeight / 4;
        width += verticalScrollBar()->sizeHint().width();
    }
    if (width > largest.width())
        height += horizontalScrollBar()->sizeHint().height();
    resize(std::min(width, largest.width()), std::min(height, largest.height()));
    return { width, height };
}

bool CPopupListCtrl::OnInit()
{
    return true;
}

void CPopupListCtrl::OnShow()
{
    setFocus();
}

void CPopupListCtrl::OnClose(int result)
{
    if (result != 0 || currentRow() < 0 || !currentItem()->isSelected())
        return;
    // Stored before the handler runs, so that the handler can already read ChosenIndex.
    m_chosenIndex = currentRow();
    if (m_chosen)
        m_chosen(m_chosenIndex);
}

void CPopupListCtrl::SelectRow(int row)
{
    // Rows out of range are ignored, so callers may pass the -1 of a failed search or of an empty
    // list's last row.
    if (row < 0 || row >= count())
        return;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(row));
}

void CPopupListCtrl::StartPrefix(const QString& typedBefore)
{
    const int row = RowStartingWith(typedBefore);
    if (row < 0)
        return;
    m_prefix = typedBefore;
    // With "Get" typed before, a later W makes the prefix "GetW" and TypedText returns only "W".
    m_typedBefore = typedBefore.size();
    SelectRow(row);
}

int CPopupListCtrl::RowStartingWith(const QString& prefix) const
{
    for (int row = 0; row < count(); ++row) {
        // An empty prefix matches any text, so it finds row 0 unless the list is empty.
        if (item(row)->text().startsWith(prefix, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

PopupCode CPopupListCtrl::OnKeyDown(const QKeyEvent& event)
{
    const int last = count() - 1;
    const int current = currentRow();
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_prefix.size() > m_typedBefore)
            m_prefix.chop(1);
        SelectRow(RowStartingWith(m_prefix));
        return PopupCode::Handled;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
        return PopupCode::Choose;
    case Qt::Key_PageUp:
        SelectRow(std::max(0, current - PageRows));
        return PopupCode::Handled;
    case Qt::Key_PageDown:
        SelectRow(current + PageRows <= last ? current + PageRows : last);
        return PopupCode::Handled;
    case Qt::Key_End:
        SelectRow(last);
        return PopupCode::Handled;
    case Qt::Key_Home:
        SelectRow(0);
        return PopupCode::Handled;
    case Qt::Key_Up:
        SelectRow(current > 0 ? current - 1 : current);
        return PopupCode::Handled;
    case Qt::Key_Down:
        SelectRow(current < last ? current + 1 : current);
        return PopupCode::Handled;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + (event.key() == Qt::Key_Left ? -ScrollStep : ScrollStep));
        return PopupCode::Handled;
    }
    default:
        return PopupCode::NotHandled;
    }
}

// "(" chooses the selected row; a character that no row starts with ends the
// list, and it goes into the text after what was typed into the list, so
// that typing on at speed loses nothing.
PopupCode CPopupListCtrl::OnChar(QChar character)
{
    const bool selected = currentRow() >= 0 && currentItem()->isSelected();
    if (character == u'(') {
        m_chosenBy = selected ? character : QChar();
        return selected ? PopupCode::ChooseThenType : PopupCode::CancelThenType;
    }
    if (!character.isLetterOrNumber() && !character.isSpace() && !character.isPunct()
        && !character.isSymbol())
        return PopupCode::NotHandled;
    // The prefix grows only on a match, so a failing character is not part of TypedText and goes
    // on just once: after "ab", an x that matches nothing hands on "ab" and then x.
    const int row = RowStartingWith(m_prefix + character);
    if (row < 0)
        return PopupCode::CancelThenType;
    m_prefix += character;
    SelectRow(row);
    return PopupCode::Handled;
}

QString CPopupListCtrl::TypedText() const
{
    return m_prefix.mid(m_typedBefore);
}

PopupCode CPopupListCtrl::OnLButtonDown(const QPoint& point)
{
    if (QListWidgetItem* under = itemAt(point))
        SelectRow(row(under));
    // The press only selects; the choice waits for a release over a row, and OnClose then reports
    // the current row.
    return PopupCode::Handled;
}

PopupCode CPopupListCtrl::OnLButtonUp(const QPoint& point)
{
    return itemAt(point) ? PopupCode::Choose : PopupCode::NotHandled;
}
