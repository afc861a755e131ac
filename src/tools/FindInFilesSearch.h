#pragma once

#include "tools/FileTextMatcher.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

// Where Find in Files looks: a folder tree walked for files whose names match
// one of the masks, or a given list of files filtered by the masks.
struct CFindInFilesPlace {
    QString folder;
    QStringList masks; // wildcards compared without case; a file matching several is read once
    bool lookInSubfolders = true;
    bool ignoreHiddenFolders = false; // folders whose names start with '.'
    QStringList fileList; // when not empty, these files in this order instead of the walk
    bool listOnly = false; // the file list even when it is empty (a document set), never the walk
};

// The files of a place in the order their hits are listed: each folder's
// entries sorted by name, a subfolder's files where the subfolder sorts.
// Symbolic links to folders are followed (with subfolders on) and every
// folder is entered once, so a link to an ancestor ends; folders that cannot
// be read are left out, as are duplicates in a file list. Ends early when
// `stop` is set.
std::vector<QString> CollectSearchFiles(const CFindInFilesPlace& place, const std::atomic<bool>& stop);

// What one search did.
struct CFindInFilesSummary {
    qint64 hitCount = 0;
    qint64 filesSearched = 0;
    QString error; // the first file search that gave up, when one did
};

// Searches a list of files with several threads. Each file is read with one
// large read, or mapped when it is big, and searched whole; binary files
// (see CFileTextMatcher::IsBinary), files that are not regular and files
// that cannot be read are passed over silently. Hits reach `sink` on the
// calling thread in the order of the list whatever thread found them. A
// file whose search gave up ends the whole search. Stop: set `stop` from any
// thread; no file is started after it and a file being searched ends at its
// next check.
class CFindInFilesSearch {
public:
    using HitSink = std::function<void(const QString& path, const std::vector<CFileHit>& hits)>;

    CFindInFilesSearch(const CFileTextMatcher& matcher, std::atomic<bool>& stop);

    // The threads a search uses: the cores, at most eight.
    static int DefaultThreadCount();
    CFindInFilesSummary Run(
        const std::vector<QString>& files, const HitSink& sink, int threads = DefaultThreadCount());
    // The files of the place, in CollectSearchFiles's order, searched while
    // the walk goes on.
    CFindInFilesSummary Run(
        const CFindInFilesPlace& place, const HitSink& sink, int threads = DefaultThreadCount());
    // One file searched on the calling thread.
    CFileSearchResult SearchFile(const QString& path) const;

private:
    using FileSink = std::function<void(QString)>;
    CFindInFilesSummary Run(
        const std::function<void(const FileSink&)>& listFiles, const HitSink& sink, int threads);

    const CFileTextMatcher& m_matcher;
    std::atomic<bool>& m_stop; // also set here when a file's search gives up
};
