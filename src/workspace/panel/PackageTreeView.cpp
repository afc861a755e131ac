#include "workspace/panel/PackageTreeView.h"

#include "base/FileNames.h"
#include "workspace/project/Package.h"
#include "workspace/tree/FolderTreeBuilder.h"

#include <QFileInfo>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

// A root of the Package tab: folders show when a file it shows lies below them.
class CPackageTreeBuilder final : public CFolderTreeBuilder {
public:
    using CFolderTreeBuilder::CFolderTreeBuilder;

protected:
    bool HidesFoldersWithoutContent() const override { return true; }
};

} // namespace

// A package's root lists its files first; a plain folder's, its folders.
void CPackageTreeView::AddSourceRoot(const CRootRequest& request)
{
    AddRoot(std::make_unique<CPackageTreeBuilder>(*this, request.package, request.package != nullptr),
        FolderRecord(request.label, request.folder), request.package, request.expanded, request.filter);
}

void CPackageTreeView::ShowPlaceholder()
{
    SetPlaceholder(u"Package view - no packages loaded"_s);
}

CXPackage* CPackageTreeView::PackageOfFile(const QString& path) const
{
    return path.isEmpty() ? nullptr : FindPackageForFile(path, true);
}

void CPackageTreeView::Exclude(const QString& path)
{
    if (CXPackage* package = PackageOfFile(path)) {
        package->ExcludeFileFromView(path);
        Refresh();
    }
}

// Delete takes the file out of its auto-including package's view.
void CPackageTreeView::keyPressEvent(QKeyEvent* event)
{
    const auto record = CurrentRecord();
    if (event->key() == Qt::Key_Delete && record && !record->isFolder) {
        if (CXPackage* package = PackageOfFile(record->path); package && package->GetAutoInclude())
            Exclude(record->path);
        return;
    }
    CPackageRootsView::keyPressEvent(event);
}
