#pragma once

#include "workspace/panel/TreeTarget.h"

#include <QString>
#include <QTreeWidget>
#include <memory>
#include <unordered_map>

class CFtpTreeBuilder;
struct CFtpItemRecord;

// The tree of one FTP tab of the workspace panel: one root for a site of the
// FTP site list, filled by a CFtpTreeBuilder. Expanding a folder never
// listed asks the builder for it (the label carries " [Processing...]"
// meanwhile). The context menu's "Open" downloads the clicked file into the
// data folder's FtpTemp folder for the download event script; a double-click
// on a file shows an image through the image event script or opens the
// downloaded copy as a document; selecting a file puts its size and time
// into the status bar (and its tool tip). When the site cannot be reached
// the tree is left with the placeholder "FTP site not found". User-interface
// thread; the builder reaches the tree only through its tree calls.
class CFtpTreeView final : public QTreeWidget, public ITreeTarget {
public:
    // The pictures of the tab's items, as the tab's image strip numbers them.
    enum Image { FolderImage = 0, FileImage = 2, LinkedFolderImage = 9 };
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit CFtpTreeView(QWidget* parent = nullptr);
    ~CFtpTreeView() override;

    // Builds the tab once (1; 0 when it was loaded before): the root for the
    // site and remote path, and the builder, which starts its work when the
    // tab is first shown. A positive interval is the keep-alive and refresh
    // period in milliseconds; none otherwise.
    int Load(const QString& tabName, const QString& siteName, const QString& remotePath, int interval);
    const QString& TabName() const noexcept { return m_tabName; }
    const QString& SiteName() const noexcept { return m_siteName; }
    CFtpTreeBuilder* Builder() const noexcept { return m_builder.get(); }

    // The record of an item, null for none (the placeholder).
    const CFtpItemRecord* ItemRecord(const QTreeWidgetItem* item) const;
    // "Open": the clicked file into FtpTemp for the download event script.
    void OpenItem(const QTreeWidgetItem* item);
    // The status text of a file item; empty for folders.
    QString StatusText(const QTreeWidgetItem* item) const;
    // Whether a file name's extension is one of the image kinds.
    static bool IsImageFile(const QString& name);

    // ITreeTarget.
    TreeItemHandle InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
        std::shared_ptr<CTreeItemRecord> record) override;
    void DeleteItem(TreeItemHandle item) override;
    std::vector<TreeItemHandle> Children(TreeItemHandle parent) const override;
    std::shared_ptr<CTreeItemRecord> Record(TreeItemHandle item) const override;
    QString Label(TreeItemHandle item) const override;
    void SetLabel(TreeItemHandle item, const QString& label) override;
    void SetHasChildren(TreeItemHandle item, bool hasChildren) override;
    void Expand(TreeItemHandle item) override;
    void Select(TreeItemHandle item) override;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnExpanded(QTreeWidgetItem* item);
    void OnCurrentChanged(QTreeWidgetItem* item);
    void ActivateFile(const QTreeWidgetItem* item);
    void ShowPlaceholder();
    QTreeWidgetItem* ItemOf(TreeItemHandle handle) const;

    QString m_tabName;
    QString m_siteName; // the tab's text
    bool m_loaded = false;
    std::unordered_map<const QTreeWidgetItem*, std::shared_ptr<CTreeItemRecord>> m_records;
    // Joined and deleted before the tree's items go (see the destructor).
    std::unique_ptr<CFtpTreeBuilder> m_builder;
};
