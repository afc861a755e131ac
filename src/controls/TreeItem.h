#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CTreeTableModel;
class CXTreeNode;

// One item of a tree table: its label, the texts of its further columns
// (made on demand), a per-cell font and edit mode, the disabled and hidden
// flags, the expanded flag, and its place in the tree (parent, children in
// order). An item owns its children. Every item is entered in the program's
// item-to-node registry for its whole life, first without a node; the node
// made for it (CXTreeNode) registers itself, and when the item goes the
// registry tells that node, which becomes a deleted node: no later item is
// ever taken for it. User-interface thread only.
class CTreeItem {
public:
    // Edit modes of a cell: an edit box, the kit's other two editors, not editable.
    static constexpr int EditBox = 0;
    static constexpr int NotEditable = 3;

    explicit CTreeItem(QString label = {});
    ~CTreeItem();
    CTreeItem(const CTreeItem&) = delete;
    CTreeItem& operator=(const CTreeItem&) = delete;

    // Column 0 is the label; a column without a cell reads "".
    QString Text(int column) const;
    // Makes the cell when missing; false for a negative column.
    bool SetText(int column, const QString& text);
    bool HasCell(int column) const;
    int EditMode(int column) const;
    void SetEditMode(int column, int mode);
    const std::optional<QFont>& CellFont(int column) const;
    void SetCellFont(int column, const QFont& font);

    bool IsDisabled() const noexcept { return m_disabled; }
    void SetDisabled(bool disabled) noexcept { m_disabled = disabled; }
    // Taken out of the view (deleteNode) while staying in the tree.
    bool IsHidden() const noexcept { return m_hidden; }
    void SetHidden(bool hidden) noexcept;
    bool IsExpanded() const noexcept { return m_expanded; }
    void SetExpanded(bool expanded) noexcept { m_expanded = expanded; }

    CTreeItem* Parent() const noexcept { return m_parent; }
    int ChildCount() const noexcept { return m_childCount; }
    CTreeItem* FirstChild() const noexcept { return m_firstChild; }
    CTreeItem* LastChild() const noexcept { return m_lastChild; }
    CTreeItem* NextSibling() const noexcept { return m_next; }
    CTreeItem* PreviousSibling() const noexcept { return m_previous; }
    // Whether this item lies below `ancestor` (or is it).
    bool IsWithin(const CTreeItem* ancestor) const;
    int Depth() const;

    // Takes the child in after `after` (first when null is given and `first`
    // is set, else last); returns it.
    CTreeItem* Insert(std::unique_ptr<CTreeItem> child, CTreeItem* after, bool first = false);
    // Gives up a child, which is then no one's.
    std::unique_ptr<CTreeItem> Take(CTreeItem* child);
    // Deletes every child (and everything below them).
    void DeleteChildren();

    // The rows the view shows under this item: the children that are not
    // hidden, in order. Appending, and taking the first or the last shown
    // child, keep it up to date at constant cost (filling or emptying a
    // table of 10^5 rows stays linear); any other change rebuilds it when it
    // is next asked for.
    std::span<CTreeItem* const> ShownChildren() const;
    // This item's row among its parent's shown children, -1 when hidden.
    int ShownRow() const;
    // The shown row a new child inserted as Insert(…, after, first) would take.
    int ShownInsertPosition(const CTreeItem* after, bool first) const;

    // False when a link, the child count or the shown list (when up to date)
    // does not hold, for this item and everything below it.
    bool check() const;

    // The model that shows this item's tree (set on a root item the model
    // holds); null for a tree shown in no table.
    CTreeTableModel* Model() const;
    void SetModel(CTreeTableModel* model) noexcept { m_model = model; }

    // The registry: the node of an item, null when it has none or is gone.
    static CXTreeNode* NodeOf(const CTreeItem* item);
    static bool IsLive(const CTreeItem* item);
    // A node takes (or gives up, with null) its item's entry.
    static void SetNode(CTreeItem* item, CXTreeNode* node);
    static std::size_t LiveItemCount();

private:
    struct Cell {
        QString text;
        int editMode = EditBox;
        std::optional<QFont> font;
    };

    void MarkShownStale() const noexcept { m_shownStale = true; }
    // A shown child leaves the shown list (it is being taken or hidden).
    void RemoveFromShown(const CTreeItem* child) const noexcept;

    QString m_label;
    Cell m_labelCell; // the label's edit mode and font
    std::vector<Cell> m_cells; // columns 1 and up
    CTreeItem* m_parent = nullptr;
    CTreeTableModel* m_model = nullptr; // on a root item only
    // The children, owned: a list linked through m_next and m_previous.
    CTreeItem* m_firstChild = nullptr;
    CTreeItem* m_lastChild = nullptr;
    CTreeItem* m_next = nullptr;
    CTreeItem* m_previous = nullptr;
    int m_childCount = 0;
    bool m_disabled = false;
    bool m_hidden = false;
    bool m_expanded = false;
    // The shown children are m_shown[m_shownBegin ...], valid unless
    // m_shownStale; a child's m_shownPosition is its index in m_shown.
    mutable std::vector<CTreeItem*> m_shown;
    mutable std::size_t m_shownBegin = 0;
    mutable bool m_shownStale = false;
    mutable std::size_t m_shownPosition = 0;
};
