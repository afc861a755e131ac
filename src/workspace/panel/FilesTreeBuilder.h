#pragma once

#include "workspace/panel/FolderWalk.h"
#include "workspace/panel/LabelKey.h"
#include "workspace/panel/LabelRuns.h"
#include "workspace/panel/ListedFiles.h"
#include "workspace/tree/BulkAllocator.h"
#include "workspace/tree/TreeBuilder.h"

#include <QStringList>
#include <functional>
#include <vector>

class CFolderWatch;

// Fills one root of a Files tab with every file below its folder in one flat
// list sorted by label (files of subfolders are siblings of the folder's own
// files), and lists it again whenever the folder tree changes. The folders
// are read on threads of their own while the builder takes the files found
// so far: a first small batch at once, so the root shows files within
// moments, then big batches, each merged into the sorted list in one tree
// call. Which files show is decided by `accept`. Builder thread.
class CFilesTreeBuilder final : public CTreeBuilder {
public:
    // Keeps the files `accept` answers true for (a mask parallel to the list).
    using FileTest = std::function<std::vector<bool>(const QStringList&)>;
    // Where `accept` runs: a package's test only on the user-interface
    // thread, a test of names alone on the builder's own.
    enum class TestThread { UserInterface, Builder };

    CFilesTreeBuilder(
        ITreeTarget& tree, FileTest accept, TestThread testThread, bool walkSubfolders, bool trailingPath);
    ~CFilesTreeBuilder() override;

    // "Main.java - /p/src/": the name, and with `trailingPath` its folder.
    static QString FileItemLabel(const QString& path, bool trailingPath);
    // The order of the labels: QString::compare without regard to case.
    static bool LabelBefore(QStringView a, QStringView b);
    // The same order, the records' keys read first (keys of the whole
    // labels, or as this tab makes them).
    static bool KeyedBefore(const CKeyedRecord& a, const CKeyedRecord& b);

protected:
    void Run() override;

private:
    void ListAll(CFolderWatch& watch);
    // Adds to `fresh` the records of the files found that are shown and not
    // listed yet (stamping the pass of those that are), made on the walk's
    // threads or else here. The files keep their records by path alone:
    // the builder keeps no handles of the items a merge makes.
    void TakeFound(CFolderWalk::Found& found, CLabelRuns& fresh);
    // A new record of a file, its label made as this tab makes them. Any thread.
    static std::shared_ptr<CTreeItemRecord> FileRecord(const QString& path, bool trailingPath);
    struct PendingMerge;
    // Places the sorted batch among the listed records and hands it to the
    // tree to list in its places without waiting for it, once the merge
    // before has answered.
    void StartMerge(BulkVector<CKeyedRecord> batch, PendingMerge& merging);
    // Waits for the merge on its way, if any.
    void FinishMerge(PendingMerge& merging);
    // The key of a record's label as this tab makes its labels.
    CLabelKey KeyOf(const CTreeItemRecord& record) const;
    // Lists the sorted batch among the listed records and says where each
    // of its records goes among those listed before (how many go before
    // it); its records are appended to `records` in order.
    std::vector<int> PlaceAmongListed(
        BulkVector<CKeyedRecord> batch, std::vector<std::shared_ptr<CTreeItemRecord>>& records);

    FileTest m_accept;
    TestThread m_testThread;
    bool m_walkSubfolders;
    bool m_trailingPath;
    CListedFiles::MakeRecord m_makeRecord;
    // Every file listed or taken for listing, by path (the walk's threads and this one).
    CListedFiles m_files;
    // The root's children as the tree lists them, in order (builder thread).
    BulkVector<CKeyedRecord> m_listed;
};
