#pragma once

#include <QTreeView>
#include <functional>

class CTreeItem;
class CTreeTableModel;

// The window of a tree table: a tree drawn as rows of a multi-column report,
// in the editor's colours and font. The styles (SetStyles) say whether rows
// show expand buttons and lines, whether cells can be edited in place,
// whether the selection shows while the window has no focus, and whether
// the selection covers the whole row and rows have grid lines. Columns keep
// filling the width: a new one gets the width (or an equal share), a resize
// rescales all of them in proportion, and after the user drags a divider the
// last column takes the rest. The owner hears when a row is about to be drawn
// (so children can be defined on demand), when the context menu is asked
// for over a row and when the user chooses a row. User-interface thread.
class CTreeTableView : public QTreeView {
    Q_OBJECT

public:
    // The tree-style word.
    static constexpr int HasButtons = 0x1;
    static constexpr int HasLines = 0x2;
    static constexpr int LinesAtRoot = 0x4;
    static constexpr int EditLabels = 0x8;
    static constexpr int ShowSelectionAlways = 0x20;
    // The extended-style word.
    static constexpr int MultipleSelection = 0x80000;
    static constexpr int ColumnHeader = 0x100000;
    static constexpr int FullRowSelect = 0x200000;
    static constexpr int HorizontalGrid = 0x400000;
    static constexpr int VerticalGrid = 0x800000;
    static constexpr int FullWidthHorizontalGrid = 0x1000000;
    static constexpr int NoScroll = 0x4000000;
    static constexpr int NoSortHeader = 0x8000000;
    static constexpr int SharedImageLists = 0x10000000;
    static constexpr int IndentWidth = 19;

    explicit CTreeTableView(CTreeTableModel& model, QWidget* parent = nullptr);

    CTreeTableModel& TableModel() const noexcept { return m_model; }

    // The styles the table forms give: the tree-style word becomes the low
    // half of `treeStyles` plus what the list-style rules derive from the
    // extended word (buttons always, lines at root unless several rows may be
    // selected ...); extended styles accumulate.
    void SetStyles(int treeStyles, int extendedStyles);
    int TreeStyle() const noexcept { return m_treeStyle; }
    int ExtendedStyle() const noexcept { return m_extendedStyle; }

    // A new last column; a negative width is the whole width for the first
    // column, else an equal share; alignment 0 centred, above 0 right, below
    // 0 left. Returns the column count.
    int AddColumn(const QString& title, int alignment, int width);
    // Fits the columns into width - 1 in proportion to their widths (a column
    // of width 0 takes an equal share), when `force` is set or they do not fit
    // already. Nothing with fewer than 2 columns.
    void LayoutColumns(int width, bool force);

    using ItemHook = std::function<void(CTreeItem* item)>;
    void SetAboutToDraw(ItemHook hook) { m_aboutToDraw = std::move(hook); }
    using MenuHook = std::function<void(CTreeItem* item, const QPoint& globalPosition)>;
    void SetContextMenuHook(MenuHook hook) { m_contextMenu = std::move(hook); }
    // The user chose a row: clicked it, or pressed Enter on the current one.
    void SetChosenHook(ItemHook hook) { m_chosen = std::move(hook); }

    // For the delegate.
    bool RowLooksSelected(const QModelIndex& index) const;
    void AboutToDraw(CTreeItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HeaderSectionResized();
    void SyncExpansion(const QModelIndex& parent);

    CTreeTableModel& m_model;
    int m_treeStyle = 0;
    int m_extendedStyle = 0;
    bool m_layoutGuard = false; // set while the columns are laid out
    bool m_headerPressed = false; // a mouse button is down on the header
    ItemHook m_aboutToDraw;
    MenuHook m_contextMenu;
    ItemHook m_chosen;
};
