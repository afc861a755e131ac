#pragma once

#include "workspace/tree/TreeBuilder.h"
#include "workspace/tree/TreeTarget.h"
#include "workspace/tree/WorkspaceTab.h"

#include <QIcon>
#include <QTreeView>
#include <memory>
#include <vector>

class CWorkspaceTreeModel;
class CXPackage;
class QContextMenuEvent;
class QMenu;

// The tree of every tree tab of the workspace panel (Files, Package, Class,
// Open Windows, the folder tabs): one or more roots, each filled and kept
// current by its own background builder, which edits the tree only through
// the tree calls below (run here while the builder waits). The items live
// in the view's own model; builders know them by handles, which name
// nothing once their item went. The view owns its builders: removing a root
// stops its builder, waits for it (serving its calls meanwhile) and only
// then removes the root's items. Subclasses make the roots and decide what
// a double-click opens. User-interface thread.
class CProjectView : public QTreeView, public IWorkspaceTab, public ITreeTarget {
    Q_OBJECT

public:
    static constexpr QStringView BusySuffix = u" [Parsing...]";

    explicit CProjectView(QString tabName, QWidget* parent = nullptr);
    ~CProjectView() override;

    // ---- IWorkspaceTab ----
    QWidget* Widget() override { return this; }
    QString TabName() const override { return m_tabName; }
    bool IsTreeTab() const override { return true; }
    void OnProjectOpened(CWorkspaceDoc& project) override;
    void OnProjectClosing(CWorkspaceDoc& project) override;
    void OnPackageAdded(CXPackage& package) override;
    void OnPackageRemoved(CXPackage& package) override;
    void SetActivePackage(CXPackage* package) override;
    void Refresh() override;
    // A preference about which folders trees show or watch changed: every
    // root lists its folders again, without reading unchanged files again.
    void RecheckFolders();
    void StopWork() override;
    int SelectItemByPath(const QString& path) override;
    int OpenItemByPath(const QString& path) override;
    int CloseItemByPath(const QString& path) override;
    void RemoveFolderRoot(const QString& path) override;

    // A tab of a kind that scripts add: its one named root. False when the
    // view was loaded already or the folder does not exist.
    virtual bool Load(const QString& name, const QString& text, const QString& rootPath, int option);
    // Asks the file kind's and then the general "onOpenContent.script" to open
    // the item; true when one of them did.
    static bool OpenContent(const QString& path, int mode);
    // The extensions the editor kinds open, each followed by '.' (".cpp.h."),
    // read on the user-interface thread for a builder to use on its own.
    static QString TemplateExtensions();

    // ---- ITreeTarget ----
    TreeItemHandle InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
        std::shared_ptr<CTreeItemRecord> record) override;
    std::vector<TreeItemHandle> MergeItems(TreeItemHandle parent,
        const std::vector<std::shared_ptr<CTreeItemRecord>>& records,
        const std::vector<int>& places) override;
    void DeleteItem(TreeItemHandle item) override;
    std::vector<TreeItemHandle> Children(TreeItemHandle parent) const override;
    std::shared_ptr<CTreeItemRecord> Record(TreeItemHandle item) const override;
    QString Label(TreeItemHandle item) const override;
    void SetLabel(TreeItemHandle item, const QString& label) override;
    void SetHasChildren(TreeItemHandle item, bool hasChildren) override;
    // Also ends the item's busy state.
    void Expand(TreeItemHandle item) override;
    void Select(TreeItemHandle item) override;
    void RecordChanged(TreeItemHandle item) override;

    const QString& TabText() const noexcept { return m_tabText; }
    int RootCount() const noexcept { return int(m_roots.size()); }
    bool PlaceholderShown() const noexcept { return m_placeholderShown; }
    const CWorkspaceTreeModel& TreeModel() const noexcept { return *m_model; }
    // The record of the current item, or null.
    std::shared_ptr<CTreeItemRecord> CurrentRecord() const;
    // The context menu of an item, before the tab's context-menu script adds
    // to it; empty by default.
    virtual void FillContextMenu(QMenu&, const QModelIndex&) { }
    // The record of an item of a workspace tree, or null (the placeholder, no item).
    static std::shared_ptr<CTreeItemRecord> RecordOf(const QModelIndex& index);
    // The handle the tree calls know an item by; none for no item.
    static TreeItemHandle ItemHandle(const QModelIndex& index);

protected:
    // The project's packages: a root each in the trees that show them.
    virtual void AddPackageRoot(CXPackage&) { }
    virtual void ShowPlaceholder() { }
    // The user opened an item (double-click, Enter); the default expands or
    // collapses it.
    virtual void OpenItem(const QModelIndex& index);
    // The picture of a new item.
    virtual QIcon ItemIcon(const CTreeItemRecord& record) const;

    // Inserts a top-level root in its sorted place (group 1), starts its
    // builder and keeps both; `package` is the package the root shows, if any.
    TreeItemHandle AddRoot(std::unique_ptr<CTreeBuilder> builder, std::shared_ptr<CTreeItemRecord> record,
        CXPackage* package, bool expanded, const QString& fileFilter);
    bool HasPackage(const CXPackage& package) const;
    void SetPlaceholder(const QString& text);
    void RemovePlaceholder();
    bool MarkLoaded(const QString& name, const QString& text);
    // What a folder's text carries while its builder lists it (BusySuffix unless set).
    void SetBusySuffix(const QString& suffix);
    static std::shared_ptr<CTreeItemRecord> FolderRecord(const QString& label, const QString& path);
    // Opens the file as a document in an editor.
    static void OpenDocumentFile(const QString& path);
    // The item a context menu is for, made the current item, and where the
    // menu shows: from the keyboard the current item, under the middle of its
    // label; from the mouse the item under the point. Invalid: no menu.
    QModelIndex ContextMenuItem(const QContextMenuEvent& event, QPoint& where);
    // The path the context-menu script is told of: the item's record's.
    virtual QString ContextMenuPath(const QModelIndex& index) const;
    // FillContextMenu's items, then the tab's context-menu script, then the menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Root {
        std::unique_ptr<CTreeBuilder> builder;
        TreeItemHandle item = NoTreeItem;
        CXPackage* package = nullptr; // compared only, never dereferenced after removal
    };
    int TopLevelCount() const;
    void RemoveRootAt(std::size_t index);
    void OnItemExpanded(const QModelIndex& index);
    QModelIndex WalkLabels(const QString& path);
    QModelIndex FindChildByLabel(const QString& label, const QModelIndex& parent);

    CWorkspaceTreeModel* m_model; // owned as a child object
    QString m_tabName;
    QString m_tabText;
    std::vector<Root> m_roots;
    bool m_placeholderShown = false;
    bool m_loaded = false;
    bool m_shown = false;
    // The standard pictures, made once: asking the style for each of 10^5
    // items costs more than the items.
    QIcon m_fileIcon;
    QIcon m_folderIcon;
};
