#include "workspace/panel/FilesTreeView.h"

#include "base/FileNames.h"
#include "base/HelperPreferences.h"
#include "workspace/panel/FilesTreeBuilder.h"
#include "workspace/project/Package.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool ExpandPackages()
{
    return GetNamedPreference(u"Expand package contents on open"_s, true);
}

} // namespace

void CFilesTreeView::AddPackageRoot(CXPackage& package)
{
    if (!QFileInfo(package.GetSourcePath()).isDir() || HasPackage(package))
        return;
    AddFilesRoot(package.GetDisplayName(), package.GetSourcePath(), &package, ExpandPackages(),
        package.GetSourcePattern());
}

bool CFilesTreeView::Load(const QString& name, const QString& text, const QString& folder, int)
{
    if (!MarkLoaded(name, text) || !QFileInfo(folder).isDir())
        return false;
    AddFilesRoot(QFileInfo(folder).absoluteFilePath(), folder, nullptr, true, text);
    return true;
}

void CFilesTreeView::AddFolderRoot(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return;
    QString label;
    if (!GetFileBaseName(path, label) || label.isEmpty())
        label = u"Untitled"_s;
    AddFilesRoot(label, path, nullptr, ExpandPackages(), TabText());
}

// A package's own test decides for its roots; the filter for plain folders.
void CFilesTreeView::AddFilesRoot(
    const QString& label, const QString& folder, CXPackage* package, bool expanded, const QString& filter)
{
    CFilesTreeBuilder::FileTest accept = [package, filter](const QStringList& files) {
        std::vector<bool> shown;
        shown.reserve(std::size_t(files.size()));
        for (const QString& file : files)
            shown.push_back(
                package ? package->IsShownFile(file) : CTreeBuilder::AcceptFileByFilter(file, filter));
        return shown;
    };
    const bool walkSubfolders = !package || package->GetIncludeSubdirectories();
    auto builder = std::make_unique<CFilesTreeBuilder>(*this, std::move(accept), walkSubfolders,
        GetNamedPreference(u"Show trailing path in file view"_s, true));
    AddRoot(std::move(builder), FolderRecord(label, folder), package, expanded, filter);
}

void CFilesTreeView::ShowPlaceholder()
{
    SetPlaceholder(u"File view - no packages loaded"_s);
}

void CFilesTreeView::OpenItem(QTreeWidgetItem* item)
{
    const auto record = CurrentRecord();
    if (!item || item != currentItem() || !record || record->isFolder) {
        CProjectView::OpenItem(item);
        return;
    }
    if (QFileInfo::exists(record->path) && !OpenContent(record->path, 0))
        OpenDocumentFile(record->path);
}
