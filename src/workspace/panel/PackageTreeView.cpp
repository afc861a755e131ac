#include "workspace/panel/PackageTreeView.h"

#include "base/FileNames.h"
#include "base/HelperPreferences.h"
#include "workspace/panel/FolderTreeBuilder.h"
#include "workspace/project/Package.h"

#include <QFileInfo>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

bool ExpandPackages()
{
    return GetNamedPreference(u"Expand package contents on open"_s, true);
}

// A package root's builder: the package decides which files and folders show;
// its tests run on the user-interface thread, where the package lives.
class CPackageTreeBuilder final : public CFolderTreeBuilder {
public:
    CPackageTreeBuilder(ITreeTarget& tree, CXPackage& package)
        : CFolderTreeBuilder(tree)
        , m_package(package)
    {
    }

protected:
    bool AcceptFile(const QString& path) const override
    {
        return OnTree<bool>([&](ITreeTarget&) { return m_package.IsShownFile(path); });
    }
    bool AcceptFolder(const QString& path) const override
    {
        return OnTree<bool>([&](ITreeTarget&) {
            return m_package.GetIncludeSubdirectories() && !m_package.IsExcludedFolder(path);
        });
    }
    int SortGroup(bool isFolder) const override { return isFolder ? 1 : 0; }

private:
    CXPackage& m_package; // outlives the builder: its root is removed (and the builder joined) first
};

} // namespace

void CPackageTreeView::AddPackageRoot(CXPackage& package)
{
    if (!QFileInfo(package.GetSourcePath()).isDir() || HasPackage(package))
        return;
    AddPackageFolder(package.GetDisplayName(), package.GetSourcePath(), &package, ExpandPackages(),
        package.GetSourcePattern());
}

bool CPackageTreeView::Load(const QString& name, const QString& text, const QString& folder, int)
{
    if (!MarkLoaded(name, text) || !QFileInfo(folder).isDir())
        return false;
    AddPackageFolder(name, folder, nullptr, true, text);
    return true;
}

void CPackageTreeView::AddFolderRoot(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return;
    QString label;
    if (!GetFileBaseName(path, label) || label.isEmpty())
        label = u"Untitled"_s;
    AddPackageFolder(label, path, nullptr, ExpandPackages(), TabText());
}

void CPackageTreeView::AddPackageFolder(
    const QString& label, const QString& folder, CXPackage* package, bool expanded, const QString& filter)
{
    std::unique_ptr<CTreeBuilder> builder = package
        ? std::unique_ptr<CTreeBuilder>(std::make_unique<CPackageTreeBuilder>(*this, *package))
        : std::make_unique<CFolderTreeBuilder>(*this);
    AddRoot(std::move(builder), FolderRecord(label, folder), package, expanded, filter);
}

void CPackageTreeView::ShowPlaceholder()
{
    SetPlaceholder(u"Package view - no packages loaded"_s);
}

void CPackageTreeView::OpenItem(QTreeWidgetItem* item)
{
    const auto record = CurrentRecord();
    if (!item || item != currentItem() || !record || record->isFolder) {
        CProjectView::OpenItem(item);
        return;
    }
    if (QFileInfo::exists(record->path) && !OpenContent(record->path, 0))
        OpenDocumentFile(record->path);
}

CXPackage* CPackageTreeView::PackageOfCurrentItem() const
{
    QTreeWidgetItem* top = currentItem();
    while (top && top->parent())
        top = top->parent();
    return top ? FindPackageForFile(CurrentRecord() ? CurrentRecord()->path : QString(), true) : nullptr;
}

// Delete takes the file out of its auto-including package's view.
void CPackageTreeView::keyPressEvent(QKeyEvent* event)
{
    const auto record = CurrentRecord();
    if (event->key() == Qt::Key_Delete && record && !record->isFolder) {
        if (CXPackage* package = PackageOfCurrentItem(); package && package->GetAutoInclude()) {
            package->ExcludeFileFromView(record->path);
            Refresh();
        }
        return;
    }
    CProjectView::keyPressEvent(event);
}
