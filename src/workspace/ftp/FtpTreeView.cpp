/*
 * Shows one FTP site as a tree. Load makes a single root record and passes it with a builder to
 * the base view; after that, icons, status text, menus and opening are answered from the record
 * behind an item, which FtpRecord casts to the FTP kind. File transfers started here go to
 * StartFtpDownload with the site name, the remote path and a value saying what follows the
 * download. When the last root is deleted, the placeholder takes the tree's place.
 */
#include "workspace/ftp/FtpTreeView.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "scripthost/EventScripts.h"
#include "workspace/ftp/FtpDownload.h"
#include "workspace/ftp/FtpTreeBuilder.h"
#include "workspace/tree/FileLabelAndImage.h"

#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

const QString PlaceholderText = u"FTP site not found"_s;
const QString ImageScript = u"\\EventHandlers\\File\\onShowBitmapFile.script"_s;

} // namespace

CFtpTreeView::CFtpTreeView(QString tabName, QWidget* parent)
    : CProjectView(std::move(tabName), parent)
{
    SetBusySuffix(ProcessingSuffix.toString());
    // This watches the selection model in place at construction. A later setModel would bring a
    // new selection model, and the connection would have to be made again.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { OnCurrentChanged(current); });
}

bool CFtpTreeView::Load(
    const QString& tabName, const QString& siteName, const QString& remotePath, int interval)
{
    // A second call ends here, before a second root or builder exists.
    if (!MarkLoaded(tabName, siteName))
        return false;
    auto record = std::make_shared<CFtpItemRecord>();
    record->label = CFtpTreeBuilder::RootLabel(siteName, remotePath);
    record->path = remotePath;
    record->isFolder = true;
    auto builder = std::make_unique<CFtpTreeBuilder>(*this, siteName);
    // The interval has to be set before AddRoot, which takes the builder over and leaves this
    // pointer empty.
    builder->SetInterval(interval);
    // The last three arguments are the package, the expanded state and the filter, as in
    // CClassTreeView::AddSourceRoot: here no package, expanded, unfiltered.
    AddRoot(std::move(builder), std::move(record), nullptr, true, QString());
    return true;
}

void CFtpTreeView::DeleteItem(TreeItemHandle item)
{
    CProjectView::DeleteItem(item);
    // Counted after the base has removed the item, so the placeholder appears only once no root is
    // left.
    if (model()->rowCount() == 0)
        ShowPlaceholder();
}

void CFtpTreeView::ShowPlaceholder()
{
    SetPlaceholder(PlaceholderText);
}

// Null when the item's record is of another kind. The pointer is borrowed and keeps nothing alive,
// so callers use it at once and copy what must last longer, as FillContextMenu does with the path.
const CFtpItemRecord* CFtpTreeView::FtpRecord(const QModelIndex& index)
{
    return dynamic_cast<const CFtpItemRecord*>(RecordOf(index).get());
}

int CFtpTreeView::ItemImage(const CTreeItemRecord& record)
{
    if (record.isFolder) {
        const auto* ftp = dynamic_cast<const CFtpItemRecord*>(&record);
        return ftp && ftp->linked ? LinkedFolderImage : FolderImage;
    }
    // Only the returned image matters here; the label is an output the call insists on.
    QString label;
    return FileLabelAndImage(record.path, label);
}

QIcon CFtpTreeView::ItemIcon(const CTreeItemRecord& record) const
{
    return TreeImageIcon(ItemImage(record), *this);
}

// Both the status bar and the tool tip use this text, and both take an empty result to mean that
// there is nothing to show.
QString CFtpTreeView::StatusText(const QModelIndex& index) const
{
    const CFtpItemRecord* record = FtpRecord(index);
    if (!record || record->isFolder)
        return {};
    if (!record->lastWriteTime.isValid())
        return u"File size: %1 - no write time available"_s.arg(record->size);
    return u"File size: %1 - last write: %2"_s.arg(record->size)
        .arg(record->lastWriteTime.toLocalTime().toString(u"ddd MMM d HH:mm:ss yyyy"_s));
}

void CFtpTreeView::OnCurrentChanged(const QModelIndex& index)
{
    const QString text = StatusText(index);
    // For a folder nothing is posted, so moving from a file to a folder does not blank the status
    // bar from here.
    if (!text.isEmpty() && !IsMainFrameShuttingDown())
        PostMainFrameMessage(WM_IDE_POST_STATUS_TEXT, 0, 0, MakeRecord(text));
}

bool CFtpTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // A viewport event carries viewport coordinates, which is what indexAt expects; showText
        // needs the global position instead.
        const QString text = StatusText(indexAt(help->pos()));
        // Hiding is explicit so that the tip of the item the mouse has just left does not linger.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return CProjectView::viewportEvent(event);
}

void CFtpTreeView::DownloadItem(const QModelIndex& index)
{
    if (const CFtpItemRecord* record = FtpRecord(index))
        StartFtpDownload(SiteName(), record->path, FtpDownloadThen::NotifyScript);
}

bool CFtpTreeView::IsImageFile(const QString& name)
{
    // Lower case first, so "A.PNG" and "a.png" are looked up alike.
    QString label;
    return FileLabelAndImage(name.toLower(), label) == PictureFileImage;
}

// A folder opens or closes, but a linked folder only by its button; a file
// that is the current item goes to the image script with its remote path
// when it is a picture, else it is downloaded and opened.
void CFtpTreeView::OpenItem(const QModelIndex& index)
{
    const CFtpItemRecord* record = FtpRecord(index);
    if (!record || record->isFolder) {
        if (!record || !record->linked)
            CProjectView::OpenItem(index);
        return;
    }
    if (index != currentIndex())
        return;
    if (IsImageFile(record->label)) {
        const Variant path(record->path);
        RunScriptOnEvent(ImageScript, nullptr, &path);
        return;
    }
    StartFtpDownload(SiteName(), record->path, FtpDownloadThen::OpenDocument);
}

QString CFtpTreeView::ContextMenuPath(const QModelIndex& index) const
{
    const CFtpItemRecord* record = FtpRecord(index);
    return record ? record->path : QString();
}

void CFtpTreeView::FillContextMenu(QMenu& menu, const QModelIndex& index)
{
    const QString clickedPath = ContextMenuPath(index);
    QAction* open = menu.addAction(u"Open"_s);
    // Greyed for an item that already shows children and for one without an FTP record.
    open->setEnabled(model()->rowCount(index) == 0 && FtpRecord(index));
    // The builder may remove the item while the menu is open: the path stays.
    connect(open, &QAction::triggered, this,
        [this, clickedPath] { StartFtpDownload(SiteName(), clickedPath, FtpDownloadThen::NotifyScript); });
    AddSiteCommands(menu, index);
    menu.addAction(u"Delete"_s)->setEnabled(false);
    menu.addSeparator();
    connect(menu.addAction(u"Refresh"_s), &QAction::triggered, this, [this] { Refresh(); });
}
