#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <vector>

class CTreeItem;

// The model of a tree table over its tree of items: every item below the
// root that is not hidden (and whose ancestors are not) is a row, its cells
// the item's label and column texts. All changes to the items of a shown
// tree go through it, so the views hear of each one; a change touches only
// the rows it concerns (inserting into 10^5 rows stays cheap). It owns the
// root item it shows. User-interface thread only.
class CTreeTableModel : public QAbstractItemModel {
    Q_OBJECT

public:
    struct Column {
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    explicit CTreeTableModel(std::unique_ptr<CTreeItem> root, QObject* parent = nullptr);
    ~CTreeTableModel() override;

    CTreeItem* Root() const noexcept { return m_root.get(); }
    // Shows another tree; the old root item is handed back.
    std::unique_ptr<CTreeItem> ReplaceRoot(std::unique_ptr<CTreeItem> root);

    CTreeItem* ItemOf(const QModelIndex& index) const;
    // The index of an item's cell; invalid for the root or an item not shown.
    QModelIndex IndexOf(const CTreeItem* item, int column = 0) const;
    // The item is in this model's tree and neither it nor an ancestor is hidden.
    bool IsShown(const CTreeItem* item) const;

    // Inserts a new item under `parent` after `after` (last when null, first
    // when null and `first` is set); returns it.
    CTreeItem* InsertItem(
        CTreeItem* parent, CTreeItem* after, std::unique_ptr<CTreeItem> item, bool first = false);
    // Moves an item of any tree (a shown one or a detached one) under
    // `parent` after `after`; the models of both places hear of it.
    static bool MoveItem(CTreeItem* item, CTreeItem* parent, CTreeItem* after);
    // Takes an item and everything below it out of the view (the view of
    // whichever model shows its tree, if any); the items stay.
    static void HideSubtree(CTreeItem* item);
    // Puts a hidden item back in the view (its ancestors permitting).
    static void ShowItem(CTreeItem* item);
    // Deletes an item with everything below it.
    void DeleteItem(CTreeItem* item);
    void DeleteAllItems();
    // A cell's text changed (column -1: the whole row).
    void ItemChanged(const CTreeItem* item, int column);

    // Columns.
    int AddColumn(const QString& title, Qt::Alignment alignment);
    void DeleteColumn(int column);
    void DeleteAllColumns();
    const std::vector<Column>& Columns() const noexcept { return m_columns; }
    void SetCellsEditable(bool editable) { m_editable = editable; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The user edited a cell in place.
    void cellEdited(CTreeItem* item, int column, const QString& text);

private:
    QModelIndex ParentIndex(const CTreeItem* item) const;
    static std::unique_ptr<CTreeItem> TakeFromTree(CTreeItem* item);

    std::unique_ptr<CTreeItem> m_root;
    std::vector<Column> m_columns;
    bool m_editable = false;
};
