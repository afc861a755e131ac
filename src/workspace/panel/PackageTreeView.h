#pragma once

#include "workspace/panel/PackageRootsView.h"

// The Package tab: one root per build package of the open project, listing
// the folders and files the package shows (folders lazily, as they are
// expanded), the active package's root in bold; also the plain folder tabs
// of this kind that scripts add. A double-click opens a file; Delete takes a
// file out of an auto-including package, the menu's Exclude out of any.
// User-interface thread.
class CPackageTreeView : public CPackageRootsView {
    Q_OBJECT

public:
    using CPackageRootsView::CPackageRootsView;

protected:
    void AddSourceRoot(const CRootRequest& request) override;
    void ShowPlaceholder() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool CanExclude() const override { return true; }
    void Exclude(const QString& path) override;

private:
    CXPackage* PackageOfFile(const QString& path) const;
};
