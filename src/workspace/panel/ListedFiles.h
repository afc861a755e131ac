#pragma once

#include "workspace/tree/PathHash.h"
#include "workspace/tree/TreeTarget.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The records of the files a Files tab lists, by path, so that a pass of the
// tab makes a record only of a file not listed yet and knows which listed
// files it did not see. The walk's threads look the files up as they find
// them, side by side: each folder has a table of its files by name and a
// lock of its own, and a walking thread reads one folder at a time, so the
// threads seldom meet and each looks up short names in a small table it
// filled itself. One map on the builder's thread took a third of its time,
// and one locked map of every path on the walk's threads most of the time
// they gained. Any thread.
class CListedFiles {
public:
    using MakeRecord = std::function<std::shared_ptr<CTreeItemRecord>(const QString& path)>;

    // Stamps the records of listed files with `pass`; files not listed yet
    // get the records `make` gives, stamped, which are returned. The files
    // of one folder best come together (its table is looked up once).
    std::vector<std::shared_ptr<CTreeItemRecord>> Take(
        const QStringList& files, std::uint64_t pass, const MakeRecord& make);
    // Forgets the files no pass since `pass` stamped, and their folders
    // when none is left. Never while a Take runs, which holds a folder.
    void ForgetBefore(std::uint64_t pass);
    std::size_t Size() const;

private:
    // A folder's files by name. A name is a view into its record's path,
    // which never changes while the record is listed.
    struct Folder {
        mutable std::mutex mutex;
        std::unordered_map<QStringView, std::shared_ptr<CTreeItemRecord>, CPathHash> files; // guarded
    };
    Folder& FolderOf(QStringView folder);

    mutable std::mutex m_mutex;
    std::unordered_map<QString, std::unique_ptr<Folder>, CPathHash> m_folders; // guarded
};
