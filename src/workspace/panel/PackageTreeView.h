#pragma once

#include "workspace/panel/ProjectView.h"

// The Package tab: one root per build package of the open project, listing
// the folders and files the package shows (folders lazily, as they are
// expanded), the active package's root in bold; also the plain folder tabs
// of this kind that scripts add. A double-click opens a file; Delete takes a
// file out of an auto-including package. User-interface thread.
class CPackageTreeView : public CProjectView {
    Q_OBJECT

public:
    using CProjectView::CProjectView;

    bool Load(const QString& name, const QString& text, const QString& folder, int option) override;
    void AddFolderRoot(const QString& path) override;

protected:
    void AddPackageRoot(CXPackage& package) override;
    void ShowPlaceholder() override;
    void OpenItem(QTreeWidgetItem* item) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddPackageFolder(const QString& label, const QString& folder, CXPackage* package, bool expanded,
        const QString& filter);
    CXPackage* PackageOfCurrentItem() const;
};
