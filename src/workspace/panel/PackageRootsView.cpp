#include "workspace/panel/PackageRootsView.h"

#include "base/FileNames.h"
#include "base/HelperPreferences.h"
#include "workspace/project/Package.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool ExpandPackages()
{
    return GetNamedPreference(u"Expand package contents on open"_s, true);
}

} // namespace

void CPackageRootsView::AddPackageRoot(CXPackage& package)
{
    if (!QFileInfo(package.GetSourcePath()).isDir() || HasPackage(package))
        return;
    AddSourceRoot({ package.GetDisplayName(), package.GetSourcePath(), package.GetSourcePattern(), &package,
        ExpandPackages() });
}

bool CPackageRootsView::Load(const QString& name, const QString& text, const QString& folder, int option)
{
    if (!MarkLoaded(name, text) || !QFileInfo(folder).isDir())
        return false;
    AddSourceRoot({ NamedRootLabel(name, folder), folder, text, nullptr, true, true, option });
    return true;
}

void CPackageRootsView::AddFolderRoot(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return;
    QString label;
    if (!GetFileBaseName(path, label) || label.isEmpty())
        label = u"Untitled"_s;
    AddSourceRoot({ label, path, TabText(), nullptr, ExpandPackages() });
}

void CPackageRootsView::OpenItem(QTreeWidgetItem* item)
{
    const auto record = CurrentRecord();
    if (!item || item != currentItem() || !record || record->isFolder) {
        CProjectView::OpenItem(item);
        return;
    }
    if (QFileInfo::exists(record->path) && !OpenContent(record->path, 0))
        OpenDocumentFile(record->path);
}
