/*
 * Presents a tree of items to Qt views: an index carries a raw item pointer, and its row counts
 * only siblings that are not hidden. Changes to a shown tree are wrapped in the begin and end
 * signals Qt demands, with the row worked out before the tree changes; hidden or detached items
 * change silently, because no view has a row for them. The static functions take the model from
 * the item itself, so they also work on trees no model shows.
 */
#include "controls/TreeTableModel.h"

#include "controls/TreeItem.h"

#include <QApplication>
#include <QPalette>
#include <functional>

CTreeTableModel::CTreeTableModel(std::unique_ptr<CTreeItem> root, QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::move(root))
{
    m_root->SetModel(this);
    m_root->SetExpanded(true);
}

CTreeTableModel::~CTreeTableModel()
{
    // The items are destroyed after this body, as a member; by then the root must not point at a
    // model that is half gone.
    if (m_root)
        m_root->SetModel(nullptr);
}

// The new root must not be null. The old tree stays alive through endResetModel(), since views
// hold indexes with raw item pointers until the reset makes them drop these; after that the caller
// owns it.
std::unique_ptr<CTreeItem> CTreeTableModel::ReplaceRoot(std::unique_ptr<CTreeItem> root)
{
    beginResetModel();
    std::unique_ptr<CTreeItem> old = std::exchange(m_root, std::move(root));
    old->SetModel(nullptr);
    m_root->SetModel(this);
    m_root->SetExpanded(true);
    endResetModel();
    return old;
}

CTreeItem* CTreeTableModel::ItemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CTreeItem*>(index.internalPointer()) : nullptr;
}

// The climb ends at the root, whose own hidden flag is not looked at, so the root itself counts as
// shown.
bool CTreeTableModel::IsShown(const CTreeItem* item) const
{
    if (!item || item->Model() != this)
        return false;
    for (const CTreeItem* each = item; each->Parent(); each = each->Parent()) {
        if (each->IsHidden())
            return false;
    }
    return true;
}

// An invalid index means the root to Qt, but it is also the answer for an item that is not shown.
// Before announcing rows under the result, callers make sure the parent is shown or is the root.
QModelIndex CTreeTableModel::IndexOf(const CTreeItem* item, int column) const
{
    if (!item || item == m_root.get() || !IsShown(item))
        return {};
    return createIndex(item->ShownRow(), column, const_cast<CTreeItem*>(item));
}

QModelIndex CTreeTableModel::ParentIndex(const CTreeItem* item) const
{
    return IndexOf(item->Parent());
}

CTreeItem* CTreeTableModel::InsertItem(
    CTreeItem* parent, CTreeItem* after, std::unique_ptr<CTreeItem> item, bool first)
{
    const bool shown = !item->IsHidden() && (parent == m_root.get() || IsShown(parent));
    if (!shown)
        return parent->Insert(std::move(item), after, first);
    // The row counts shown children only, as index() does: after a hidden B in A, B, C it is 1,
    // not 2. It is taken before the insert, because beginInsertRows() needs the position ahead of
    // the change.
    const int row = parent->ShownInsertPosition(after, first);
    beginInsertRows(IndexOf(parent), row, row);
    CTreeItem* inserted = parent->Insert(std::move(item), after, first);
    endInsertRows();
    return inserted;
}

// Returns null for an item without a parent, so a root is never taken. One removed row covers the
// whole subtree.
std::unique_ptr<CTreeItem> CTreeTableModel::TakeFromTree(CTreeItem* item)
{
    CTreeItem* parent = item->Parent();
    if (!parent)
        return nullptr;
    CTreeTableModel* model = item->Model();
    if (model && model->IsShown(item)) {
        const int row = item->ShownRow();
        model->beginRemoveRows(model->ParentIndex(item), row, row);
        std::unique_ptr<CTreeItem> taken = parent->Take(item);
        model->endRemoveRows();
        return taken;
    }
    return parent->Take(item);
}

// Refuses a root, and a parent that is the item or lies below it, since that would cut a loop
// loose from the tree. Views get a removal and then an insertion, because the two places may
// belong to different models.
bool CTreeTableModel::MoveItem(CTreeItem* item, CTreeItem* parent, CTreeItem* after)
{
    if (!item || !parent || item == parent || parent->IsWithin(item) || !item->Parent())
        return false;
    std::unique_ptr<CTreeItem> taken = TakeFromTree(item);
    if (!taken)
        return false;
    if (after && after->Parent() != parent)
        after = nullptr;
    CTreeTableModel* target = parent->Model();
    if (target)
        target->InsertItem(parent, after, std::move(taken));
    else
        parent->Insert(std::move(taken), after);
    return true;
}

// Sets the hidden flag on every descendant too. ShowItem() clears one flag only, so after hiding X
// with its child Y, showing X brings back X alone, and Y needs its own call.
void CTreeTableModel::HideSubtree(CTreeItem* item)
{
    if (!item || !item->Parent())
        return;
    const std::function<void(CTreeItem*)> hideBelow = [&](CTreeItem* parent) {
        for (CTreeItem* child = parent->FirstChild(); child; child = child->NextSibling()) {
            child->SetHidden(true);
            hideBelow(child);
        }
    };
    CTreeTableModel* model = item->Model();
    if (model && model->IsShown(item)) {
        const int row = item->ShownRow();
        model->beginRemoveRows(model->ParentIndex(item), row, row);
        item->SetHidden(true);
        hideBelow(item);
        model->endRemoveRows();
    } else {
        item->SetHidden(true);
        hideBelow(item);
    }
}

void CTreeTableModel::ShowItem(CTreeItem* item)
{
    if (!item || !item->IsHidden() || !item->Parent())
        return;
    CTreeItem* parent = item->Parent();
    CTreeTableModel* model = item->Model();
    if (!model || (parent->Parent() && !model->IsShown(parent))) {
        item->SetHidden(false);
        return;
    }
    // Worked out while the item is still hidden. The true flag makes a null previous sibling mean
    // the first row rather than the last.
    const int row = parent->ShownInsertPosition(item->PreviousSibling(), true);
    model->beginInsertRows(model->IndexOf(parent), row, row);
    item->SetHidden(false);
    model->endInsertRows();
}

void CTreeTableModel::DeleteItem(CTreeItem* item)
{
    // The taken item dies here, after the view has let go of its row.
    if (item && item->Parent())
        TakeFromTree(item).reset();
}

void CTreeTableModel::DeleteAllItems()
{
    beginResetModel();
    m_root->DeleteChildren();
    endResetModel();
}

void CTreeTableModel::ItemChanged(const CTreeItem* item, int column)
{
    if (!IsShown(item) || item == m_root.get() || m_columns.empty())
        return;
    // With three columns, -1 announces cells 0 to 2, column 1 only itself, and column 3 or more
    // nothing.
    const int first = column < 0 ? 0 : column;
    const int last = column < 0 ? int(m_columns.size()) - 1 : column;
    if (first >= int(m_columns.size()))
        return;
    emit dataChanged(IndexOf(item, first), IndexOf(item, std::min(last, int(m_columns.size()) - 1)));
}

// Returns the new count, not the index: the first column gives 1.
int CTreeTableModel::AddColumn(const QString& title, Qt::Alignment alignment)
{
    const int column = int(m_columns.size());
    beginInsertColumns({}, column, column);
    m_columns.push_back({ title, alignment });
    endInsertColumns();
    return int(m_columns.size());
}

// Removes the title and alignment only; the items keep their cell texts, which data() looks up by
// column number.
void CTreeTableModel::DeleteColumn(int column)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    beginRemoveColumns({}, column, column);
    m_columns.erase(m_columns.begin() + column);
    endRemoveColumns();
}

void CTreeTableModel::DeleteAllColumns()
{
    if (m_columns.empty())
        return;
    beginRemoveColumns({}, 0, int(m_columns.size()) - 1);
    m_columns.clear();
    endRemoveColumns();
}

QModelIndex CTreeTableModel::index(int row, int column, const QModelIndex& parent) const
{
    const CTreeItem* parentItem = parent.isValid() ? ItemOf(parent) : m_root.get();
    if (!parentItem || row < 0 || column < 0 || column >= int(m_columns.size()))
        return {};
    const std::span<CTreeItem* const> shown = parentItem->ShownChildren();
    if (row >= int(shown.size()))
        return {};
    return createIndex(row, column, shown[size_t(row)]);
}

// Top-level rows have the root as parent, which Qt must see as an invalid index; other parents are
// given in column 0, the only column for which rowCount() reports children.
QModelIndex CTreeTableModel::parent(const QModelIndex& index) const
{
    const CTreeItem* item = ItemOf(index);
    if (!item || !item->Parent() || item->Parent() == m_root.get())
        return {};
    return IndexOf(item->Parent());
}

int CTreeTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const CTreeItem* item = parent.isValid() ? ItemOf(parent) : m_root.get();
    return item ? int(item->ShownChildren().size()) : 0;
}

int CTreeTableModel::columnCount(const QModelIndex&) const
{
    return int(m_columns.size());
}

QVariant CTreeTableModel::data(const QModelIndex& index, int role) const
{
    const CTreeItem* item = ItemOf(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->Text(index.column());
    case Qt::FontRole:
        if (const std::optional<QFont>& font = item->CellFont(index.column()))
            return *font;
        return {};
    case Qt::ForegroundRole:
        if (item->IsDisabled())
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() < int(m_columns.size()))
            return QVariant::fromValue(m_columns[size_t(index.column())].alignment | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool CTreeTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CTreeItem* item = ItemOf(index);
    if (!item || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // The item holds the new text before either signal goes out, so a receiver of cellEdited can
    // read it back.
    item->SetText(index.column(), text);
    emit dataChanged(index, index);
    emit cellEdited(item, index.column(), text);
    return true;
}

Qt::ItemFlags CTreeTableModel::flags(const QModelIndex& index) const
{
    const CTreeItem* item = ItemOf(index);
    if (!item)
        return Qt::NoItemFlags;
    // A disabled item is drawn grey but stays enabled for Qt, so it can still be selected. Editing
    // needs both the table's switch and the cell's own mode.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable && item->EditMode(index.column()) != CTreeItem::NotEditable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant CTreeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[size_t(section)].alignment | Qt::AlignVCenter);
    return {};
}
