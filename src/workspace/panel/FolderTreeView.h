#pragma once

#include "workspace/panel/ProjectView.h"

// A tree of local folders: the Tools tab (scripts, snippets, links, with the
// hot key of each script), the Documents tab and the folder tabs scripts add.
// Each root is one folder listed lazily and followed on disk; only files of
// the tab's extensions (or of a document kind) show, files before folders.
// A double-click runs a script, or opens the file. User-interface thread.
class CFolderTreeView : public CProjectView {
    Q_OBJECT

public:
    // The extensions every folder tab shows before its own.
    static constexpr QStringView FolderExtensions = u".txt.script.js.info.data.htm.html.insert.url.bmp.gif";
    static constexpr QStringView ToolsExtensions = u".script.insert.url.bmp.gif.";

    using CProjectView::CProjectView;

    // A root labelled `name` over `folder`, showing the folder extensions and `text`'s.
    bool Load(const QString& name, const QString& text, const QString& folder, int interval) override;
    // The Tools tab's one root over the Tools folder.
    bool LoadTools();
    void AddFolderRoot(const QString& path) override;

    // A file's picture index and label (the extension of scripts, texts and pages left out).
    static int FileLabel(const QString& path, QString& label);

protected:
    void ShowPlaceholder() override;
    void OpenItem(QTreeWidgetItem* item) override;
    QIcon ItemIcon(const CTreeItemRecord& record) const override;

private:
    void AddFolder(const QString& label, const QString& folder, const QString& filter, int interval);
};
