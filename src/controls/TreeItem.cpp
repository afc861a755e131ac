/*
 * Keeps a tree of items, each owning its children in a linked list, with a cached array of the
 * children that are not hidden. Insert, Take and SetHidden either adjust that cache cheaply or
 * mark it stale, and ShownChildren rebuilds a stale one when asked. Rows are answered from the
 * cache, so code that changes links or the hidden flag must keep it in step. Apart from the tree,
 * a registry maps the address of each living item to its node.
 */
#include "controls/TreeItem.h"

#include "controls/TreeNode.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The item-to-node registry. User-interface thread only, as the items are.
std::unordered_map<const CTreeItem*, CXTreeNode*>& Registry()
{
    // Built on first use, inside the first item's constructor, so it is ready for static items and
    // outlives them at program end.
    static std::unordered_map<const CTreeItem*, CXTreeNode*> registry;
    return registry;
}

} // namespace

CTreeItem::CTreeItem(QString label)
    : m_label(std::move(label))
{
    Registry().emplace(this, nullptr);
}

// Does not unlink the item from its parent: an attached item has to leave through Take or the
// parent's DeleteChildren.
CTreeItem::~CTreeItem()
{
    // Children first, so that every node below learns its item is gone
    // while this item still stands.
    DeleteChildren();
    const auto entry = Registry().find(this);
    if (entry != Registry().end()) {
        CXTreeNode* node = entry->second;
        // Erased before the node is told, so during ItemDestroyed the item already counts as gone
        // in IsLive and NodeOf.
        Registry().erase(entry);
        if (node)
            node->ItemDestroyed();
    }
}

// Compares the address without reading through it, so a pointer to a deleted item may be passed. A
// new item at the same address would answer for it, though.
CXTreeNode* CTreeItem::NodeOf(const CTreeItem* item)
{
    const auto entry = Registry().find(item);
    return entry == Registry().end() ? nullptr : entry->second;
}

bool CTreeItem::IsLive(const CTreeItem* item)
{
    return item && Registry().count(item) != 0;
}

void CTreeItem::SetNode(CTreeItem* item, CXTreeNode* node)
{
    // Never adds an entry, so a node cannot bring a destroyed item back into the registry.
    const auto entry = Registry().find(item);
    if (entry != Registry().end())
        entry->second = node;
}

std::size_t CTreeItem::LiveItemCount()
{
    return Registry().size();
}

QString CTreeItem::Text(int column) const
{
    if (column <= 0)
        return m_label;
    return column <= int(m_cells.size()) ? m_cells[size_t(column - 1)].text : QString();
}

bool CTreeItem::SetText(int column, const QString& text)
{
    if (column < 0)
        return false;
    if (column == 0) {
        m_label = text;
        return true;
    }
    // Fills the gap too: setting column 3 on an item without cells makes columns 1 to 3, the first
    // two with empty text and default edit mode.
    if (column > int(m_cells.size()))
        m_cells.resize(size_t(column));
    m_cells[size_t(column - 1)].text = text;
    return true;
}

bool CTreeItem::HasCell(int column) const
{
    return column == 0 || (column > 0 && column <= int(m_cells.size()));
}

int CTreeItem::EditMode(int column) const
{
    if (column == 0)
        return m_labelCell.editMode;
    return HasCell(column) ? m_cells[size_t(column - 1)].editMode : EditBox;
}

// Unlike SetText this makes no cell: for a column without one the mode is dropped, and EditMode
// goes on answering EditBox.
void CTreeItem::SetEditMode(int column, int mode)
{
    if (column == 0)
        m_labelCell.editMode = mode;
    else if (HasCell(column))
        m_cells[size_t(column - 1)].editMode = mode;
}

// The reference points into the cell storage, so it does not outlast a SetText that adds columns.
const std::optional<QFont>& CTreeItem::CellFont(int column) const
{
    static const std::optional<QFont> none;
    if (column == 0)
        return m_labelCell.font;
    return HasCell(column) ? m_cells[size_t(column - 1)].font : none;
}

void CTreeItem::SetCellFont(int column, const QFont& font)
{
    if (column == 0)
        m_labelCell.font = font;
    else if (HasCell(column))
        m_cells[size_t(column - 1)].font = font;
}

void CTreeItem::SetHidden(bool hidden) noexcept
{
    if (m_hidden == hidden)
        return;
    // Must run before the flag changes: RemoveFromShown ignores a child that is already hidden. A
    // child shown again may belong anywhere in the order, so the list is rebuilt.
    if (m_parent) {
        if (hidden)
            m_parent->RemoveFromShown(this);
        else
            m_parent->MarkShownStale();
    }
    m_hidden = hidden;
}

void CTreeItem::RemoveFromShown(const CTreeItem* child) const noexcept
{
    if (child->m_hidden || m_shownStale)
        return;
    // The first or the last shown row goes at no cost; any other leaves the
    // list to be rebuilt.
    if (m_shownBegin < m_shown.size() && m_shown[m_shownBegin] == child) {
        // The other children keep their stored positions, as ShownRow subtracts m_shownBegin.
        ++m_shownBegin;
        // Compacting waits until over half the list is dead slots, which keeps removal from the
        // front constant on average. With 1000 rows it happens at the 533rd removal (1066 > 1064)
        // and moves the 467 left, whose positions are then renumbered.
        if (m_shownBegin * 2 > m_shown.size() + 64) {
            m_shown.erase(m_shown.begin(), m_shown.begin() + std::ptrdiff_t(m_shownBegin));
            m_shownBegin = 0;
            for (std::size_t i = 0; i < m_shown.size(); ++i)
                m_shown[i]->m_shownPosition = i;
        }
    } else if (m_shown.size() > m_shownBegin && m_shown.back() == child) {
        // The size test above matters once all rows are gone from the front: back() would then be
        // a dead slot.
        m_shown.pop_back();
    } else {
        m_shownStale = true;
    }
}

bool CTreeItem::IsWithin(const CTreeItem* ancestor) const
{
    for (const CTreeItem* item = this; item; item = item->m_parent) {
        if (item == ancestor)
            return true;
    }
    return false;
}

CTreeTableModel* CTreeItem::Model() const
{
    const CTreeItem* item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_model;
}

int CTreeItem::Depth() const
{
    int depth = 0;
    for (const CTreeItem* item = m_parent; item; item = item->m_parent)
        ++depth;
    return depth;
}

// The child must not be null or still sit in another parent, since its links are simply
// overwritten.
CTreeItem* CTreeItem::Insert(std::unique_ptr<CTreeItem> child, CTreeItem* after, bool first)
{
    CTreeItem* raw = child.release();
    raw->m_parent = this;
    // An `after` from another parent counts as null, and `first` then decides.
    if (after && after->m_parent != this)
        after = nullptr;
    // Null means append. With children A and B, inserting after A gives B here, so the new child
    // is linked between A and B.
    CTreeItem* before = after ? after->m_next : (first ? m_firstChild : nullptr);
    raw->m_previous = before ? before->m_previous : m_lastChild;
    raw->m_next = before;
    (raw->m_previous ? raw->m_previous->m_next : m_firstChild) = raw;
    (before ? before->m_previous : m_lastChild) = raw;
    ++m_childCount;
    // Appending a shown child to an up-to-date list keeps it up to date.
    if (!before) {
        if (!raw->m_hidden && !m_shownStale) {
            raw->m_shownPosition = m_shown.size();
            m_shown.push_back(raw);
        }
    } else if (!raw->m_hidden) {
        m_shownStale = true;
    }
    return raw;
}

// The child keeps its own subtree, node and registry entry; null comes back when it is not a child
// of this item.
std::unique_ptr<CTreeItem> CTreeItem::Take(CTreeItem* child)
{
    if (!child || child->m_parent != this)
        return nullptr;
    RemoveFromShown(child);
    (child->m_previous ? child->m_previous->m_next : m_firstChild) = child->m_next;
    (child->m_next ? child->m_next->m_previous : m_lastChild) = child->m_previous;
    child->m_parent = nullptr;
    child->m_next = child->m_previous = nullptr;
    --m_childCount;
    return std::unique_ptr<CTreeItem>(child);
}

void CTreeItem::DeleteChildren()
{
    // Emptied before the loop, so ShownChildren gives no rows while the children are being
    // deleted.
    m_shown.clear();
    m_shownBegin = 0;
    m_shownStale = false;
    // One child at a time, so that a long list is no deep recursion.
    while (CTreeItem* child = m_firstChild) {
        m_firstChild = child->m_next;
        child->m_parent = nullptr;
        delete child;
    }
    m_lastChild = nullptr;
    m_childCount = 0;
}

// The span views the cache itself and holds only until the shown children next change.
std::span<CTreeItem* const> CTreeItem::ShownChildren() const
{
    if (m_shownStale) {
        m_shown.clear();
        m_shownBegin = 0;
        for (CTreeItem* child = m_firstChild; child; child = child->m_next) {
            if (!child->m_hidden) {
                child->m_shownPosition = m_shown.size();
                m_shown.push_back(child);
            }
        }
        m_shownStale = false;
    }
    return std::span<CTreeItem* const>(m_shown).subspan(m_shownBegin);
}

int CTreeItem::ShownRow() const
{
    if (!m_parent || m_hidden)
        return -1;
    // Called for its side effect: it refreshes a stale list and with it m_shownPosition. Position
    // 5 with m_shownBegin 2 is row 3.
    m_parent->ShownChildren();
    return int(m_shownPosition - m_parent->m_shownBegin);
}

int CTreeItem::ShownInsertPosition(const CTreeItem* after, bool first) const
{
    const std::span<CTreeItem* const> shown = ShownChildren();
    if (!after || after->m_parent != this)
        return first ? 0 : int(shown.size());
    if (!after->m_hidden)
        return after->ShownRow() + 1;
    // A hidden `after` has no row, so the shown children before it are counted. For A, hidden B, C
    // and `after` B the answer is 1, the row C has now.
    int position = 0;
    for (const CTreeItem* child = m_firstChild; child && child != after; child = child->m_next) {
        if (!child->m_hidden)
            ++position;
    }
    return position;
}

bool CTreeItem::check() const
{
    int count = 0;
    const CTreeItem* previous = nullptr;
    std::vector<CTreeItem*> shown;
    for (CTreeItem* child = m_firstChild; child; child = child->m_next) {
        if (child->m_parent != this || child->m_previous != previous || !child->check())
            return false;
        if (!child->m_hidden)
            shown.push_back(child);
        previous = child;
        ++count;
    }
    if (previous != m_lastChild || count != m_childCount)
        return false;
    // A stale list may differ from the links, so it is not compared.
    if (m_shownStale)
        return true;
    const std::span<CTreeItem* const> list = std::span<CTreeItem* const>(m_shown).subspan(m_shownBegin);
    if (!std::equal(list.begin(), list.end(), shown.begin(), shown.end()))
        return false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->m_shownPosition != m_shownBegin + i)
            return false;
    }
    return true;
}
