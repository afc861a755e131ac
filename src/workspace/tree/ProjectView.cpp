#include "workspace/tree/ProjectView.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/MainFrameRequests.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorContextMenu.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/tree/ItemSlots.h"
#include "workspace/tree/RecordItem.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace platform;

CProjectView::CProjectView(QString tabName, QWidget* parent)
    : QTreeWidget(parent)
    , m_tabName(std::move(tabName))
{
    setObjectName(m_tabName);
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    m_folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    connect(this, &QTreeWidget::itemExpanded, this, &CProjectView::OnItemExpanded);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { OpenItem(item); });
}

CProjectView::~CProjectView()
{
    StopWork();
}

// ---- roots and builders ----

TreeItemHandle CProjectView::AddRoot(std::unique_ptr<CTreeBuilder> builder,
    std::shared_ptr<CTreeItemRecord> record, CXPackage* package, bool expanded, const QString& fileFilter)
{
    RemovePlaceholder();
    record->sortGroup = 1;
    const QString rootPath = record->path;
    const QString label = record->label;
    const TreeItemHandle after = CTreeBuilder::SortedPosition(*this, NoTreeItem, label, 1);
    const TreeItemHandle root = InsertItem(NoTreeItem, after, label, std::move(record));
    QTreeWidgetItem* item = ItemOf(root);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    item->setExpanded(expanded);
    builder->Start(root, rootPath, fileFilter);
    if (m_shown)
        builder->SignalVisible();
    m_roots.push_back({ std::move(builder), root, package });
    return root;
}

void CProjectView::RemoveRootAt(std::size_t index)
{
    Root root = std::move(m_roots[index]);
    m_roots.erase(m_roots.begin() + qsizetype(index));
    root.builder->Stop();
    root.builder->Join();
    root.builder.reset();
    DeleteItem(root.item);
    if (topLevelItemCount() == 0)
        ShowPlaceholder();
}

bool CProjectView::HasPackage(const CXPackage& package) const
{
    return std::any_of(m_roots.begin(), m_roots.end(),
        [&](const Root& root) { return root.package && root.package->IsEqualTo(package); });
}

void CProjectView::StopWork()
{
    for (Root& root : m_roots)
        root.builder->Stop();
    for (Root& root : m_roots)
        root.builder->Join();
    m_roots.clear();
}

void CProjectView::Refresh()
{
    for (Root& root : m_roots)
        root.builder->Refresh();
}

void CProjectView::RemoveFolderRoot(const QString& path)
{
    const QString folder = PathHelpers::NormalizeSeparators(path);
    for (std::size_t i = 0; i < m_roots.size(); ++i) {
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
    for (const Root& root : m_roots) {
        if (QTreeWidgetItem* item = ItemOf(root.item)) {
            QFont font = item->font(0);
            font.setBold(package && root.package == package);
            item->setFont(0, font);
        }
    }
}

// ---- the placeholder ----

void CProjectView::SetPlaceholder(const QString& text)
{
    if (m_placeholderShown || topLevelItemCount() > 0)
        return;
    addTopLevelItem(new QTreeWidgetItem(QStringList { text }));
    m_placeholderShown = true;
}

void CProjectView::RemovePlaceholder()
{
    if (!m_placeholderShown)
        return;
    m_placeholderShown = false;
    delete takeTopLevelItem(0);
}

// ---- opening ----

void CProjectView::OpenItem(QTreeWidgetItem* item)
{
    if (item)
        item->setExpanded(!item->isExpanded());
}

bool CProjectView::OpenContent(const QString& path, int mode)
{
    const QString name = PathHelpers::FileName(path);
    const qsizetype dot = FindFileExtension(name);
    QString script;
    const QString type = dot >= 0 ? name.mid(dot) : QString();
    if (CEditorMultiDocTemplate* docTemplate
        = type.isEmpty() ? nullptr : MainFrameRequests().FindDocTemplate(0, &type))
        script = docTemplate->EventScript(u"onOpenContent.script"_s);
    else
        script = GetToolsFolder() + u"/EventHandlers/"_s + (dot >= 0 ? type.mid(1) : name)
            + u" File/onOpenContent.script"_s;
    const Variant pathArgument(path);
    const Variant modeArgument(std::int32_t { mode });
    if (!script.isEmpty() && QFileInfo::exists(script)
        && RunScriptOnEventBool(script, &pathArgument, &modeArgument))
        return true;
    return RunScriptOnEventBool(
        u"\\EventHandlers\\File\\onOpenContent.script"_s, &pathArgument, &modeArgument);
}

QString CProjectView::TemplateExtensions()
{
    QString extensions;
    for (int i = 0;; ++i) {
        const CEditorMultiDocTemplate* docTemplate = MainFrameRequests().FindDocTemplate(i, nullptr);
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

std::shared_ptr<CTreeItemRecord> CProjectView::RecordOf(const QTreeWidgetItem* item)
{
    if (!item || item->type() != CRecordItem::Type)
        return nullptr;
    return static_cast<const CRecordItem*>(item)->Record();
}

std::shared_ptr<CTreeItemRecord> CProjectView::CurrentRecord() const
{
    return RecordOf(currentItem());
}

QTreeWidgetItem* CProjectView::ContextMenuItem(const QContextMenuEvent& event, QPoint& where)
{
    QTreeWidgetItem* item = nullptr;
    where = event.globalPos();
    if (event.reason() == QContextMenuEvent::Keyboard) {
        item = currentItem();
        if (item) {
            const QRect rect = visualItemRect(item);
            where = viewport()->mapToGlobal(QPoint(rect.center().x(), rect.bottom()));
        }
    } else {
        item = itemAt(event.pos());
    }
    if (item && item != currentItem())
        setCurrentItem(item);
    return item;
}

QString CProjectView::ContextMenuPath(const QTreeWidgetItem* item) const
{
    const auto record = RecordOf(item);
    return record ? record->path : QString();
}

void CProjectView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint where;
    QTreeWidgetItem* item = ContextMenuItem(*event, where);
    if (!item)
        return;
    QMenu menu(this);
    FillContextMenu(menu, item);
    CContextMenuSnapshot before;
    if (RunContextMenuScript(before, TabName(), Variant(ContextMenuPath(item)), &menu))
        menu.exec(where);
    RemoveContextMenuItems(&menu, before);
}

QIcon CProjectView::ItemIcon(const CTreeItemRecord& record) const
{
    return record.isFolder ? m_folderIcon : m_fileIcon;
}

// ---- events ----

void CProjectView::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    m_shown = true;
    for (Root& root : m_roots)
        root.builder->SignalVisible();
    if (topLevelItemCount() == 0)
        ShowPlaceholder();
}

void CProjectView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        OpenItem(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CProjectView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    // Alt and a click: a double-click at that point.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier))
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
            OpenItem(item);
}

// The first expansion of a folder never listed asks its builder to list it.
void CProjectView::OnItemExpanded(QTreeWidgetItem* item)
{
    const auto record = RecordOf(item);
    if (!record || !record->lazy)
        return;
    record->lazy = false;
    for (const Root& root : m_roots) {
        QTreeWidgetItem* top = item;
        while (top->parent())
            top = top->parent();
        if (ItemHandle(top) != root.item)
            continue;
        if (const QString label = item->text(0); label.size() < 130)
            item->setText(0, label + m_busySuffix);
        root.builder->QueueFolder(ItemHandle(item));
        return;
    }
}

// ---- items by path ----

QTreeWidgetItem* CProjectView::FindChildByLabel(const QString& label, QTreeWidgetItem* parent)
{
    if (!parent->isExpanded())
        parent->setExpanded(true);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).compare(label, Qt::CaseInsensitive) == 0)
            return parent->child(i);
    return nullptr;
}

// Only the first top-level item of the first label is walked.
QTreeWidgetItem* CProjectView::WalkLabels(const QString& path)
{
    const QStringList parts = path.split(u'/');
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < topLevelItemCount() && !item; ++i)
        if (topLevelItem(i)->text(0).compare(parts.first(), Qt::CaseInsensitive) == 0)
            item = topLevelItem(i);
    for (qsizetype i = 1; i < parts.size() && item; ++i)
        item = FindChildByLabel(parts[i], item);
    return item;
}

int CProjectView::SelectItemByPath(const QString& path)
{
    if (QTreeWidgetItem* item = WalkLabels(path)) {
        scrollToItem(item);
        setCurrentItem(item);
        return 1;
    }
    const QString target = PathHelpers::NormalizeSeparators(path);
    for (Root& root : m_roots) {
        const QString& watched = root.builder->WatchedRoot();
        if (!watched.isEmpty() && target.startsWith(watched, Qt::CaseInsensitive) && ItemOf(root.item)) {
            root.builder->RequestSelect(target);
            return 1;
        }
    }
    return 0;
}

int CProjectView::OpenItemByPath(const QString& path)
{
    QTreeWidgetItem* item = WalkLabels(path);
    if (!item)
        return 0;
    scrollToItem(item);
    return 1;
}

int CProjectView::CloseItemByPath(const QString& path)
{
    QTreeWidgetItem* item = WalkLabels(path);
    if (!item)
        return 0;
    item->setExpanded(false);
    return 1;
}

// ---- the tree target ----

// Every item a builder names was made here, in a slot: a live slot holds
// an item, which must be in this tree (not another view's).
QTreeWidgetItem* CProjectView::ItemOf(TreeItemHandle handle) const
{
    if (!CRecordItem::Slots().IsLive(reinterpret_cast<const void*>(handle)))
        return nullptr;
    QTreeWidgetItem* item = reinterpret_cast<CRecordItem*>(handle);
    return item->treeWidget() == this ? item : nullptr;
}

TreeItemHandle CProjectView::InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
    std::shared_ptr<CTreeItemRecord> record)
{
    QTreeWidgetItem* parentItem = ItemOf(parent);
    if (parent != NoTreeItem && !parentItem)
        return NoTreeItem;
    QTreeWidgetItem* item = NewItem(label, std::move(record));
    const int count = parentItem ? parentItem->childCount() : topLevelItemCount();
    int index = count;
    if (after == InsertFirst) {
        index = 0;
    } else if (QTreeWidgetItem* afterItem = ItemOf(after); afterItem && afterItem->parent() == parentItem) {
        // Builders mostly append: the last sibling is found without a search.
        const QTreeWidgetItem* last = count == 0 ? nullptr
            : parentItem                         ? parentItem->child(count - 1)
                                                 : topLevelItem(count - 1);
        if (afterItem != last)
            index = (parentItem ? parentItem->indexOfChild(afterItem) : indexOfTopLevelItem(afterItem)) + 1;
    }
    if (parentItem)
        parentItem->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
    return ItemHandle(item);
}

QTreeWidgetItem* CProjectView::NewItem(const QString& label, std::shared_ptr<CTreeItemRecord> record)
{
    QIcon icon = record ? ItemIcon(*record) : QIcon();
    return new CRecordItem(std::move(record), label, std::move(icon));
}

// Inserting one by one in the middle of 10^5 siblings costs a search and a
// move of the siblings per item: a batch is merged with the children in one
// pass, reading no label (the places say where each goes). The current item
// and the scrolled place are kept.
std::vector<TreeItemHandle> CProjectView::MergeItems(TreeItemHandle parent,
    const std::vector<std::shared_ptr<CTreeItemRecord>>& records, const std::vector<int>& places)
{
    QTreeWidgetItem* parentItem = parent == NoTreeItem ? invisibleRootItem() : ItemOf(parent);
    if (!parentItem || records.empty())
        return std::vector<TreeItemHandle>(records.size(), NoTreeItem);
    // Each place as the children stand, never before the one of the record before.
    std::vector<int> at(records.size());
    int previous = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        at[i] = previous
            = i < places.size() ? std::clamp(places[i], previous, parentItem->childCount()) : previous;
    const int scrolled = verticalScrollBar()->value();
    std::vector<TreeItemHandle> items;
    if (const std::optional<std::vector<CRecordItem*>> passed
        = ItemsShowingOnlyRecords(*parentItem, at.front()))
        items = MergeByMovingShown(*parentItem, *passed, records, at);
    else
        items = MergeByReinserting(*parentItem, records, at);
    executeDelayedItemsLayout();
    viewport()->update();
    verticalScrollBar()->setValue(scrolled);
    return items;
}

// Asking the tree widget for a child costs more than what a merge does with
// it, so each is asked once.
std::optional<std::vector<CRecordItem*>> CProjectView::ItemsShowingOnlyRecords(
    const QTreeWidgetItem& parent, int from)
{
    std::vector<CRecordItem*> items;
    items.reserve(std::size_t(std::max(parent.childCount() - from, 0)));
    for (int i = from; i < parent.childCount(); ++i) {
        QTreeWidgetItem* child = parent.child(i);
        if (child->type() != CRecordItem::Type
            || !static_cast<const CRecordItem*>(child)->ShowsOnlyItsRecord())
            return std::nullopt;
        items.push_back(static_cast<CRecordItem*>(child));
    }
    return items;
}

// Moving an item through the tree widget costs allocations and updates of
// the model per item, and each batch of a Files tab moves most of the list:
// when the items the batch passes over (`passed`, from its first place on)
// show nothing but their records, the batch gets new items at the end and
// what the items show moves back to its place instead, in one pass from the
// end. The current and selected items follow what they show.
std::vector<TreeItemHandle> CProjectView::MergeByMovingShown(QTreeWidgetItem& parent,
    const std::vector<CRecordItem*>& passed, const std::vector<std::shared_ptr<CTreeItemRecord>>& records,
    const std::vector<int>& at)
{
    std::vector<CRecordItem*> targets(passed);
    QList<QTreeWidgetItem*> fresh;
    fresh.reserve(qsizetype(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto* item = new CRecordItem(nullptr, QString(), QIcon());
        fresh.push_back(item);
        targets.push_back(item);
    }
    parent.addChildren(fresh);
    const QTreeWidgetItem* current = currentItem();
    CRecordItem* currentTarget = nullptr;
    std::vector<std::pair<CRecordItem*, CRecordItem*>> selectedMoves;
    std::vector<TreeItemHandle> items(records.size(), NoTreeItem);
    const std::size_t first = std::size_t(at.front());
    std::size_t from = passed.size(); // the passed items before `from` have not moved
    std::size_t to = targets.size(); // the targets from `to` on show what they will
    for (std::size_t i = records.size(); i-- > 0;) {
        while (first + from > std::size_t(at[i])) {
            CRecordItem* source = passed[--from];
            CRecordItem* target = targets[--to];
            target->TakeShown(*source);
            if (source == current)
                currentTarget = target;
            if (source->isSelected())
                selectedMoves.emplace_back(source, target);
        }
        CRecordItem* target = targets[--to];
        target->Show(records[i], records[i]->label, ItemIcon(*records[i]));
        items[i] = ItemHandle(target);
    }
    Q_ASSERT(to == from);
    for (const auto& move : selectedMoves)
        move.first->setSelected(false);
    for (const auto& move : selectedMoves)
        move.second->setSelected(true);
    if (currentTarget)
        setCurrentItem(currentTarget, 0, QItemSelectionModel::NoUpdate);
    return items;
}

std::vector<TreeItemHandle> CProjectView::MergeByReinserting(QTreeWidgetItem& parent,
    const std::vector<std::shared_ptr<CTreeItemRecord>>& records, const std::vector<int>& at)
{
    QTreeWidgetItem* current = currentItem();
    const bool currentSelected = current && current->isSelected();
    const QList<QTreeWidgetItem*> old = parent.takeChildren();
    QList<QTreeWidgetItem*> merged;
    merged.reserve(old.size() + qsizetype(records.size()));
    std::vector<TreeItemHandle> items;
    items.reserve(records.size());
    qsizetype next = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        while (next < at[i])
            merged.push_back(old[next++]);
        QTreeWidgetItem* item = NewItem(records[i]->label, records[i]);
        items.push_back(ItemHandle(item));
        merged.push_back(item);
    }
    merged.append(old.mid(next));
    parent.addChildren(merged);
    if (current && current->treeWidget() == this)
        setCurrentItem(current, 0,
            currentSelected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    return items;
}

void CProjectView::DeleteItem(TreeItemHandle handle)
{
    QTreeWidgetItem* item = ItemOf(handle);
    delete item;
}

std::vector<TreeItemHandle> CProjectView::Children(TreeItemHandle parent) const
{
    std::vector<TreeItemHandle> children;
    if (parent == NoTreeItem) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            children.push_back(ItemHandle(topLevelItem(i)));
    } else if (QTreeWidgetItem* item = ItemOf(parent)) {
        children.reserve(std::size_t(item->childCount()));
        for (int i = 0; i < item->childCount(); ++i)
            children.push_back(ItemHandle(item->child(i)));
    }
    return children;
}

std::shared_ptr<CTreeItemRecord> CProjectView::Record(TreeItemHandle item) const
{
    return RecordOf(ItemOf(item));
}

QString CProjectView::Label(TreeItemHandle item) const
{
    const QTreeWidgetItem* treeItem = ItemOf(item);
    return treeItem ? treeItem->text(0) : QString();
}

void CProjectView::SetLabel(TreeItemHandle item, const QString& label)
{
    if (QTreeWidgetItem* treeItem = ItemOf(item))
        treeItem->setText(0, label);
}

void CProjectView::RecordChanged(TreeItemHandle item)
{
    if (QTreeWidgetItem* treeItem = ItemOf(item); treeItem && RecordOf(treeItem))
        treeItem->setIcon(0, ItemIcon(*RecordOf(treeItem)));
}

void CProjectView::SetHasChildren(TreeItemHandle item, bool hasChildren)
{
    if (QTreeWidgetItem* treeItem = ItemOf(item))
        treeItem->setChildIndicatorPolicy(
            hasChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CProjectView::Expand(TreeItemHandle item)
{
    QTreeWidgetItem* treeItem = ItemOf(item);
    if (!treeItem)
        return;
    if (const QString label = treeItem->text(0); label.endsWith(m_busySuffix))
        treeItem->setText(0, label.chopped(m_busySuffix.size()));
    treeItem->setExpanded(true);
}

void CProjectView::Select(TreeItemHandle item)
{
    if (QTreeWidgetItem* treeItem = ItemOf(item)) {
        scrollToItem(treeItem);
        setCurrentItem(treeItem);
    }
}
