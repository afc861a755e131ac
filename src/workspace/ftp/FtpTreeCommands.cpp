/*
 * Turns the menu commands of an FTP tab into work on its site. AddSiteCommands asks for names and
 * folders and calls the command methods, which check the item and the name, ask before replacing a
 * listed or local file, and build the work. All of them end in StartSiteWork, which runs the work
 * on another thread and handles its outcome back on the user-interface thread.
 */
#include "base/FileChoosers.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/PathHelpers.h"
#include "platform/inet/FtpConnection.h"
#include "platform/inet/FtpListing.h"
#include "tools/FtpMessages.h"
#include "workspace/ftp/FtpDownload.h"
#include "workspace/ftp/FtpRemoteCopies.h"
#include "workspace/ftp/FtpSiteWork.h"
#include "workspace/ftp/FtpTreeBuilder.h"
#include "workspace/ftp/FtpTreeView.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace platform::inet;

// The commands of an FTP tab's tree on its site: each runs on a connection
// and a thread of its own; the tree lists its folders again when one
// succeeded, and a failure is written to the "FTP" output tab and shown.

namespace {

// Tells the user about a refused name itself, so callers just return on false.
bool IsUsableName(const QString& name)
{
    if (IsSafeEntryName(name))
        return true;
    platform::DoMessageBox(u"\"%1\" is no name a file or folder may have."_s.arg(name),
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
}

// "No" is the default button, and any answer but "Yes" counts as no, so a hasty Enter replaces
// nothing.
bool MayReplace(const QString& what)
{
    return platform::DoMessageBox(u"%1 exists already. Replace it?"_s.arg(what),
               platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        == platform::IDYES;
}

} // namespace

// The folder a command works in: a folder stands for itself, a file for the folder that holds it.
// An index without a record gives an invalid index.
QModelIndex CFtpTreeView::FolderItem(const QModelIndex& index) const
{
    const CFtpItemRecord* record = FtpRecord(index);
    if (!record)
        return {};
    return record->isFolder ? index : index.parent();
}

QString CFtpTreeView::RemoteFolder(const QModelIndex& index) const
{
    // The root stands for the site's initial folder, whatever path its label shows.
    const QModelIndex folder = FolderItem(index);
    // An empty result makes EnterRemoteFolder stay where the log-on left the connection. An
    // invalid index gives the same empty text, so callers check FolderItem first.
    if (!folder.isValid() || !folder.parent().isValid())
        return QString();
    return FtpRecord(folder)->path;
}

// Compares with the rows the tree holds now and asks the server nothing. The comparison is
// case-sensitive: "A.txt" does not match "a.txt".
bool CFtpTreeView::ListsName(const QModelIndex& folder, const QString& name) const
{
    for (int row = 0; row < model()->rowCount(folder); ++row) {
        const CFtpItemRecord* record = FtpRecord(model()->index(row, 0, folder));
        if (record && SplitRemotePath(record->path).name == name)
            return true;
    }
    return false;
}

// `what` begins the outcome line, `failure` begins the error text. The work runs on another
// thread, so it must carry copies of what it needs and leave the view alone.
void CFtpTreeView::StartSiteWork(const QString& what, const QString& failure, FtpWork work)
{
    // The tab may be closed while the transfer runs. The QPointer is null then: the outcome is
    // still reported and only the refresh is left out.
    StartOnFtpSite(SiteName(), failure, std::move(work),
        [view = QPointer<CFtpTreeView>(this), what](const platform::FileResult& result) {
            const QString line = FtpOutcomeLine(what, result);
            PostFtpOutputText(line, OUTPUT_APPEND_LINE);
            if (!result) {
                // A failure leaves before the status text and the refresh.
                platform::DoMessageBox(result.message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
                return;
            }
            MainFrameRequests().SetStatusText(line);
            if (view)
                view->Refresh();
        });
}

void CFtpTreeView::UploadFiles(const QModelIndex& index, const QStringList& localPaths)
{
    const QModelIndex folderItem = FolderItem(index);
    if (!folderItem.isValid())
        return;
    const QString folder = RemoteFolder(index);
    // Each file becomes a piece of work with its own connection, so one failing does not stop the
    // others. Declining a replacement skips just that file.
    for (const QString& localPath : localPaths) {
        const QString name = QFileInfo(localPath).fileName();
        if (ListsName(folderItem, name) && !MayReplace(u"\"%1\" on %2"_s.arg(name, SiteName())))
            continue;
        // The joined path serves the messages only; the work itself enters the folder and uploads
        // under the bare name.
        const QString remote = folder.isEmpty() ? name : CFtpTreeBuilder::JoinRemote(folder, name);
        StartSiteWork(u"Uploading \"%1\" to %2:%3"_s.arg(localPath, SiteName(), remote),
            u"Upload of %1 to %2:%3 failed"_s.arg(localPath, SiteName(), remote),
            [folder, name, localPath](FtpConnection& connection) {
                return EnterRemoteFolder(connection, folder)
                    && connection.Upload(localPath, name, FtpTransferType::Binary);
            });
    }
}

void CFtpTreeView::DownloadItemTo(const QModelIndex& index, const QString& localFolder)
{
    const CFtpItemRecord* record = FtpRecord(index);
    if (!record || record->isFolder || localFolder.isEmpty())
        return;
    // The name comes from the server, so it is checked before it becomes part of a local path.
    const QString name = SplitRemotePath(record->path).name;
    if (!IsUsableName(name))
        return;
    const QString localPath = platform::PathHelpers::Join(localFolder, name);
    if (QFileInfo::exists(localPath) && !MayReplace(u"\"%1\""_s.arg(localPath)))
        return;
    StartSiteWork(u"Downloading %1:%2 to \"%3\""_s.arg(SiteName(), record->path, localPath),
        u"Download of %1 failed"_s.arg(record->path), DownloadWork(record->path, localPath));
}

void CFtpTreeView::RenameItem(const QModelIndex& index, const QString& newName)
{
    const CFtpItemRecord* record = FtpRecord(index);
    // The root has no parent and cannot be renamed: it stands for the site's initial folder.
    if (!record || !index.parent().isValid() || !IsUsableName(newName))
        return;
    const CRemotePathParts parts = SplitRemotePath(record->path);
    if (newName == parts.name)
        return;
    // Unlike an upload, a rename offers no replacement: a name already listed in the folder ends
    // the command.
    if (ListsName(index.parent(), newName)) {
        platform::DoMessageBox(u"\"%1\" exists already in %2."_s.arg(newName, parts.folder),
            platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // The connection enters the parent folder first, so both names are given relative to it:
    // "/pub/a.txt" renamed to "b.txt" enters "/pub" and renames "a.txt" to "b.txt".
    StartSiteWork(u"Renaming %1:%2 to \"%3\""_s.arg(SiteName(), record->path, newName),
        u"Renaming %1 failed"_s.arg(record->path), [parts, newName](FtpConnection& connection) {
            return connection.SetCurrentDirectory(parts.folder) && connection.Rename(parts.name, newName);
        });
}

void CFtpTreeView::CreateFolder(const QModelIndex& index, const QString& name)
{
    // On a file the new folder is made beside it, on a folder inside it.
    const QModelIndex folderItem = FolderItem(index);
    if (!folderItem.isValid() || !IsUsableName(name))
        return;
    const QString folder = RemoteFolder(index);
    StartSiteWork(u"Making the folder \"%1\" on %2"_s.arg(name, SiteName()),
        u"Making the folder %1 failed"_s.arg(name), [folder, name](FtpConnection& connection) {
            return EnterRemoteFolder(connection, folder) && connection.CreateDirectory(name);
        });
}

void CFtpTreeView::AddSiteCommands(QMenu& menu, const QModelIndex& index)
{
    const CFtpItemRecord* record = FtpRecord(index);
    const bool file = record && !record->isFolder;
    // The tree can change while the menu or a dialog is open. A persistent index follows its item
    // and turns invalid when the item is removed, so the handlers test it after their dialog has
    // closed.
    const QPersistentModelIndex item(index);
    QAction* download = menu.addAction(u"Download..."_s);
    download->setEnabled(file);
    connect(download, &QAction::triggered, this, [this, item] {
        QString folder;
        if (BrowseForFolder(this, u"Download to"_s, folder, QString()) && item.isValid())
            DownloadItemTo(item, folder);
    });
    QAction* upload = menu.addAction(u"Upload..."_s);
    // Uploads and new folders work from a file as well as a folder, since FolderItem finds the
    // folder to use; having a record is enough.
    upload->setEnabled(record);
    connect(upload, &QAction::triggered, this, [this, item] {
        // The chooser goes with this view: one accepted means the view is still here.
        platform::ModalDialog<QFileDialog> files(this, u"Upload"_s);
        files->setFileMode(QFileDialog::ExistingFiles);
        PrepareFileDialog(*files);
        if (files.Accepted() && item.isValid())
            UploadFiles(item, files->selectedFiles());
    });
    QAction* newFolder = menu.addAction(u"New Folder..."_s);
    newFolder->setEnabled(record);
    connect(newFolder, &QAction::triggered, this, [this, item] {
        const QString name = QInputDialog::getText(this, u"New Folder"_s, u"Folder name:"_s);
        // A cancelled dialog returns an empty text, which is treated like an empty name: nothing
        // happens.
        if (item.isValid() && !name.isEmpty())
            CreateFolder(item, name);
    });
    QAction* rename = menu.addAction(u"Rename..."_s);
    rename->setEnabled(record && index.parent().isValid());
    connect(rename, &QAction::triggered, this, [this, item] {
        // The record is fetched anew, since the item may have gone between opening the menu and
        // choosing the command.
        const CFtpItemRecord* renamed = FtpRecord(item);
        if (!renamed)
            return;
        const QString name = QInputDialog::getText(
            this, u"Rename"_s, u"New name:"_s, QLineEdit::Normal, SplitRemotePath(renamed->path).name);
        if (item.isValid() && !name.isEmpty())
            RenameItem(item, name);
    });
}
