/*
 * Checks and labels the roots of a package-based tab, then hands each to the subclass through
 * AddSourceRoot. Roots come from packages, from a named folder or from folders added later, and a
 * path that is not an existing folder gets none. Opening and excluding work on the file records
 * below those roots.
 */
#include "workspace/panel/PackageRootsView.h"

#include "base/FileNames.h"
#include "base/HelperPreferences.h"
#include "workspace/project/Package.h"

#include <QFileInfo>
#include <QMenu>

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
    // MarkLoaded runs first, so it is called even when the folder turns out to be missing.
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

void CPackageRootsView::OpenItem(const QModelIndex& index)
{
    const auto record = CurrentRecord();
    // CurrentRecord describes the current item only, so any other index, like a folder, is left to
    // the base class.
    if (!index.isValid() || index != currentIndex() || !record || record->isFolder) {
        CProjectView::OpenItem(index);
        return;
    }
    // OpenContent has the first try; the document opens only when that returns false. A file gone
    // from disk opens nothing.
    if (QFileInfo::exists(record->path) && !OpenContent(record->path, 0))
        OpenDocumentFile(record->path);
}

void CPackageRootsView::FillContextMenu(QMenu& menu, const QModelIndex& index)
{
    const auto record = RecordOf(index);
    const bool file = record && !record->isFolder;
    // The builder may remove the item while the menu is open: the path stays.
    const QString path = file ? record->path : QString();
    QAction* open = menu.addAction(u"Open"_s, this, [path] { OpenDocumentFile(path); });
    open->setObjectName(u"40139"_s);
    open->setEnabled(file);
    QAction* exclude = menu.addAction(u"Exclude"_s, this, [this, path] { Exclude(path); });
    exclude->setObjectName(u"40141"_s);
    // Disabled for folders, whose path was left empty above, and in tabs that keep the default
    // CanExclude.
    exclude->setEnabled(file && CanExclude());
}
