#pragma once

#include "workspace/panel/TreeBuilder.h"

#include <QStringList>
#include <functional>

class CFolderWatch;

// Fills one root of a Files tab with every file below its folder in one flat
// list sorted by label (files of subfolders are siblings of the folder's own
// files), and lists it again whenever the folder tree changes. The walk runs
// on the builder's thread and hands its files over while it goes: a first
// small batch at once, so the root shows files within moments, then big
// batches, each merged into the sorted list in one tree call. Which files
// show is decided by `accept`, run on the user-interface thread (a
// package's own test may only run there). Builder thread.
class CFilesTreeBuilder final : public CTreeBuilder {
public:
    // Keeps the files `accept` answers true for (a mask parallel to the list).
    using FileTest = std::function<std::vector<bool>(const QStringList&)>;

    CFilesTreeBuilder(ITreeTarget& tree, FileTest accept, bool walkSubfolders, bool trailingPath);

    // "Main.java - /p/src/": the name, and with `trailingPath` its folder.
    static QString FileItemLabel(const QString& path, bool trailingPath);
    // The order of the labels: QString::compare without regard to case.
    static bool LabelBefore(const QString& a, const QString& b);

protected:
    void Run() override;

private:
    void ListAll(CFolderWatch& watch);
    // Hands every file below the folder to `found`, in no particular order,
    // and has `watch` watch each folder before it is read.
    void Walk(const QString& folder, CFolderWatch& watch, const std::function<void(QString)>& found) const;
    // Lists the files that pass `accept` and are not listed yet.
    void AddFiles(const QStringList& files);
    void InsertBatch(const std::vector<std::shared_ptr<CTreeItemRecord>>& records);

    FileTest m_accept;
    bool m_walkSubfolders;
    bool m_trailingPath;
};
