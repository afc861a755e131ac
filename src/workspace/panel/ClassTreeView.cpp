/*
 * Adds roots to the class-style tabs, each a record plus a CClassTreeBuilder, and answers clicks
 * on the nodes below them. The record's flags steer this: a folder is left to the base class, a
 * file node supplies its own path, and a leaf borrows the path of a file node above it. Opening
 * goes to content already at hand first, then to the main frame; the context menu hands the file
 * and line to a script.
 */
#include "workspace/panel/ClassTreeView.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "editor/EditorContextMenu.h"
#include "platform/MessageHub.h"
#include "workspace/classview/ClassTreeBuilder.h"
#include "workspace/panel/ClassImages.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

using namespace Qt::StringLiterals;

void CClassTreeView::ShowPlaceholder()
{
    SetPlaceholder(m_emptyText.isEmpty() ? u"Class view - no packages loaded"_s : m_emptyText);
}

// A named folder's root is a folder with its folders; every other root is a
// package with packages below it.
void CClassTreeView::AddSourceRoot(const CRootRequest& request)
{
    // Once a named folder has been added the mode stays on, and ItemIcon then shows plain folder
    // records as folders for the whole tab.
    m_folderMode = m_folderMode || request.named;
    const bool packageMode = !request.named;
    auto record = std::make_shared<CClassItemRecord>();
    record->label = request.label;
    record->path = request.folder;
    record->isFolder = true;
    record->image = int(packageMode ? ClassImage::Package : ClassImage::Folder);
    auto builder = std::make_unique<CClassTreeBuilder>(*this, request.package, packageMode);
    builder->SetInterval(request.interval);
    AddRoot(std::move(builder), std::move(record), request.package, request.expanded, request.filter);
}

QIcon CClassTreeView::ItemIcon(const CTreeItemRecord& record) const
{
    if (const auto* classRecord = dynamic_cast<const CClassItemRecord*>(&record))
        return ClassImageIcon(classRecord->image, *style());
    if (record.isFolder)
        return ClassImageIcon(int(m_folderMode ? ClassImage::Folder : ClassImage::Package), *style());
    return ClassImageIcon(int(ClassImage::File), *style());
}

// A member opens the file of its nearest file node at its own line; a
// declaration its own file; a file node its file; anything else expands.
void CClassTreeView::OpenItem(const QModelIndex& index)
{
    // This is the current item's record, so the comparison with currentIndex() is what ties it to
    // the index. The shared pointer keeps it alive through the calls below, even if the tree drops
    // the item.
    const auto record = std::dynamic_pointer_cast<CClassItemRecord>(CurrentRecord());
    if (!index.isValid() || index != currentIndex() || !record || record->isFolder) {
        CPackageRootsView::OpenItem(index);
        return;
    }
    const bool control = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    QString path = record->isFile ? record->path : QString();
    // Only a leaf climbs. Nodes that are not files are passed over, and the search ends at the
    // first file path or at the top of the tree.
    for (QModelIndex above = index.parent(); record->leaf && above.isValid() && path.isEmpty();
         above = above.parent())
        if (const auto aboveRecord = std::dynamic_pointer_cast<CClassItemRecord>(RecordOf(above));
            aboveRecord && aboveRecord->isFile)
            path = aboveRecord->path;
    // With no file found, the record's own path is tried as content; if that fails, the item gets
    // the project view's plain handling.
    if (path.isEmpty()) {
        if (!OpenContent(record->path, record->line))
            CProjectView::OpenItem(index);
        return;
    }
    if (OpenContent(path, record->line))
        return;
    // A line below 1 means no position is known, so the document is opened without one.
    if (record->line < 1) {
        OpenDocumentFile(path);
        return;
    }
    CFilePositionRecord position;
    position.path = path;
    position.line = record->line;
    PostMainFrameMessage(
        WM_IDE_SHOW_FILE_POSITION, control ? 1 : 0, 0, platform::MakeRecord(std::move(position)));
}

QString CClassTreeView::ContextMenuTarget(const QModelIndex& index, int& line)
{
    // Set first, so that every early return reports no line.
    line = -1;
    const auto record = std::dynamic_pointer_cast<CClassItemRecord>(RecordOf(index));
    if (!record)
        return QString();
    if (!record->leaf)
        return record->path;
    // Records count lines from 1, the script from 0: 12 becomes 11, while 0 and negative values
    // become -1.
    line = record->line >= 0 ? record->line - 1 : -1;
    const QModelIndex parent = index.parent();
    // Looks at two levels at most: the direct parent, then the one above it for a member inside a
    // group.
    for (const QModelIndex& above : { parent, parent.parent() })
        if (const auto aboveRecord = std::dynamic_pointer_cast<CClassItemRecord>(RecordOf(above));
            aboveRecord && aboveRecord->isFile)
            return aboveRecord->path;
    return QString();
}

// The tab's context-menu script gets an Association of the file and line.
void CClassTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint where;
    int line = -1;
    const QString path = ContextMenuTarget(ContextMenuItem(*event, where), line);
    if (path.isEmpty())
        return;
    const platform::Variant value(std::int32_t { line });
    const auto& makeAssociation = WorkspaceLinks().makeAssociation;
    // Without the association hook the script gets the bare path, and the line is not passed on.
    const platform::Variant argument
        = makeAssociation ? platform::Variant(makeAssociation(path, value)) : platform::Variant(path);
    QMenu menu(this);
    CContextMenuSnapshot before;
    if (RunContextMenuScript(before, TabName(), argument, &menu) && !menu.isEmpty())
        menu.exec(where);
    // Runs whether or not the script succeeded or the menu was shown, and after exec has returned,
    // so the items exist until the user has chosen.
    RemoveContextMenuItems(&menu, before);
}
