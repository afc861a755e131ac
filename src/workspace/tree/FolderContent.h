#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Tells whether a file that a view shows lies somewhere below a folder: the
// test by which the Package and class-style tabs leave out folders with
// nothing to show. A search reads folders depth first and stops at the first
// such file; every folder it read keeps its answer, so however many folders
// of a tree are asked about, and in whatever order (a lazy tree asks level by
// level as the user expands it), no folder is read twice until a change at
// or below it is reported (Forget). Links to folders are followed, a loop
// being cut where it closes; answers that went through a link are kept for
// one pass only (ForgetLinked), since changes behind a link are reported
// under the paths of its target. Builder thread.
class CFolderContent {
public:
    struct Tests {
        // Whether the view shows any of one folder's files (full paths; hidden files are left out before).
        std::function<bool(const QStringList& files)> showsAnyFile;
        // Which of one folder's subfolders are searched (full paths; links
        // to folders are not asked about: they are always searched).
        std::function<std::vector<bool>(const QStringList& folders)> searchesFolders;
        // False once the builder is told to stop: the search gives up.
        std::function<bool()> keepRunning;
        // Dot-named folders are searched too.
        bool hiddenFolders = false;
        // Runs with each folder just before it is read (`behindLink`: its
        // path goes through a link); may be empty.
        std::function<void(const QString& folder, bool behindLink)> beforeReading;
    };

    explicit CFolderContent(Tests tests);

    // `behindLink`: the folder's path goes through a link.
    bool HasContent(const QString& folder, bool behindLink = false);
    // A change at the path (a folder, or an entry of one): the answers of
    // the folders above it, its own and those of everything below it go.
    void Forget(const QString& path);
    // A new pass: the answers that went through a link go.
    void ForgetLinked();
    void ForgetAll() { m_known.clear(); }
    // The folders read so far.
    std::uint64_t FoldersRead() const noexcept { return m_foldersRead; }

private:
    struct Answer {
        bool yes = false;
        bool linked = false; // went through a link (or stands behind one)
        bool whole = true; // no loop was cut below: a "no" holds beyond this search
    };
    struct FolderId {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        friend auto operator<=>(const FolderId&, const FolderId&) = default;
    };
    // The folders of one search: those being read (a link back to one of
    // them closes a loop) and those answered "no" already.
    using Visits = std::map<FolderId, std::optional<Answer>>;

    Answer Search(const QString& folder, bool behindLink, Visits& visits);
    // Whether the view shows one of the files, asked a share at a time.
    bool ShowsAnyFile(const QStringList& files) const;
    // The answer of the subfolders (`links` tells which are links).
    Answer SearchSubfolders(
        const QStringList& folders, const std::vector<bool>& links, bool behindLink, Visits& visits);

    Tests m_tests;
    std::map<QString, Answer> m_known; // folder path -> its answer (complete ones only)
    std::uint64_t m_foldersRead = 0;
};
