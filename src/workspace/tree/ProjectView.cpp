/*
 * Shows trees whose contents builders supply. AddRoot inserts a top-level item and starts a
 * builder on it; what the builder finds comes back through the tree-target methods, which hand it
 * to the model. Expanding a lazy item goes the other way: OnItemExpanded queues the folder with
 * the builder of its root, and Expand later clears the busy mark. m_roots ties each builder to its
 * item and optional package, and a builder is stopped and joined before its root's item is
 * deleted.
 */
#include "workspace/tree/ProjectView.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/MainFrameRequests.h"
#include "documents/DocumentKindRequests.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorContextMenu.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/tree/WorkspaceTreeModel.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace platform;

CProjectView::CProjectView(QString tabName, QWidget* parent)
    : QTreeView(parent)
    , m_model(new CWorkspaceTreeModel(this))
    , m_tabName(std::move(tabName))
{
    setObjectName(m_tabName);
    m_model->SetBusySuffix(BusySuffix.toString());
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    // Activating an item already toggles it through OpenItem; expansion by the view itself on the
    // same double-click would undo that.
    setExpandsOnDoubleClick(false);
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    m_folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    connect(this, &QTreeView::expanded, this, &CProjectView::OnItemExpanded);
    connect(this, &QTreeView::activated, this, [this](const QModelIndex& index) { OpenItem(index); });
}

CProjectView::~CProjectView()
{
    // Builders use this view as their target, so they have to end while its model still exists.
    StopWork();
}

// ---- roots and builders ----

TreeItemHandle CProjectView::AddRoot(std::unique_ptr<CTreeBuilder> builder,
    std::shared_ptr<CTreeItemRecord> record, CXPackage* package, bool expanded, const QString& fileFilter)
{
    // The placeholder has to go before the root is inserted: RemovePlaceholder takes out row 0,
    // which could by then be the root.
    RemovePlaceholder();
    record->sortGroup = 1;
    // Path and label are copied first because the record is moved into InsertItem.
    const QString rootPath = record->path;
    const QString label = record->label;
    const TreeItemHandle after = CTreeBuilder::SortedPosition(*this, NoTreeItem, label, 1);
    const TreeItemHandle root = InsertItem(NoTreeItem, after, label, std::move(record));
    m_model->SetHasChildrenButton(root, true);
    // The root is not in m_roots yet, so an expansion signalled here queues nothing; the builder
    // lists the root once started.
    setExpanded(m_model->IndexOf(root), expanded);
    builder->Start(root, rootPath, fileFilter);
    // showEvent signals only the roots present at that time, so one added to a view already shown
    // is signalled here.
    if (m_shown)
        builder->SignalVisible();
    m_roots.push_back({ std::move(builder), root, package });
    return root;
}

// Later roots move down by one index, so a caller looping over m_roots has to stop after this
// call, as the callers here do.
void CProjectView::RemoveRootAt(std::size_t index)
{
    Root root = std::move(m_roots[index]);
    m_roots.erase(m_roots.begin() + qsizetype(index));
    root.builder->Stop();
    // Until it is joined, the builder may still be adding items below the root, so the item is
    // deleted only afterwards.
    root.builder->Join();
    root.builder.reset();
    DeleteItem(root.item);
    if (TopLevelCount() == 0)
        ShowPlaceholder();
}

int CProjectView::TopLevelCount() const
{
    return m_model->rowCount();
}

// Asks IsEqualTo instead of comparing addresses, so a different object can count as the same
// package; OnPackageRemoved looks for the very object.
bool CProjectView::HasPackage(const CXPackage& package) const
{
    return std::any_of(m_roots.begin(), m_roots.end(),
        [&](const Root& root) { return root.package && root.package->IsEqualTo(package); });
}

void CProjectView::StopWork()
{
    // All builders are told to stop before any is waited for, so they wind down side by side and
    // the wait is about that of the slowest, not the sum.
    for (Root& root : m_roots)
        root.builder->Stop();
    for (Root& root : m_roots)
        root.builder->Join();
    // With the list empty, a second call, such as the destructor's, does nothing. The items stay
    // in the model.
    m_roots.clear();
}

void CProjectView::Refresh()
{
    for (Root& root : m_roots)
        root.builder->Refresh();
}

void CProjectView::RecheckFolders()
{
    // Asks for a pass with an empty list of changed paths, so no place is named as changed.
    for (Root& root : m_roots)
        root.builder->Signals()->RequestRefreshOf({});
}

void CProjectView::RemoveFolderRoot(const QString& path)
{
    const QString folder = PathHelpers::NormalizeSeparators(path);
    for (std::size_t i = 0; i < m_roots.size(); ++i) {
        // The whole path must match, in any letter case, and only the first such root is removed.
        if (m_roots[i].builder->WatchedRoot().compare(folder, Qt::CaseInsensitive) == 0) {
            RemoveRootAt(i);
            return;
        }
    }
}

bool CProjectView::Load(const QString&, const QString&, const QString&, int)
{
    return false;
}

// Only the first call takes effect; later ones answer false and leave name and text as they were.
bool CProjectView::MarkLoaded(const QString& name, const QString& text)
{
    if (m_loaded)
        return false;
    m_loaded = true;
    m_tabName = name;
    m_tabText = text;
    setObjectName(name);
    return true;
}

std::shared_ptr<CTreeItemRecord> CProjectView::FolderRecord(const QString& label, const QString& path)
{
    auto record = std::make_shared<CTreeItemRecord>();
    record->label = label;
    record->path = PathHelpers::NormalizeSeparators(path);
    record->isFolder = true;
    record->sortGroup = 1;
    return record;
}

// ---- the project ----

void CProjectView::OnProjectOpened(CWorkspaceDoc& project)
{
    for (const auto& package : project.Packages())
        AddPackageRoot(*package);
}

void CProjectView::OnProjectClosing(CWorkspaceDoc& project)
{
    for (const auto& package : project.Packages())
        OnPackageRemoved(*package);
}

void CProjectView::OnPackageAdded(CXPackage& package)
{
    AddPackageRoot(package);
}

// The root's builder works with this package, so it must be joined before the package is
// destroyed. A package without a root here is passed over.
void CProjectView::OnPackageRemoved(CXPackage& package)
{
    for (std::size_t i = 0; i < m_roots.size(); ++i) {
        if (m_roots[i].package == &package) {
            RemoveRootAt(i);
            return;
        }
    }
}

void CProjectView::SetActivePackage(CXPackage* package)
{
    // A null package clears the bold from every root. Without the test for null, roots that have
    // no package would match it and turn bold.
    for (const Root& root : m_roots)
        m_model->SetBold(root.item, package && root.package == package);
}

// ---- the placeholder ----

void CProjectView::SetPlaceholder(const QString& text)
{
    // The placeholder goes only into an empty tree, so while the flag is set it stands in row 0,
    // where RemovePlaceholder looks for it.
    if (m_placeholderShown || TopLevelCount() > 0)
        return;
    m_model->Insert(NoTreeItem, InsertLast, text, QIcon(), nullptr);
    m_placeholderShown = true;
}

void CProjectView::RemovePlaceholder()
{
    if (!m_placeholderShown)
        return;
    m_placeholderShown = false;
    m_model->Remove(m_model->HandleOf(m_model->index(0, 0)));
}

// ---- opening ----

void CProjectView::OpenItem(const QModelIndex& index)
{
    if (index.isValid())
        setExpanded(index, !isExpanded(index));
}

// Tries the handler for the file's type, then the general one, and stops at the first that answers
// true. Without a template for its type, notes.txt leads to "EventHandlers/txt
// File/onOpenContent.script" below the tools folder; a name without an extension, such as
// Makefile, gives "Makefile File".
bool CProjectView::OpenContent(const QString& path, int mode)
{
    const QString name = PathHelpers::FileName(path);
    const qsizetype dot = FindFileExtension(name);
    QString script;
    const QString type = dot >= 0 ? name.mid(dot) : QString();
    if (CEditorMultiDocTemplate* docTemplate = type.isEmpty() ? nullptr : FindEditorTemplate(0, &type))
        script = docTemplate->EventScript(u"onOpenContent.script"_s);
    else
        script = GetToolsFolder() + u"/EventHandlers/"_s + (dot >= 0 ? type.mid(1) : name)
            + u" File/onOpenContent.script"_s;
    const Variant pathArgument(path);
    const Variant modeArgument(std::int32_t { mode });
    // A missing type handler is no error: the general one gets its turn, as it does when the type
    // handler answers false.
    if (!script.isEmpty() && QFileInfo::exists(script)
        && RunScriptOnEventBool(script, &pathArgument, &modeArgument))
        return true;
    return RunScriptOnEventBool(
        u"\\EventHandlers\\File\\onOpenContent.script"_s, &pathArgument, &modeArgument);
}

// Puts a dot on both sides of each extension: "*.c;*.cpp" becomes ".c..cpp.". A search for ".c."
// then finds that extension alone and does not match the start of ".cpp.".
QString CProjectView::TemplateExtensions()
{
    QString extensions;
    for (int i = 0;; ++i) {
        const CEditorMultiDocTemplate* docTemplate = FindEditorTemplate(i, nullptr);
        if (!docTemplate)
            break;
        for (const QString& extension :
            docTemplate->filterExtension.toLower().split(u';', Qt::SkipEmptyParts))
            extensions += extension.trimmed().remove(u'*') + u'.';
    }
    return extensions;
}

void CProjectView::OpenDocumentFile(const QString& path)
{
    MainFrameRequests().OpenFile(nullptr, path);
}

// Every index of a workspace tree is of its view's own model.
std::shared_ptr<CTreeItemRecord> CProjectView::RecordOf(const QModelIndex& index)
{
    // An invalid index has no model, so the cast gives null and so does the answer; callers may
    // pass currentIndex() without testing it.
    const auto* model = qobject_cast<const CWorkspaceTreeModel*>(index.model());
    return model ? model->Record(model->HandleOf(index)) : nullptr;
}

TreeItemHandle CProjectView::ItemHandle(const QModelIndex& index)
{
    const auto* model = qobject_cast<const CWorkspaceTreeModel*>(index.model());
    return model ? model->HandleOf(index) : NoTreeItem;
}

std::shared_ptr<CTreeItemRecord> CProjectView::CurrentRecord() const
{
    return RecordOf(currentIndex());
}

QModelIndex CProjectView::ContextMenuItem(const QContextMenuEvent& event, QPoint& where)
{
    QModelIndex index;
    where = event.globalPos();
    // A menu opened by key belongs to the current item and appears at the bottom middle of its
    // row; with no current item the event's own position stands.
    if (event.reason() == QContextMenuEvent::Keyboard) {
        index = currentIndex();
        if (index.isValid()) {
            const QRect rect = visualRect(index);
            where = viewport()->mapToGlobal(QPoint(rect.center().x(), rect.bottom()));
        }
    } else {
        index = indexAt(event.pos());
    }
    // The clicked item becomes the current one, so that whatever reads CurrentRecord while the
    // menu is up gets the item under it.
    if (index.isValid() && index != currentIndex())
        setCurrentIndex(index);
    return index;
}

QString CProjectView::ContextMenuPath(const QModelIndex& index) const
{
    const auto record = RecordOf(index);
    return record ? record->path : QString();
}

void CProjectView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint where;
    const QModelIndex index = ContextMenuItem(*event, where);
    if (!index.isValid())
        return;
    QMenu menu(this);
    FillContextMenu(menu, index);
    CContextMenuSnapshot before;
    if (RunContextMenuScript(before, TabName(), Variant(ContextMenuPath(index)), &menu))
        menu.exec(where);
    // Runs also when RunContextMenuScript answered false and no menu was shown, and has to come
    // while the menu still exists.
    RemoveContextMenuItems(&menu, before);
}

QIcon CProjectView::ItemIcon(const CTreeItemRecord& record) const
{
    return record.isFolder ? m_folderIcon : m_fileIcon;
}

// ---- events ----

void CProjectView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // From here on AddRoot signals new builders itself.
    m_shown = true;
    for (Root& root : m_roots)
        root.builder->SignalVisible();
    if (TopLevelCount() == 0)
        ShowPlaceholder();
}

void CProjectView::keyPressEvent(QKeyEvent* event)
{
    // The key is not passed on: the base class could emit activated for it as well, and a second
    // OpenItem would toggle the item back.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        OpenItem(currentIndex());
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CProjectView::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the clicked item is already current when it is opened.
    QTreeView::mousePressEvent(event);
    // Alt and a click: a double-click at that point.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier))
        if (const QModelIndex index = indexAt(event->position().toPoint()); index.isValid())
            OpenItem(index);
}

// The first expansion of a folder never listed asks its builder to list it;
// the item shows it is busy until the builder expands it.
void CProjectView::OnItemExpanded(const QModelIndex& index)
{
    const auto record = RecordOf(index);
    if (!record || !record->lazy)
        return;
    // Cleared before queueing, so collapsing and expanding the folder again does not queue it
    // twice.
    record->lazy = false;
    // Only top-level items are in m_roots, so the builder is found through the topmost ancestor.
    QModelIndex top = index;
    while (top.parent().isValid())
        top = top.parent();
    for (const Root& root : m_roots) {
        if (ItemHandle(top) != root.item)
            continue;
        const TreeItemHandle item = ItemHandle(index);
        // A label of 130 characters or more gets no busy mark, but its folder is queued all the
        // same.
        if (m_model->Label(item).size() < 130)
            m_model->SetBusy(item, true);
        root.builder->QueueFolder(item);
        return;
    }
}

// ---- items by path ----

QModelIndex CProjectView::FindChildByLabel(const QString& label, const QModelIndex& parent)
{
    // Expanding a lazy folder only queues it with its builder, so its children may not be there
    // yet and the search below can come back empty the first time.
    if (!isExpanded(parent))
        expand(parent);
    const TreeItemHandle parentItem = ItemHandle(parent);
    for (const TreeItemHandle child : m_model->Children(parentItem))
        if (m_model->Label(child).compare(label, Qt::CaseInsensitive) == 0)
            return m_model->IndexOf(child);
    return {};
}

// Only the first top-level item of the first label is walked.
QModelIndex CProjectView::WalkLabels(const QString& path)
{
    // "App/src/main.cpp" is looked up as App among the top-level items, then src, then main.cpp,
    // expanding each parent on the way. A path with a leading slash has an empty first part, which
    // matches no item with a text label.
    const QStringList parts = path.split(u'/');
    QModelIndex index;
    for (const TreeItemHandle top : m_model->Children(NoTreeItem)) {
        if (m_model->Label(top).compare(parts.first(), Qt::CaseInsensitive) == 0) {
            index = m_model->IndexOf(top);
            break;
        }
    }
    for (qsizetype i = 1; i < parts.size() && index.isValid(); ++i)
        index = FindChildByLabel(parts[i], index);
    return index;
}

// Takes the path as labels first, then as a file path below a builder's root. In the second case 1
// means only that the builder was asked: the item is selected later, through Select, since its
// folders may not be listed yet.
int CProjectView::SelectItemByPath(const QString& path)
{
    if (const QModelIndex index = WalkLabels(path); index.isValid()) {
        scrollTo(index);
        setCurrentIndex(index);
        return 1;
    }
    const QString target = PathHelpers::NormalizeSeparators(path);
    for (Root& root : m_roots) {
        const QString& watched = root.builder->WatchedRoot();
        if (!watched.isEmpty() && target.startsWith(watched, Qt::CaseInsensitive)
            && m_model->Names(root.item)) {
            root.builder->RequestSelect(target);
            return 1;
        }
    }
    return 0;
}

// The walk opens the folders above the item; the item itself is only scrolled into view, not
// expanded.
int CProjectView::OpenItemByPath(const QString& path)
{
    const QModelIndex index = WalkLabels(path);
    if (!index.isValid())
        return 0;
    scrollTo(index);
    return 1;
}

int CProjectView::CloseItemByPath(const QString& path)
{
    const QModelIndex index = WalkLabels(path);
    if (!index.isValid())
        return 0;
    // Only the last item is collapsed; the folders the walk opened on the way to it stay open.
    collapse(index);
    return 1;
}

// ---- the tree target ----

TreeItemHandle CProjectView::InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
    std::shared_ptr<CTreeItemRecord> record)
{
    // Icon and lazy flag are read before the call that moves the record away; after it the pointer
    // is null.
    QIcon icon = record ? ItemIcon(*record) : QIcon();
    const bool lazy = record && record->lazy;
    const TreeItemHandle item = m_model->Insert(parent, after, label, icon, std::move(record));
    // In the same call: the view lays the new row out at its next turn and
    // does not look at the button again when it is given later.
    if (lazy)
        m_model->SetHasChildrenButton(item, true);
    return item;
}

// The model takes a batch in one insertion and one reordering; the view
// lays its rows out once, keeping the current item and the scrolled place.
std::vector<TreeItemHandle> CProjectView::MergeItems(TreeItemHandle parent,
    const std::vector<std::shared_ptr<CTreeItemRecord>>& records, const std::vector<int>& places)
{
    const int scrolled = verticalScrollBar()->value();
    std::vector<TreeItemHandle> items = m_model->Merge(
        parent, records, places, [this](const CTreeItemRecord& record) { return ItemIcon(record); });
    // The pending layout is done at once so that the scroll bar's range covers the new rows;
    // setValue would otherwise clamp the saved position to the old range.
    executeDelayedItemsLayout();
    viewport()->update();
    verticalScrollBar()->setValue(scrolled);
    return items;
}

void CProjectView::DeleteItem(TreeItemHandle item)
{
    m_model->Remove(item);
}

std::vector<TreeItemHandle> CProjectView::Children(TreeItemHandle parent) const
{
    return m_model->Children(parent);
}

std::shared_ptr<CTreeItemRecord> CProjectView::Record(TreeItemHandle item) const
{
    return m_model->Record(item);
}

QString CProjectView::Label(TreeItemHandle item) const
{
    return m_model->Label(item);
}

void CProjectView::SetLabel(TreeItemHandle item, const QString& label)
{
    m_model->SetLabel(item, label);
}

void CProjectView::RecordChanged(TreeItemHandle item)
{
    // The icon was chosen from the record at insertion, so it is chosen again here; a changed
    // label needs SetLabel.
    if (const auto record = m_model->Record(item))
        m_model->SetIcon(item, ItemIcon(*record));
}

void CProjectView::SetHasChildren(TreeItemHandle item, bool hasChildren)
{
    m_model->SetHasChildrenButton(item, hasChildren);
}

void CProjectView::SetBusySuffix(const QString& suffix)
{
    m_model->SetBusySuffix(suffix);
}

void CProjectView::Expand(TreeItemHandle item)
{
    const QModelIndex index = m_model->IndexOf(item);
    if (!index.isValid())
        return;
    // Takes off the mark that OnItemExpanded set. If the user has the item open already, the
    // expansion below changes nothing.
    m_model->SetBusy(item, false);
    expand(index);
}

void CProjectView::Select(TreeItemHandle item)
{
    if (const QModelIndex index = m_model->IndexOf(item); index.isValid()) {
        // Scrolling to the item also expands any collapsed folders above it.
        scrollTo(index);
        setCurrentIndex(index);
    }
}
