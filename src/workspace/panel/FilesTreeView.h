#pragma once

#include "workspace/panel/PackageRootsView.h"

// The Files tab: one root per package of the open project listing every file
// of the package's source folder and its subfolders in one flat, sorted list
// (and the folder tabs of this kind that scripts add). A double-click opens
// the file. User-interface thread.
class CFilesTreeView : public CPackageRootsView {
    Q_OBJECT

public:
    using CPackageRootsView::CPackageRootsView;

protected:
    void AddSourceRoot(const CRootRequest& request) override;
    QString NamedRootLabel(const QString& name, const QString& folder) const override;
    void ShowPlaceholder() override;
};
