#pragma once

#include "workspace/tree/ProjectView.h"

class QMenu;

// A tree of local folders: the Tools tab (scripts, snippets, links, with the
// hot key of each script), the Documents tab and the folder tabs scripts add.
// Each root is one folder listed lazily and followed on disk; only files of
// the tab's extensions (or of a document kind) show, files before folders.
// A double-click runs a script, shows a page, inserts a snippet or opens the
// file; the context menu opens, inserts, runs (also on a thread of its own)
// and gives scripts hot keys; selecting a file tells the selection script.
// User-interface thread.
class CFolderTreeView : public CProjectView {
    Q_OBJECT

public:
    // The extensions every folder tab shows before its own.
    static constexpr QStringView FolderExtensions = u".txt.script.js.info.data.htm.html.insert.url.bmp.gif";
    static constexpr QStringView ToolsExtensions = u".script.insert.url.bmp.gif.";

    explicit CFolderTreeView(QString tabName, QWidget* parent = nullptr);

    // A root labelled `name` over `folder`, showing the folder extensions and `text`'s.
    bool Load(const QString& name, const QString& text, const QString& folder, int interval) override;
    // The Tools tab's one root over the Tools folder.
    bool LoadTools();
    void AddFolderRoot(const QString& path) override;

    // A file's picture index and label (the extension of scripts, texts and pages left out).
    static int FileLabel(const QString& path, QString& label);
    // The label a file shows: FileLabel's, with " - " and its hot key when
    // it is a script that has one.
    static QString DisplayLabel(const QString& path);
    // The context menu of an item: Open, Insert, Run, Run Batch and Hotkey...,
    // each enabled for the files it serves.
    void FillContextMenu(QMenu& menu, const QModelIndex& index) override;

protected:
    void ShowPlaceholder() override;
    void OpenItem(const QModelIndex& index) override;
    QIcon ItemIcon(const CTreeItemRecord& record) const override;

private:
    void OnCurrentChanged(const QModelIndex& index);
    void AddFolder(const QString& label, const QString& folder, const QString& filter, int interval);
};
