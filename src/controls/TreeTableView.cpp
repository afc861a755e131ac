/*
 * Shows the model's items as a tree with cells, lines and buttons painted by its own code, and
 * keeps the columns fitted to the viewport width. The delegate asks the view for styles and
 * selection look, and announces a row through a callback when it draws the first column; clicks,
 * Enter and the context menu also end in callbacks that receive the item. Expansion is kept in the
 * items and copied back into the view after a model reset. A shared guard flag keeps the column
 * fitting and the dragging of a divider from setting each other off.
 */
#include "controls/TreeTableView.h"

#include "controls/PanelColors.h"
#include "controls/TreeItem.h"
#include "controls/TreeTableModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws a row's cells as the tree table does: the panel colours, grey text
// for a disabled row, the editor's selection colours on a row that looks
// selected (all cells with full-row selection, else the label), a one-pixel
// outline round a selected row, and the grid lines the styles ask for.
class CTreeTableDelegate : public QStyledItemDelegate {
public:
    explicit CTreeTableDelegate(CTreeTableView& view)
        : QStyledItemDelegate(&view)
        , m_view(view)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CTreeItem* item = m_view.TableModel().ItemOf(index);
        if (!item)
            return;
        // Announced at column 0 only, before the text and font are read below, so what the
        // callback changes in the item shows in this same paint.
        if (index.column() == 0)
            m_view.AboutToDraw(item);
        const CPanelColors colors = PanelColors();
        const int extended = m_view.ExtendedStyle();
        const bool looksSelected = m_view.RowLooksSelected(index);
        const bool highlight
            = looksSelected && ((extended & CTreeTableView::FullRowSelect) || index.column() == 0);
        const QRect cell = option.rect;
        painter->save();
        painter->fillRect(cell, highlight ? colors.selection : colors.background);
        QColor textColor = highlight ? colors.selectedText : colors.text;
        if (item->IsDisabled())
            textColor = m_view.palette().color(QPalette::Disabled, QPalette::Text);
        painter->setPen(textColor);
        const std::optional<QFont>& font = item->CellFont(index.column());
        painter->setFont(font ? *font : option.font);
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        const Qt::Alignment align
            = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter);
        const QRect textRect = cell.adjusted(2, 0, -2, 0);
        painter->drawText(textRect, int(align) | Qt::TextSingleLine,
            painter->fontMetrics().elidedText(item->Text(index.column()), Qt::ElideRight, textRect.width()));
        const int lastColumn = m_view.TableModel().columnCount() - 1;
        // The outline of a row is put together from its cells: each draws its top and bottom, the
        // first adds the left edge and the last the right one.
        if (looksSelected) {
            painter->setPen(colors.text);
            painter->drawLine(cell.topLeft(), cell.topRight());
            painter->drawLine(cell.bottomLeft(), cell.bottomRight());
            if (index.column() == 0)
                painter->drawLine(cell.topLeft(), cell.bottomLeft());
            if (index.column() == lastColumn)
                painter->drawLine(cell.topRight(), cell.bottomRight());
        }
        painter->setPen(m_view.palette().color(QPalette::Mid));
        if (extended & CTreeTableView::VerticalGrid)
            painter->drawLine(cell.topRight(), cell.bottomRight());
        if (extended & CTreeTableView::HorizontalGrid) {
            // Column 0 begins right of the branch area; starting at 0 carries the line under that
            // area as well.
            const int left = (extended & CTreeTableView::FullWidthHorizontalGrid) && index.column() == 0
                ? 0
                : cell.left();
            painter->drawLine(QPoint(left, cell.bottom()), cell.bottomRight());
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The in-place editor: the table's colours and font, no frame.
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        UsePanelColors(*edit, PanelFont::Editor);
        return edit;
    }

private:
    CTreeTableView& m_view;
};

} // namespace

CTreeTableView::CTreeTableView(CTreeTableModel& model, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
{
    // Set before modelReset is connected below: slots run in the order they were connected, so the
    // view clears its own state on a reset before SyncExpansion() fills it again.
    setModel(&model);
    setItemDelegate(new CTreeTableDelegate(*this));
    setUniformRowHeights(true);
    setIndentation(IndentWidth);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // LayoutColumns() and HeaderSectionResized() share out the width, so Qt's own stretching of
    // the last column stays off.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionResized, this, &CTreeTableView::HeaderSectionResized);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (CTreeItem* item = m_model.ItemOf(index))
            item->SetExpanded(true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (CTreeItem* item = m_model.ItemOf(index))
            item->SetExpanded(false);
    });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { SyncExpansion({}); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (CTreeItem* item = m_model.ItemOf(index); item && m_chosen)
            m_chosen(item);
    });
    UsePanelColors(*this, PanelFont::Editor);
}

// Extended styles add up over calls and are not cleared here: passing 0 keeps the earlier ones.
// The tree style is rebuilt each time from the low 16 bits of this call's argument plus the
// derived bits.
void CTreeTableView::SetStyles(int treeStyles, int extendedStyles)
{
    m_extendedStyle |= extendedStyles;
    int derived = 0x401;
    if (treeStyles & ShowSelectionAlways)
        derived |= 0x8;
    if (treeStyles & EditLabels)
        derived |= 0x200;
    if (!(m_extendedStyle & MultipleSelection))
        derived |= 0x4;
    if (!(m_extendedStyle & ColumnHeader))
        derived |= 0x4000;
    if (m_extendedStyle & NoScroll)
        derived |= 0x2000;
    if (m_extendedStyle & NoSortHeader)
        derived |= 0x8000;
    if (m_extendedStyle & SharedImageLists)
        derived |= 0x40;
    m_treeStyle = (treeStyles & 0xFFFF) | derived;
    setRootIsDecorated((m_treeStyle & (HasButtons | HasLines)) && (m_treeStyle & LinesAtRoot));
    setVerticalScrollBarPolicy(m_extendedStyle & NoScroll ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const bool editable = m_treeStyle & EditLabels;
    m_model.SetCellsEditable(editable);
    setEditTriggers(editable ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

// Without ShowSelectionAlways a selected row looks selected only while the view has the focus; the
// selection itself stays.
bool CTreeTableView::RowLooksSelected(const QModelIndex& index) const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection || !selection->isRowSelected(index.row(), index.parent()))
        return false;
    return (m_treeStyle & ShowSelectionAlways) || hasFocus();
}

void CTreeTableView::AboutToDraw(CTreeItem* item)
{
    if (m_aboutToDraw)
        m_aboutToDraw(item);
}

// A negative width asks for an equal share: in a 300 pixel viewport the first column gets 300 and
// a third one 100. The forced layout then scales all columns together; widths 149, 149 and 100
// become 111, 111 and 75 for a target of 299. Alignment 0 centres, a positive value aligns right,
// a negative one left.
int CTreeTableView::AddColumn(const QString& title, int alignment, int width)
{
    const int client = viewport()->width();
    const int count = m_model.columnCount();
    if (width < 0)
        width = count == 0 ? client : client / (count + 1);
    const Qt::Alignment align = alignment == 0 ? Qt::AlignHCenter
        : alignment > 0                        ? Qt::AlignRight
                                               : Qt::AlignLeft;
    const int columns = m_model.AddColumn(title, align);
    setColumnWidth(columns - 1, width);
    LayoutColumns(client, true);
    return columns;
}

// Scales all columns by the same factor so that together they fill one pixel less than the width.
// Widths 100 and 300 in 200 pixels give 100 * 199 / 400 = 49 and 149; the division rounds down, so
// a few pixels may stay free. A column of width 0 cannot be scaled and gets an equal share
// instead. Without `force`, nothing changes when the sum already matches.
void CTreeTableView::LayoutColumns(int width, bool force)
{
    // One column is fitted too: it fills the table, as the last of several does.
    const int count = m_model.columnCount();
    if (width <= 0 || m_layoutGuard || count < 1)
        return;
    // setColumnWidth() makes the header report a resize, which comes back to
    // HeaderSectionResized(); the flag turns such nested calls away until the loop is done.
    m_layoutGuard = true;
    const int target = width - 1;
    long long sum = 0;
    for (int column = 0; column < count; ++column)
        sum += columnWidth(column);
    if (force || (sum > 0 && target > 0 && sum != target)) {
        setUpdatesEnabled(false);
        for (int column = 0; column < count; ++column) {
            const int old = columnWidth(column);
            const int fitted
                = old == 0 ? target / count : int(old * (long long)target / std::max<long long>(1, sum));
            if (fitted > 0 && fitted != old)
                setColumnWidth(column, fitted);
        }
        setUpdatesEnabled(true);
    }
    m_layoutGuard = false;
}

// In a 300 pixel viewport, earlier columns of 250 in all leave 50 for the last; at 320 it gets 8.
void CTreeTableView::HeaderSectionResized()
{
    // Only a divider the user drags hands the rest of the width to the last column.
    const int count = m_model.columnCount();
    if (m_layoutGuard || !m_headerPressed || count < 1)
        return;
    m_layoutGuard = true;
    int before = 0;
    for (int column = 0; column + 1 < count; ++column)
        before += columnWidth(column);
    // A last column pushed past the right edge keeps a sliver to grab.
    setColumnWidth(count - 1, std::max(8, viewport()->width() - before));
    m_layoutGuard = false;
}

// The pressed flag tells a dragged divider from a width set by code. On release the columns are
// fitted once more, which brings back those pushed past the right edge. The event is passed on, so
// the header still does its own work.
bool CTreeTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_headerPressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headerPressed = false;
            LayoutColumns(viewport()->width(), false);
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void CTreeTableView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    if (viewport()->width() > 0 && viewport()->height() > 0)
        LayoutColumns(viewport()->width(), false);
}

void CTreeTableView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Taken before the base class handles the key, which can change the current row or the editing
    // state. While a cell is being edited, Enter chooses nothing.
    CTreeItem* item = enter && state() != EditingState ? m_model.ItemOf(currentIndex()) : nullptr;
    QTreeView::keyPressEvent(event);
    if (item && m_chosen)
        m_chosen(item);
}

void CTreeTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    CTreeItem* item = m_model.ItemOf(index);
    if (!item || !m_contextMenu)
        return;
    m_contextMenu(item, event->globalPos());
}

// Replaces Qt's own branch drawing. `levels` is the number of indentation steps in front of the
// label, and the item's own line and button sit in the middle of the last one. With three levels
// the item uses step 2, its parent's line step 1 and its grandparent's step 0.
void CTreeTableView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const CPanelColors colors = PanelColors();
    painter->fillRect(rect, isEnabled() ? colors.background : palette().color(QPalette::Button));
    const CTreeItem* item = m_model.ItemOf(index);
    if (!item)
        return;
    const int depth = item->Depth() - 1; // the hidden root is no level
    const int levels = rootIsDecorated() ? depth + 1 : depth;
    const int mid = rect.top() + rect.height() / 2;
    painter->save();
    QPen dotted(colors.text, 1, Qt::DotLine);
    if ((m_treeStyle & HasLines) && levels > 0) {
        painter->setPen(dotted);
        const int x = rect.left() + (levels - 1) * IndentWidth + IndentWidth / 2;
        const bool laterSibling = item->NextSibling() != nullptr;
        const bool first = !item->PreviousSibling() && item->Parent() && !item->Parent()->Parent();
        // The first top-level row starts its line at the middle, as nothing lies above it; a row
        // without a later sibling ends there, forming a corner.
        painter->drawLine(QPoint(x, first ? mid : rect.top()), QPoint(x, laterSibling ? rect.bottom() : mid));
        painter->drawLine(QPoint(x, mid), QPoint(x + IndentWidth / 2, mid));
        // The lines of the ancestors that have later siblings.
        int level = levels - 2;
        for (const CTreeItem* ancestor = item->Parent(); ancestor && ancestor->Parent() && level >= 0;
             ancestor = ancestor->Parent(), --level) {
            if (ancestor->NextSibling()) {
                const int ax = rect.left() + level * IndentWidth + IndentWidth / 2;
                painter->drawLine(QPoint(ax, rect.top()), QPoint(ax, rect.bottom()));
            }
        }
    }
    // The model's row count decides, so an item whose children are all hidden gets no button.
    if ((m_treeStyle & HasButtons) && levels > 0 && m_model.rowCount(index) > 0) {
        const int x = rect.left() + (levels - 1) * IndentWidth + IndentWidth / 2;
        const QRect box(x - 4, mid - 4, 8, 8);
        painter->setPen(palette().color(QPalette::Shadow));
        painter->fillRect(box, colors.background);
        painter->drawRect(box);
        painter->setPen(colors.text);
        painter->drawLine(box.left() + 2, mid, box.right() - 2, mid);
        if (!isExpanded(index))
            painter->drawLine(x, box.top() + 2, x, box.bottom() - 2);
    }
    painter->restore();
}

// Goes down through expanded rows only, so the branches below a collapsed row are not walked.
// setExpanded() can make the view send its expanded signal, which just sets the item's flag to the
// value it already has.
void CTreeTableView::SyncExpansion(const QModelIndex& parent)
{
    for (int row = 0; row < m_model.rowCount(parent); ++row) {
        const QModelIndex index = m_model.index(row, 0, parent);
        const CTreeItem* item = m_model.ItemOf(index);
        if (item && item->IsExpanded() && m_model.rowCount(index) > 0) {
            setExpanded(index, true);
            SyncExpansion(index);
        }
    }
}
