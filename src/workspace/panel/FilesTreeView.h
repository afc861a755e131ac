#pragma once

#include "workspace/panel/ProjectView.h"

// The Files tab: one root per package of the open project listing every file
// of the package's source folder and its subfolders in one flat, sorted list
// (and the folder tabs of this kind that scripts add). A double-click opens
// the file. User-interface thread.
class CFilesTreeView : public CProjectView {
    Q_OBJECT

public:
    using CProjectView::CProjectView;

    bool Load(const QString& name, const QString& text, const QString& folder, int option) override;
    void AddFolderRoot(const QString& path) override;

protected:
    void AddPackageRoot(CXPackage& package) override;
    void ShowPlaceholder() override;
    void OpenItem(QTreeWidgetItem* item) override;

private:
    void AddFilesRoot(const QString& label, const QString& folder, CXPackage* package, bool expanded,
        const QString& filter);
};
