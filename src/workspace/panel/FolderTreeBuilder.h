#pragma once

#include "workspace/panel/TreeBuilder.h"

#include <QStringList>
#include <map>

// Fills a tree with one folder's files and subfolders: the root at once,
// each subfolder when its item is expanded (QueueFolder), everything listed
// again when the watched tree changes (or on Refresh), pruning what went.
// Folders sort before files. Hidden entries (names that begin with '.') are
// left out; files pass the builder's file filter. Builder thread.
class CFolderTreeBuilder : public CTreeBuilder {
public:
    using CTreeBuilder::CTreeBuilder;

protected:
    void Run() override;
    // Lists one folder under its item, stamping what it sees with the pass.
    virtual void ListFolder(TreeItemHandle item, const QString& folder);
    virtual bool AcceptFile(const QString& path) const { return AcceptFileByFilter(path, FileFilter()); }
    virtual bool AcceptFolder(const QString&) const { return true; }
    // A file item's label, and the sort groups of folders and files.
    virtual QString FileLabel(const QString& path) const;
    virtual int SortGroup(bool isFolder) const { return isFolder ? 0 : 1; }

private:
    void ListAgain();
    void ListQueuedFolders();
    void ServeSelect(const QString& path);

    std::map<QString, TreeItemHandle> m_listed; // folders listed so far -> their items
};
