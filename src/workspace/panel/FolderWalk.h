#pragma once

#include "workspace/tree/TreeTarget.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CBuilderSignals;

// Lists every file below a folder, reading several folders at once on its
// own threads while its owner takes the files found so far (Next) and works
// on them. A whole tree is then read in about the time its largest share
// takes one thread, and the owner's work overlaps the reading. Hidden
// (dot-named) files are left out, hidden folders unless asked for; a link
// to a file is listed, a link to a folder is not followed (so no loop is
// ever read twice). The threads end at the end of the tree, at the stop of
// the builder whose signals it was given, or when the walk is destroyed,
// which joins them. Created, asked and destroyed on one thread.
class CFolderWalk {
public:
    struct Options {
        bool subfolders = true;
        bool hiddenFolders = false;
        int threads = 1;
    };
    // Runs on a walking thread with each folder just before it is read.
    using FolderHook = std::function<void(const QString& folder)>;
    // Runs on a walking thread with the files found before they are handed
    // over, and may drop some: a test that reads names alone shares the
    // walk's threads so.
    using FilesHook = std::function<void(QStringList& files)>;
    // Files handed over at once, or what a prepare hook made of them.
    struct Found {
        QStringList files;
        std::vector<std::shared_ptr<CTreeItemRecord>> records;
        bool IsEmpty() const noexcept { return files.isEmpty() && records.empty(); }
    };
    // Runs on a walking thread after the sift with the files found, and may
    // turn them into records (taking them out of `files`): the owner's
    // per-file work then runs on all the walking threads at once instead of
    // on the owner's thread alone.
    using PrepareHook = std::function<void(Found& found)>;

    CFolderWalk(const QString& root, Options options, FolderHook beforeReading, FilesHook sift,
        const CBuilderSignals& builderSignals, PrepareHook prepare = nullptr);
    ~CFolderWalk();
    CFolderWalk(const CFolderWalk&) = delete;
    CFolderWalk& operator=(const CFolderWalk&) = delete;

    // Waits for files and returns those found since the last call (full
    // paths, in no particular order, or what the prepare hook made of
    // them); none once the tree is read or the builder stopped.
    std::optional<Found> Next();
    // The files found since the last call, without waiting (none: none yet, or the end).
    Found TakeFoundSoFar();

    // The walking threads worth starting on this machine.
    static int DefaultThreads();

private:
    void WalkerMain();
    // Reads one folder: its files go to the found list, its folders to the pending ones.
    void Read(QByteArray folder);
    void HandOver(QStringList& files);
    // Everything found and not yet taken; under the lock.
    Found TakeFound();
    bool KeepWalking() const;

    Options m_options;
    FolderHook m_beforeReading;
    FilesHook m_sift;
    PrepareHook m_prepare;
    const CBuilderSignals& m_signals;
    std::atomic<bool> m_cancelled { false };

    std::mutex m_mutex;
    std::condition_variable m_folderPending; // a folder to read, or the end
    std::condition_variable m_filesFound; // files found, or the end
    std::vector<QByteArray> m_folders; // guarded: to be read
    int m_reading = 0; // guarded: folders being read now; none and none pending is the end
    int m_walkers = 0; // guarded: threads not yet ended
    std::deque<Found> m_found; // guarded: not yet taken by Next
    std::vector<std::thread> m_threads;
};
