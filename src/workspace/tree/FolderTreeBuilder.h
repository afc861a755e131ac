#pragma once

#include "workspace/tree/FolderContent.h"
#include "workspace/tree/TreeBuilder.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <map>
#include <optional>

class CFolderWatch;
class CXPackage;
class QFileInfo;

// Fills a tree with one folder's files and subfolders: the root at once,
// each subfolder when its item is expanded (QueueFolder), everything listed
// again when the watched tree changes (or on Refresh), pruning what went.
// Folders sort before files unless files come first. Hidden entries (names
// that begin with '.') are left out; files pass the builder's file filter,
// or, for a package's root, the package's own tests. In the trees that show
// only folders with something to show (HidesFoldersWithoutContent), a folder
// is listed only when a file the tree shows lies somewhere below it, unless
// "Include empty folders in project views" is on. A link to a folder is
// always listed, and the folder it leads to is watched while "Watch shortcut
// folders for changes" is on. Builder thread.
class CFolderTreeBuilder : public CTreeBuilder {
public:
    // `package` outlives the builder: its root is removed (and the builder
    // joined) before the package goes.
    explicit CFolderTreeBuilder(ITreeTarget& tree, CXPackage* package = nullptr, bool filesFirst = false);

protected:
    void Run() override;
    // Every listed folder again under a new pass; what the pass did not see goes.
    virtual void ListAgain();
    // Lists one folder under its item, stamping what it sees with the pass;
    // with the whole tree asked for, the folders below it too (links to
    // folders excepted: they wait for their expansion, so no loop is walked).
    virtual void ListFolder(TreeItemHandle item, const QString& folder);
    // Every folder level at once instead of on first expansion.
    void ListWholeTree(bool whole) noexcept { m_wholeTree = whole; }
    bool ListsWholeTree() const noexcept { return m_wholeTree; }
    // Lists the folders on the way to a path below the root; the item of its
    // folder, or none.
    virtual TreeItemHandle ListFoldersTo(const QString& path);
    // A file the listing accepted: by default one item under the folder's.
    virtual void ListFile(TreeItemHandle item, const QFileInfo& file);
    virtual bool AcceptFile(const QString& path) const;
    virtual bool AcceptFolder(const QString& path) const;
    // A file item's label, and the sort groups of folders and files.
    virtual QString FileLabel(const QString& path) const;
    virtual int SortGroup(bool isFolder) const { return isFolder == m_filesFirst ? 1 : 0; }
    // The tree's name in the warning when its folder cannot be watched.
    virtual QString ViewKind() const;
    // Whether folders show only when a file the tree shows lies below them
    // (the Package and class-style tabs); the folder tabs list every folder.
    virtual bool HidesFoldersWithoutContent() const { return false; }
    // Whether the tree shows any of one folder's files (full paths): the
    // package is asked once for all of them.
    virtual bool ShowsAnyFile(const QStringList& files);
    // Whether a new folder (or, in the pass after the preference was turned
    // off, any folder) is listed only when it has content.
    bool TestsContent(bool listed) const { return !listed || m_recheckListedFolders; }
    // Whether a folder's path below the root goes through a link that a
    // listing met.
    bool IsBehindLink(const QString& folder) const;
    // Whether the watch reported a change at the path, or at a folder above
    // it below the root, before the current pass began (a change it could not
    // place reports nothing here).
    bool ChangeReportedAt(const QString& path) const;
    // Watches a folder about to be read; one behind a link only while the
    // preference asks for it.
    void WatchFolder(const QString& folder, bool behindLink);
    // Watches the folder a link leads to, once, while the preference asks for it.
    void StartFolderWatch(const QString& folder, const QString& linkPath);
    // Stamps the item of a path this builder made already, or inserts a new
    // one; answers the item.
    TreeItemHandle StampOrInsert(TreeItemHandle parent, std::shared_ptr<CTreeItemRecord> record);
    CXPackage* Package() const noexcept { return m_package; }

private:
    // Which of the folders a package includes (all, without a package); one trip to the package.
    std::vector<bool> AcceptedFolders(const QStringList& folders) const;
    CFolderContent& Content();
    // Before a pass: the places that changed are kept for the pass and their
    // answers go (all of them after a time-out, or when the change may have
    // been anywhere), and a preference turned off takes out the folders it
    // let in.
    void BeginContentPass(bool timedOut);
    void ListQueuedFolders();
    void ServeSelect(const QString& path);
    // The first child of the folder's item that stands for the path (a class of a source).
    TreeItemHandle ChildStandingFor(TreeItemHandle folder, const QString& path) const;

    CXPackage* m_package;
    bool m_filesFirst;
    bool m_wholeTree = false;
    std::map<QString, TreeItemHandle> m_listed; // folders listed so far -> their items
    QSet<QString> m_listedInPass; // folders listed since the current pass began
    std::optional<CFolderContent> m_content; // made at first use, when the settings are known
    bool m_includedEmptyFolders = false; // the preference as the last pass found it
    bool m_recheckListedFolders = false; // this pass also tests the folders listed already
    CFolderWatch* m_watch = nullptr; // while Run runs
    QSet<QString> m_links; // the paths below the root that listings met as links to folders
    QSet<QString> m_reportedChanges; // where the watch saw changes, during the pass they woke
    QHash<QString, QString> m_watchedFolders; // folders reached through links -> a link's path
};
