#include "workspace/tree/FolderContent.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

CFolderContent::CFolderContent(Tests tests)
    : m_tests(std::move(tests))
{
}

bool CFolderContent::HasContent(const QString& folder, bool behindLink)
{
    Visits visits;
    return Search(folder, behindLink, visits).yes;
}

// Entries are sorted out by readdir's types; a link or an unknown type costs
// one stat, made relative to the open folder. Whatever is no folder counts
// as a file, as the listings take it (a dangling link included). The folder
// is closed before the search goes below it, so a deep tree holds no
// descriptors open.
CFolderContent::Answer CFolderContent::Search(const QString& folder, bool behindLink, Visits& visits)
{
    if (const auto known = m_known.find(folder); known != m_known.end())
        return known->second;
    if (m_tests.beforeReading)
        m_tests.beforeReading(folder, behindLink);
    DIR* listing = opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return { false, behindLink, false }; // gone or unreadable: nothing to keep
    struct stat self { };
    FolderId id;
    if (fstat(dirfd(listing), &self) == 0)
        id = { std::uint64_t(self.st_dev), std::uint64_t(self.st_ino) };
    const auto [visit, fresh] = visits.try_emplace(id);
    if (!fresh) {
        closedir(listing);
        // Being read further up: a loop, cut here. Read already: a "no".
        if (!visit->second)
            return { false, behindLink, false };
        return { false, behindLink || visit->second->linked, visit->second->whole };
    }
    ++m_foldersRead;
    QStringList files;
    QStringList folders;
    std::vector<bool> links;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const bool hidden = name[0] == '.';
        const bool link = entry->d_type == DT_LNK;
        bool isFolder = entry->d_type == DT_DIR;
        if (link || entry->d_type == DT_UNKNOWN) {
            struct stat target { };
            isFolder = fstatat(dirfd(listing), name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
        if (!isFolder) {
            if (!hidden)
                files.append(prefix + QFile::decodeName(name));
        } else if (!hidden || m_tests.hiddenFolders) {
            folders.append(prefix + QFile::decodeName(name));
            links.push_back(link);
        }
    }
    closedir(listing);

    Answer answer { false, behindLink, true };
    if (!files.isEmpty() && ShowsAnyFile(files)) {
        answer.yes = true;
    } else {
        files = QStringList();
        const Answer below = SearchSubfolders(folders, links, behindLink, visits);
        answer = { below.yes, behindLink || below.linked, below.whole };
    }
    if (!m_tests.keepRunning())
        answer.whole = answer.yes; // a search cut short says nothing of what it did not read
    visit->second = answer;
    if (answer.yes || answer.whole)
        m_known[folder] = answer;
    return answer;
}

bool CFolderContent::ShowsAnyFile(const QStringList& files) const
{
    // A folder of many files is asked about a share at a time, so the first
    // shown file ends the asking early and a stop is seen between shares.
    constexpr qsizetype Share = 4096;
    for (qsizetype at = 0; at < files.size() && m_tests.keepRunning(); at += Share) {
        if (m_tests.showsAnyFile(files.mid(at, Share)))
            return true;
    }
    return false;
}

CFolderContent::Answer CFolderContent::SearchSubfolders(
    const QStringList& folders, const std::vector<bool>& links, bool behindLink, Visits& visits)
{
    Answer answer { false, false, true };
    QStringList plain;
    for (qsizetype i = 0; i < folders.size(); ++i)
        if (!links[std::size_t(i)])
            plain.append(folders[i]);
    const std::vector<bool> searched = plain.isEmpty() ? std::vector<bool>() : m_tests.searchesFolders(plain);
    std::size_t nextPlain = 0;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const bool link = links[std::size_t(i)];
        if (!link) {
            const std::size_t at = nextPlain++;
            if (at >= searched.size() || !searched[at])
                continue;
        }
        if (!m_tests.keepRunning()) {
            answer.whole = false;
            break;
        }
        const Answer below = Search(folders[i], behindLink || link, visits);
        answer.linked = answer.linked || below.linked;
        answer.whole = answer.whole && below.whole;
        if (below.yes) {
            answer.yes = true;
            break;
        }
    }
    return answer;
}

void CFolderContent::Forget(const QString& path)
{
    // The paths below share the prefix and so lie side by side in the map.
    const QString below = path + u'/';
    for (auto it = m_known.lower_bound(below); it != m_known.end() && it->first.startsWith(below);)
        it = m_known.erase(it);
    for (QString at = path; !at.isEmpty();) {
        m_known.erase(at);
        const qsizetype slash = at.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        at.truncate(slash);
    }
}

void CFolderContent::ForgetLinked()
{
    std::erase_if(m_known, [](const auto& entry) { return entry.second.linked; });
}
