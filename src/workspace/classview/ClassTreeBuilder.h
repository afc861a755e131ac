#pragma once

#include "workspace/classview/ClassOutlineBatch.h"
#include "workspace/classview/JavaParser.h"
#include "workspace/classview/RecordedOutline.h"
#include "workspace/tree/FolderTreeBuilder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

// What a parse script's container view reaches of the builder while the
// script runs: the node the file's items go under and the builder, cut off
// (null) when the script's call returns, so an object the script keeps does
// nothing afterwards. User-interface thread.
struct CClassOutlineLink {
    std::atomic<IClassOutlineBuilder*> builder { nullptr };
    TreeItemHandle parent = NoTreeItem;
    QString path;
};

// Fills one root of a class-style tab (Class, Library, Projects, the class
// tabs scripts add): folders (packages in package mode) built lazily as they
// are first expanded, and under them the outline of each source file: its
// classes, member groups and members, from the file type's
// "onParseContent.script" when there is one, else from the built-in Java or
// C# outline reader. A file not written since the previous full pass keeps
// its nodes without being read again; whatever a full pass did not report
// again is pruned. With "Parse class views incrementally" off every level is
// built at once; with "Flatten the package structure in the class view" on,
// a package root shows one node per folder that holds files, named by its
// dotted path below the class-path root. A folder's Java and C# sources are
// read on a few worker threads while the builder's thread puts each file's
// outline into the tree in the listing's order, so the tree is the same as
// one thread would make it. Builder thread, apart from construction.
class CClassTreeBuilder : public CFolderTreeBuilder, public IClassOutlineBuilder {
public:
    // Construction reads the settings (user-interface thread).
    CClassTreeBuilder(ITreeTarget& tree, CXPackage* package, bool packageMode);
    // Reads no further queued source; waits for those being read.
    ~CClassTreeBuilder() override;

    void Refresh() override;

    // ---- IClassOutlineBuilder ----
    TreeItemHandle AddMemberNode(int image, const QString& name, TreeItemHandle parent, int line) override;
    TreeItemHandle AddMemberGroupNode(
        TreeItemHandle parent, const QString& name, int image, bool wantsFolder) override;
    TreeItemHandle AddLeafNode(
        TreeItemHandle parent, int line, int image, const QString& label, const QString& suffix) override;
    TreeItemHandle AddClassNode(int image, TreeItemHandle parent, const QString& name) override;
    TreeItemHandle ViewRoot() const override { return RootItem(); }
    bool KeepsBuilding() const override { return KeepRunning(); }

protected:
    void ListAgain() override;
    // What a full pass lists before its prune; the folders by default.
    virtual void ListPass() { CFolderTreeBuilder::ListAgain(); }
    void ListFolder(TreeItemHandle item, const QString& folder) override;
    TreeItemHandle ListFoldersTo(const QString& path) override;
    void ListFile(TreeItemHandle item, const QFileInfo& file) override;
    QString ViewKind() const override;
    // A node for the file under the parent, filled with its outline unless
    // the file is unchanged since the previous full pass.
    void AddFileContent(TreeItemHandle node, const QFileInfo& file);
    // Whether the file's nodes of the previous full pass stand for it: it
    // was listed then, not written since, and the watch has not named it (a
    // file's time stamp can be older than the pass that read its earlier
    // text: a copy written before it is renamed over the file, a stamp put
    // back, the file system's clock a tick behind the builder's).
    bool KeepsEarlierOutline(const QString& path, const QFileInfo& file) const;
    TreeItemHandle FileNode(TreeItemHandle parent, const QString& path, const QString& label);
    // Without a package the file's type decides (ListFile), not the filter.
    bool AcceptFile(const QString& path) const override
    {
        return !Package() || CFolderTreeBuilder::AcceptFile(path);
    }
    int SortGroup(bool isFolder) const override;
    bool HidesFoldersWithoutContent() const override { return true; }
    bool ShowsAnyFile(const QStringList& files) override;

private:
    struct ParseScript {
        QString path;
        qint64 modified = 0;
    };
    bool IsShownFileType(const QString& type);
    bool ShowsFile(const QString& name);
    // The flattened build: the root's packages and their files.
    void ListPackages(const QString& root);
    void CollectPackageFolders(const QString& folder, QStringList& folders);
    bool FolderHasFiles(const QString& folder);
    void Parse(const QString& path, const QString& type, TreeItemHandle node);
    std::optional<ParseScript>& ParseScriptFor(const QString& type);
    void RunParseScript(ParseScript& script, const QString& path, TreeItemHandle node);
    // The built-in readers' outline of the file, gathered in a batch.
    void ParseInBatches(const QString& path, const QString& type, TreeItemHandle node);
    // The built-in reader's outline of a Java or C# source (`lower`: its
    // type in lower case) reported to the builder; other types report
    // nothing. Any thread.
    void ReadOutline(
        const QString& path, const QString& lower, IClassOutlineBuilder& builder, TreeItemHandle node) const;
    // Starts reading on the worker threads the Java and C# sources the
    // folder's listing will outline; answers their paths.
    QStringList PrefetchOutlines(const QString& folder);
    // Starts reading the folder's sources; adds their paths.
    void PrefetchFolder(const QString& folder, QStringList& paths);
    // Forgets the outlines read ahead that the listing did not take.
    void DropPrefetched(const QStringList& paths);
    // The node for the record: staged in the file's batch while a built-in
    // reader runs, else found or inserted at once.
    TreeItemHandle Place(TreeItemHandle parent, std::shared_ptr<CClassItemRecord> record);
    // Puts the batch's waiting nodes into the tree and lists them under their files.
    void FlushBatch();
    // Flushes the batch and lets it go.
    void EndBatch();
    // Finds the child with the record's text (its picture and line then
    // updated) or inserts the record; the node is listed under the current file.
    TreeItemHandle FindOrInsert(TreeItemHandle parent, std::shared_ptr<CClassItemRecord> record);
    int GroupOf(int image) const;

    bool m_packageMode;
    bool m_flatten;
    bool m_showFileItem;
    std::array<int, ClassImageCount> m_sortGroups {};
    QString m_templateExtensions;
    QString m_toolsFolder;
    CJavaOutlineOptions m_javaOutline;
    std::atomic<bool> m_reparseAll { false };
    qint64 m_lastPassTime; // start of the previous full pass, ms since the epoch
    QString m_currentFile;
    // Nodes of the built-in readers waiting for the tree, and the files
    // that asked for them (the batch's owners, the current one last).
    std::optional<CClassOutlineBatch> m_batch;
    std::vector<QString> m_batchFiles;
    std::uint32_t m_batchOwner = 0;
    QElapsedTimer m_batchClock; // since the batch began
    int m_openListings = 0; // folder listings under way
    // Nodes that wait before they go into the tree, in a batch or in a large file.
    static constexpr std::size_t BatchSize = 2000;
    QHash<QString, std::vector<std::shared_ptr<CTreeItemRecord>>> m_fileItems; // a file's nodes
    QSet<QString> m_seenFiles; // files met in the current full pass
    QSet<QString> m_shownTypes;
    QHash<QString, std::optional<ParseScript>> m_parseScripts; // by lower-cased type; none: no script
    // Outlines being read ahead, by path, until the listing takes them.
    QHash<QString, std::shared_future<std::shared_ptr<const CRecordedOutline>>> m_prefetched;
    // Last, so that it is gone, its readers finished, before what they read.
    QThreadPool m_parsePool;
};
