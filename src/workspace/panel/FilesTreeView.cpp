#include "workspace/panel/FilesTreeView.h"

#include "base/HelperPreferences.h"
#include "workspace/panel/FilesTreeBuilder.h"
#include "workspace/project/Package.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

// A script's tab names its root by the folder's full path.
QString CFilesTreeView::NamedRootLabel(const QString&, const QString& folder) const
{
    return QFileInfo(folder).absoluteFilePath();
}

// A package's own test decides for its roots, on the user-interface thread;
// the filter, which reads names alone, for plain folders on the builder's.
void CFilesTreeView::AddSourceRoot(const CRootRequest& request)
{
    CXPackage* package = request.package;
    CFilesTreeBuilder::FileTest accept = [package, filter = request.filter](const QStringList& files) {
        std::vector<bool> shown;
        shown.reserve(std::size_t(files.size()));
        for (const QString& file : files)
            shown.push_back(
                package ? package->IsShownFile(file) : CTreeBuilder::AcceptFileByFilter(file, filter));
        return shown;
    };
    const bool walkSubfolders = !package || package->GetIncludeSubdirectories();
    const auto testThread
        = package ? CFilesTreeBuilder::TestThread::UserInterface : CFilesTreeBuilder::TestThread::Builder;
    auto builder = std::make_unique<CFilesTreeBuilder>(*this, std::move(accept), testThread, walkSubfolders,
        GetNamedPreference(u"Show trailing path in file view"_s, true));
    AddRoot(std::move(builder), FolderRecord(request.label, request.folder), package, request.expanded,
        request.filter);
}

void CFilesTreeView::ShowPlaceholder()
{
    SetPlaceholder(u"File view - no packages loaded"_s);
}
