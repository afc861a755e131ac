#pragma once

#include "workspace/panel/PackageTreeView.h"

// The class-style tabs: Class (one root per package of the open project),
// Library and Projects (a named folder each) and the class tabs scripts add.
// Until a language's parser or "onParseContent.script" describes a file's
// classes, a file shows as one node under its folder. User-interface thread.
class CClassTreeView : public CPackageTreeView {
    Q_OBJECT

public:
    using CPackageTreeView::CPackageTreeView;

    // The text shown while the tree is empty; the default names the class view.
    void SetEmptyText(const QString& text) { m_emptyText = text; }

protected:
    void ShowPlaceholder() override;

private:
    QString m_emptyText;
};
