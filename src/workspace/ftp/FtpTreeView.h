#pragma once

#include "workspace/ftp/FtpSiteWork.h"
#include "workspace/tree/ProjectView.h"

struct CFtpItemRecord;

// The tree of one FTP tab of the workspace panel (tab kind 4): one root for
// a site of the FTP site list, filled by a CFtpTreeBuilder. Expanding a
// folder never listed asks the builder for it (the label carries
// " [Processing...]" meanwhile). The context menu's "Open" downloads the
// clicked file into the data folder's FtpTemp folder for the download event
// script; its other commands download a file to a folder the user picks,
// upload files, make a folder, rename an entry and list the tree again (the
// tab's Delete is never enabled); a double-click on a file shows an image through the image event
// script or opens the downloaded copy as a document; selecting a file puts
// its size and time into the status bar (and its tool tip). When the site
// cannot be reached the tree is left with the placeholder "FTP site not
// found". User-interface thread; the builder reaches the tree only through
// its tree calls.
class CFtpTreeView final : public CProjectView {
    Q_OBJECT

public:
    static constexpr QStringView ProcessingSuffix = u" [Processing...]";

    explicit CFtpTreeView(QString tabName = QString(), QWidget* parent = nullptr);

    // Builds the tab once (false when it was loaded before): the root for the
    // site (the tab's text) and the remote path, and the builder, which starts
    // its work when the tab is first shown. The interval is the keep-alive and
    // refresh period: milliseconds when positive; 0 takes the workspace's
    // "UpdateInterval"; none when that or the interval is negative or 0.
    bool Load(
        const QString& tabName, const QString& siteName, const QString& remotePath, int interval) override;
    const QString& SiteName() const noexcept { return TabText(); }

    // "Open": the item's file into FtpTemp for the download event script.
    void DownloadItem(const QModelIndex& index);
    // The site commands on an item, with what the user chose; a file item
    // stands for its folder where the command needs one, the root for the
    // site's initial folder. A name that exists asks before it is replaced
    // (a rename onto one is refused).
    void UploadFiles(const QModelIndex& index, const QStringList& localPaths);
    void DownloadItemTo(const QModelIndex& index, const QString& localFolder);
    void RenameItem(const QModelIndex& index, const QString& newName);
    void CreateFolder(const QModelIndex& index, const QString& name);

    // The context menu's items: Open (downloads the file), the site
    // commands, a greyed Delete, Refresh.
    void FillContextMenu(QMenu& menu, const QModelIndex& index) override;

    // The status text of a file item; empty for folders.
    QString StatusText(const QModelIndex& index) const;
    // Whether a file name's extension is one of the picture kinds, in any letter case.
    static bool IsImageFile(const QString& name);
    // The picture of an item (a TreeImage).
    static int ItemImage(const CTreeItemRecord& record);

    // The FTP tab has no folder roots.
    void RemoveFolderRoot(const QString&) override { }
    // A builder that cannot reach its site deletes its root: the placeholder follows.
    void DeleteItem(TreeItemHandle item) override;

protected:
    void ShowPlaceholder() override;
    void OpenItem(const QModelIndex& index) override;
    QIcon ItemIcon(const CTreeItemRecord& record) const override;
    QString ContextMenuPath(const QModelIndex& index) const override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnCurrentChanged(const QModelIndex& index);
    void AddSiteCommands(QMenu& menu, const QModelIndex& index);
    QModelIndex FolderItem(const QModelIndex& index) const;
    QString RemoteFolder(const QModelIndex& index) const;
    bool ListsName(const QModelIndex& folder, const QString& name) const;
    // Runs the work on the site; its one output line says `what` and how it ended.
    void StartSiteWork(const QString& what, const QString& failure, FtpWork work);
    static const CFtpItemRecord* FtpRecord(const QModelIndex& index);
};
