#pragma once

#include "workspace/tree/ProjectView.h"

class QMenu;

// The tabs with one root per build package of the open project (Files,
// Package, Class), which also show the named folder of a tab a script adds
// and the folders scripts add to a tab. This class decides which roots
// exist and with what label; the subclass makes each root and its builder.
// A double-click opens a file; the context menu opens a file and, where the
// tab can, takes it out of its package. User-interface thread.
class CPackageRootsView : public CProjectView {
    Q_OBJECT

public:
    using CProjectView::CProjectView;

    bool Load(const QString& name, const QString& text, const QString& folder, int option) override;
    void AddFolderRoot(const QString& path) override;
    // The context menu of an item: Open and Exclude, for a file's item (the
    // scripts named after the tab may add more).
    void FillContextMenu(QMenu& menu, const QModelIndex& index) override;

protected:
    // One root to make.
    struct CRootRequest {
        QString label;
        QString folder;
        QString filter;
        CXPackage* package = nullptr; // a package's root
        bool expanded = true;
        bool named = false; // the named folder of Load
        int interval = 0; // Load's option
    };

    void AddPackageRoot(CXPackage& package) override;
    void OpenItem(const QModelIndex& index) override;
    virtual void AddSourceRoot(const CRootRequest& request) = 0;
    // The label of Load's named root.
    virtual QString NamedRootLabel(const QString& name, const QString&) const { return name; }
    // Takes the file out of the package that shows it; false when the tab cannot.
    virtual bool CanExclude() const { return false; }
    virtual void Exclude(const QString&) { }
};
