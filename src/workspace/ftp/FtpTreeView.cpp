#include "workspace/ftp/FtpTreeView.h"

#include "base/FileNames.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "editor/EditorContextMenu.h"
#include "scripthost/EventScripts.h"
#include "workspace/ftp/FtpDownload.h"
#include "workspace/ftp/FtpTreeBuilder.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

const QString BusySuffix = u" [Processing...]"_s;
const QString PlaceholderText = u"FTP site not found"_s;
const QString ImageScript = u"\\EventHandlers\\File\\onShowBitmapFile.script"_s;

// The image kinds a double-click shows through the image script.
constexpr const char16_t* ImageExtensions[] = { u"iff", u"dxf", u"cgm", u"cmx", u"cdr", u"lbm", u"cut",
    u"eps", u"ai", u"ps", u"fpx", u"img", u"hgl", u"hgp", u"jpg", u"jiff", u"jpeg", u"kde", u"pdc", u"pic",
    u"pct", u"mac", u"drw", u"msp", u"psp", u"jsl", u"pfr", u"tub", u"psd", u"pbm", u"pgm", u"png", u"raw",
    u"sct", u"ct", u"rgb", u"bw", u"rgba", u"sgi", u"ras", u"tiff", u"tga", u"gem", u"clp", u"emf", u"wmf",
    u"rle", u"bmp", u"dib", u"wpg", u"dcx", u"pcx" };

QIcon ImageIcon(int image)
{
    switch (image) {
    case CFtpTreeView::FolderImage:
        return QIcon::fromTheme(u"folder"_s);
    case CFtpTreeView::LinkedFolderImage:
        return QIcon::fromTheme(u"folder-remote"_s, QIcon::fromTheme(u"folder"_s));
    default:
        return QIcon::fromTheme(u"text-x-generic"_s);
    }
}

TreeItemHandle HandleOf(const QTreeWidgetItem* item)
{
    return reinterpret_cast<TreeItemHandle>(item);
}

} // namespace

CFtpTreeView::CFtpTreeView(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, &CFtpTreeView::OnExpanded);
    connect(this, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
}

CFtpTreeView::~CFtpTreeView()
{
    if (m_builder) {
        m_builder->Stop();
        m_builder->Join();
    }
}

int CFtpTreeView::Load(
    const QString& tabName, const QString& siteName, const QString& remotePath, int interval)
{
    if (m_loaded)
        return 0;
    m_loaded = true;
    m_tabName = tabName;
    m_siteName = siteName;
    clear();
    m_records.clear();
    auto record = std::make_shared<CFtpItemRecord>();
    record->label = CFtpTreeBuilder::RootLabel(siteName, remotePath);
    record->path = remotePath;
    record->sortGroup = 1;
    record->isFolder = true;
    const TreeItemHandle root = InsertItem(NoTreeItem, InsertLast, record->label, record);
    ItemOf(root)->setExpanded(true);
    m_builder = std::make_unique<CFtpTreeBuilder>(*this, siteName);
    m_builder->SetInterval(interval);
    m_builder->Start(root, remotePath);
    if (isVisible())
        m_builder->SignalVisible();
    return 1;
}

const CFtpItemRecord* CFtpTreeView::ItemRecord(const QTreeWidgetItem* item) const
{
    const auto it = m_records.find(item);
    return it == m_records.end() ? nullptr : static_cast<const CFtpItemRecord*>(it->second.get());
}

QTreeWidgetItem* CFtpTreeView::ItemOf(TreeItemHandle handle) const
{
    return handle == NoTreeItem ? invisibleRootItem() : reinterpret_cast<QTreeWidgetItem*>(handle);
}

TreeItemHandle CFtpTreeView::InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
    std::shared_ptr<CTreeItemRecord> record)
{
    QTreeWidgetItem* parentItem = ItemOf(parent);
    if (parent == NoTreeItem && topLevelItemCount() == 1 && !ItemRecord(topLevelItem(0)))
        delete takeTopLevelItem(0); // the placeholder gives way
    int index = 0;
    if (after == InsertLast)
        index = parentItem->childCount();
    else if (after != InsertFirst)
        index = parentItem->indexOfChild(ItemOf(after)) + 1;
    auto* item = new QTreeWidgetItem(QStringList { label });
    const auto* ftpRecord = static_cast<const CFtpItemRecord*>(record.get());
    const int image = !record->isFolder ? FileImage : ftpRecord->linked ? LinkedFolderImage : FolderImage;
    item->setData(0, ImageRole, image);
    item->setIcon(0, ImageIcon(image));
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    parentItem->insertChild(index, item);
    m_records[item] = std::move(record);
    return HandleOf(item);
}

void CFtpTreeView::DeleteItem(TreeItemHandle handle)
{
    QTreeWidgetItem* item = ItemOf(handle);
    std::function<void(QTreeWidgetItem*)> forget = [&](QTreeWidgetItem* below) {
        for (int i = 0; i < below->childCount(); ++i)
            forget(below->child(i));
        m_records.erase(below);
    };
    forget(item);
    delete item;
    if (topLevelItemCount() == 0)
        ShowPlaceholder();
}

void CFtpTreeView::ShowPlaceholder()
{
    addTopLevelItem(new QTreeWidgetItem(QStringList { PlaceholderText }));
}

std::vector<TreeItemHandle> CFtpTreeView::Children(TreeItemHandle parent) const
{
    const QTreeWidgetItem* parentItem = ItemOf(parent);
    std::vector<TreeItemHandle> children;
    children.reserve(size_t(parentItem->childCount()));
    for (int i = 0; i < parentItem->childCount(); ++i)
        children.push_back(HandleOf(parentItem->child(i)));
    return children;
}

std::shared_ptr<CTreeItemRecord> CFtpTreeView::Record(TreeItemHandle item) const
{
    const auto it = m_records.find(ItemOf(item));
    return it == m_records.end() ? nullptr : it->second;
}

QString CFtpTreeView::Label(TreeItemHandle item) const
{
    return ItemOf(item)->text(0);
}

void CFtpTreeView::SetLabel(TreeItemHandle item, const QString& label)
{
    ItemOf(item)->setText(0, label);
}

void CFtpTreeView::SetHasChildren(TreeItemHandle item, bool hasChildren)
{
    ItemOf(item)->setChildIndicatorPolicy(
        hasChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CFtpTreeView::Expand(TreeItemHandle item)
{
    ItemOf(item)->setExpanded(true);
}

void CFtpTreeView::Select(TreeItemHandle item)
{
    setCurrentItem(ItemOf(item));
}

void CFtpTreeView::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    if (m_builder)
        m_builder->SignalVisible();
}

// A folder never listed is listed by the builder when it is first expanded.
void CFtpTreeView::OnExpanded(QTreeWidgetItem* item)
{
    const auto it = m_records.find(item);
    if (it == m_records.end() || !it->second->lazy || !m_builder)
        return;
    it->second->lazy = false;
    item->setText(0, it->second->label + BusySuffix);
    m_builder->QueueFolder(HandleOf(item));
}

QString CFtpTreeView::StatusText(const QTreeWidgetItem* item) const
{
    const CFtpItemRecord* record = ItemRecord(item);
    if (!record || record->isFolder)
        return {};
    if (!record->lastWriteTime.isValid())
        return u"File size: %1 - no write time available"_s.arg(record->size);
    return u"File size: %1 - last write: %2"_s.arg(record->size)
        .arg(record->lastWriteTime.toLocalTime().toString(u"ddd MMM d HH:mm:ss yyyy"_s));
}

void CFtpTreeView::OnCurrentChanged(QTreeWidgetItem* item)
{
    const QString text = StatusText(item);
    if (!text.isEmpty() && !IsMainFrameShuttingDown())
        PostMainFrameMessage(WM_IDE_POST_STATUS_TEXT, 0, 0, MakeRecord(text));
}

bool CFtpTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QTreeWidgetItem* item = itemAt(help->pos());
        const QString text = item ? StatusText(item) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void CFtpTreeView::OpenItem(const QTreeWidgetItem* item)
{
    if (const CFtpItemRecord* record = ItemRecord(item))
        StartFtpDownload(m_siteName, record->path, FtpDownloadThen::NotifyScript);
}

bool CFtpTreeView::IsImageFile(const QString& name)
{
    const qsizetype dot = FindFileExtension(name);
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1).toLower();
    return std::any_of(std::begin(ImageExtensions), std::end(ImageExtensions),
        [&](const char16_t* known) { return extension == QStringView(known); });
}

// A file: an image goes to the image script with its remote path; anything
// else is downloaded and opened.
void CFtpTreeView::ActivateFile(const QTreeWidgetItem* item)
{
    const CFtpItemRecord* record = ItemRecord(item);
    if (!record || record->isFolder)
        return;
    if (IsImageFile(record->label)) {
        const Variant path(record->path);
        RunScriptOnEvent(ImageScript, nullptr, &path);
        return;
    }
    StartFtpDownload(m_siteName, record->path, FtpDownloadThen::OpenDocument);
}

void CFtpTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    const CFtpItemRecord* record = ItemRecord(item);
    if (!record || (record->isFolder && !record->linked)) {
        QTreeWidget::mouseDoubleClickEvent(event); // a folder opens or closes
        return;
    }
    setCurrentItem(item);
    ActivateFile(item);
}

void CFtpTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = nullptr;
    QPoint where = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        item = currentItem();
        if (item) {
            const QRect rect = visualItemRect(item);
            where = viewport()->mapToGlobal(QPoint(rect.center().x(), rect.bottom()));
        }
    } else {
        item = itemAt(event->pos());
    }
    if (!item)
        return;
    setCurrentItem(item);
    const CFtpItemRecord* record = ItemRecord(item);
    const QString clickedPath = record ? record->path : QString();
    QMenu menu(this);
    QAction* open = menu.addAction(u"Open"_s);
    open->setEnabled(item->childCount() == 0 && record);
    // The builder may replace items while the menu is open: the path stays.
    connect(open, &QAction::triggered, this,
        [this, clickedPath] { StartFtpDownload(m_siteName, clickedPath, FtpDownloadThen::NotifyScript); });
    menu.addAction(u"Delete"_s)->setEnabled(false);
    CContextMenuSnapshot before;
    if (RunContextMenuScript(before, m_tabName, Variant(clickedPath), &menu))
        menu.exec(where);
    RemoveContextMenuItems(&menu, before);
}
