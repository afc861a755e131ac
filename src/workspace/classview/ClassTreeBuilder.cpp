#include "workspace/classview/ClassTreeBuilder.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "documents/DocumentKindRequests.h"
#include "documents/EditorMultiDocTemplate.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"
#include "workspace/classview/CSharpClassTreeListener.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceLinks.h"
#include "workspace/tree/ProjectView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The file's extension without its dot, as written; empty without one. The
// name is a listed file's, so no folder of that name is looked for.
QString FileType(const QString& name)
{
    const qsizetype dot = FindNameExtension(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Java and C# sources, which the built-in readers outline; the types in
// lower case.
bool IsSourceType(const QString& lower)
{
    return lower == u"java"_s || lower == u"cs"_s;
}

// The file's bytes, none when it cannot be read. They share the thread's
// buffer, which keeps its room from file to file: a fresh buffer for each
// file had the allocator give its pages back and the next read fault them
// in again. The buffer is free again once the answer is gone.
std::optional<QByteArray> ReadSource(const QString& path)
{
    thread_local QByteArray buffer;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size <= 0)
        return file.readAll();
    buffer.resize(size);
    buffer.resize(std::max<qint64>(file.read(buffer.data(), size), 0));
    return buffer;
}

} // namespace

CClassTreeBuilder::CClassTreeBuilder(ITreeTarget& tree, CXPackage* package, bool packageMode)
    : CFolderTreeBuilder(tree, package)
    , m_packageMode(packageMode)
    , m_flatten(
          packageMode && GetNamedPreference(u"Flatten the package structure in the class view"_s, false))
    , m_showFileItem(GetNamedPreference(u"Show file item in class view"_s, false))
    , m_templateExtensions(CProjectView::TemplateExtensions())
    , m_toolsFolder(GetToolsFolder())
    , m_javaOutline(CJavaOutlineOptions::FromSettings())
    , m_lastPassTime(Now())
{
    ListWholeTree(!GetNamedPreference(u"Parse class views incrementally"_s, true));
    for (int image = 0; image < ClassImageCount; ++image)
        m_sortGroups[std::size_t(image)] = ClassSortGroup(image);
    // A few readers beside the builder's own thread, which puts their
    // outlines into the tree; more would only wait for it.
    constexpr int MostReaders = 3;
    m_parsePool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, MostReaders));
}

CClassTreeBuilder::~CClassTreeBuilder()
{
    m_parsePool.clear();
}

int CClassTreeBuilder::GroupOf(int image) const
{
    return image >= 0 && image < ClassImageCount ? m_sortGroups[std::size_t(image)] : 2;
}

int CClassTreeBuilder::SortGroup(bool isFolder) const
{
    return GroupOf(
        int(isFolder ? (m_packageMode ? ClassImage::Package : ClassImage::Folder) : ClassImage::File));
}

// Every file is read again in the next pass.
void CClassTreeBuilder::Refresh()
{
    m_reparseAll = true;
    CFolderTreeBuilder::Refresh();
}

void CClassTreeBuilder::ListAgain()
{
    const qint64 start = Now();
    if (m_reparseAll.exchange(false))
        m_fileItems.clear();
    m_seenFiles.clear();
    ListPass();
    if (!KeepRunning())
        return;
    // The lists of files that went (or whose folder went) go with them.
    for (auto it = m_fileItems.begin(); it != m_fileItems.end();)
        it = m_seenFiles.contains(it.key()) ? std::next(it) : m_fileItems.erase(it);
    m_lastPassTime = start;
}

// Types without an extension, of an editor kind, of an open-content script,
// projects and templates show; the answer is kept for the types that show.
bool CClassTreeBuilder::IsShownFileType(const QString& type)
{
    if (type.isEmpty() || m_shownTypes.contains(type))
        return true;
    const QString lower = type.toLower();
    if (m_templateExtensions.contains(u'.' + lower + u'.') || lower == u"pxv"_s
        || lower.contains(u"-template"_s)
        || QFileInfo::exists(m_toolsFolder + u"/EventHandlers/"_s + type + u" File/onOpenContent.script"_s)) {
        m_shownTypes.insert(type);
        return true;
    }
    return false;
}

QString CClassTreeBuilder::ViewKind() const
{
    return u"class view"_s;
}

bool CClassTreeBuilder::ShowsFile(const QString& name)
{
    const QString type = FileType(name);
    const QString lower = type.toLower();
    return IsSourceType(lower) || lower == u"htm"_s || lower == u"html"_s || IsShownFileType(type);
}

// Java and C# sources show their declarations straight under their folder
// unless file items are asked for; other files get a node of their own.
void CClassTreeBuilder::ListFile(TreeItemHandle item, const QFileInfo& file)
{
    if (!ShowsFile(file.fileName()))
        return;
    const QString path = file.path() + u'/' + file.fileName();
    const QString lower = FileType(file.fileName()).toLower();
    const TreeItemHandle node
        = IsSourceType(lower) && !m_showFileItem ? item : FileNode(item, path, file.fileName());
    if (node != NoTreeItem)
        AddFileContent(node, file);
}

void CClassTreeBuilder::AddFileContent(TreeItemHandle node, const QFileInfo& file)
{
    const QString path = file.path() + u'/' + file.fileName();
    m_currentFile = path;
    m_seenFiles.insert(path);
    if (KeepsEarlierOutline(path, file)) {
        for (const auto& record : m_fileItems[path])
            record->pass = Pass();
        return;
    }
    m_fileItems[path].clear();
    Parse(path, FileType(file.fileName()), node);
}

bool CClassTreeBuilder::KeepsEarlierOutline(const QString& path, const QFileInfo& file) const
{
    return m_fileItems.contains(path) && !ChangeReportedAt(path)
        && file.lastModified().toMSecsSinceEpoch() < m_lastPassTime;
}

TreeItemHandle CClassTreeBuilder::FileNode(TreeItemHandle parent, const QString& path, const QString& label)
{
    auto record = std::make_shared<CClassItemRecord>();
    record->path = path;
    record->label = label;
    record->image = int(ClassImage::File);
    record->isFile = true;
    record->sortGroup = GroupOf(record->image);
    return StampOrInsert(parent, std::move(record));
}

void CClassTreeBuilder::ListFolder(TreeItemHandle item, const QString& folder)
{
    // Before its sources are read ahead: a change after the reading wakes the builder.
    WatchFolder(folder, IsBehindLink(folder));
    ++m_openListings;
    if (m_flatten && item == RootItem()) {
        ListPackages(folder);
    } else {
        const QStringList prefetched = PrefetchOutlines(folder);
        CFolderTreeBuilder::ListFolder(item, folder);
        DropPrefetched(prefetched);
    }
    // The folders below, listed inside this listing, share its batches.
    if (--m_openListings == 0)
        EndBatch();
}

// A package's name is its folder's path below the class-path root, dotted;
// the root's own files go under a package with an empty name.
void CClassTreeBuilder::ListPackages(const QString& root)
{
    QString classPathRoot = root;
    if (Package())
        classPathRoot = OnTree<QString>([this](ITreeTarget&) { return Package()->GetClassPathRoot(); });
    QStringList folders { root };
    CollectPackageFolders(root, folders);
    for (const QString& folder : folders) {
        if (!KeepRunning())
            return;
        auto record = std::make_shared<CClassItemRecord>();
        record->label = folder.size() >= classPathRoot.size() + 2 && folder.startsWith(classPathRoot)
            ? folder.mid(classPathRoot.size() + 1).replace(u'/', u'.')
            : QString();
        record->path = folder;
        record->isFolder = true;
        record->image = int(ClassImage::Package);
        record->sortGroup = SortGroup(true);
        const TreeItemHandle node = StampOrInsert(RootItem(), std::move(record));
        if (node == NoTreeItem)
            continue;
        const QStringList prefetched = PrefetchOutlines(folder);
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name))
            if (AcceptFile(file.filePath()))
                ListFile(node, file);
        DropPrefetched(prefetched);
    }
}

// Depth first, the accepted folders below that hold files; links to folders
// are not followed, so no loop is walked.
void CClassTreeBuilder::CollectPackageFolders(const QString& folder, QStringList& folders)
{
    WatchFolder(folder, false);
    QStringList accepted;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = folder + u'/' + entry.fileName();
        if (!KeepRunning())
            return;
        if (entry.isSymLink() || !AcceptFolder(path))
            continue;
        accepted << path;
        if (FolderHasFiles(path))
            folders << path;
    }
    for (const QString& path : accepted)
        CollectPackageFolders(path, folders);
}

bool CClassTreeBuilder::FolderHasFiles(const QString& folder)
{
    if (GetNamedPreference(u"Include empty folders in project views"_s, false))
        return true;
    QStringList files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name))
        files.append(file.filePath());
    return ShowsAnyFile(files);
}

// The types are sorted out here first, each type once, so the package is
// asked only about files this tree would show.
bool CClassTreeBuilder::ShowsAnyFile(const QStringList& files)
{
    QHash<QString, bool> shownTypes;
    QStringList shown;
    for (const QString& path : files) {
        const QString name = PathHelpers::FileName(path);
        const QString type = FileType(name);
        auto known = shownTypes.find(type);
        if (known == shownTypes.end())
            known = shownTypes.insert(type, ShowsFile(name));
        if (*known)
            shown.append(path);
    }
    return !shown.isEmpty() && CFolderTreeBuilder::ShowsAnyFile(shown);
}

// In the flattened build a file's folder is a package node of its own.
TreeItemHandle CClassTreeBuilder::ListFoldersTo(const QString& path)
{
    if (m_flatten)
        return LookupItemByPath(PathHelpers::Directory(path));
    return CFolderTreeBuilder::ListFoldersTo(path);
}

std::optional<CClassTreeBuilder::ParseScript>& CClassTreeBuilder::ParseScriptFor(const QString& type)
{
    const QString key = type.isEmpty() ? u"no type"_s : type.toLower();
    auto it = m_parseScripts.find(key);
    if (it != m_parseScripts.end())
        return *it;
    QString script;
    if (!type.isEmpty()) {
        const QString extension = u'.' + type;
        script = OnTree<QString>([&](ITreeTarget&) {
            const CEditorMultiDocTemplate* docTemplate = FindEditorTemplate(0, &extension);
            return docTemplate ? docTemplate->EventScript(u"onParseContent.script"_s) : QString();
        });
    }
    std::optional<ParseScript> entry;
    if (const std::optional<QString> resolved = script.isEmpty() ? std::nullopt : ResolveScriptFile(script))
        entry = ParseScript { *resolved, QFileInfo(*resolved).lastModified().toMSecsSinceEpoch() };
    return *m_parseScripts.insert(key, entry);
}

// The files of a folder listing share batches: a trip to the user-interface
// thread, and the view's layout and painting after it, cost more than a
// small file's outline.
void CClassTreeBuilder::Parse(const QString& path, const QString& type, TreeItemHandle node)
{
    if (std::optional<ParseScript>& script = ParseScriptFor(type)) {
        EndBatch();
        RunParseScript(*script, path, node);
        return;
    }
    if (!m_batch) {
        m_batch.emplace();
        m_batchClock.start();
    }
    m_batchOwner = std::uint32_t(m_batchFiles.size());
    m_batchFiles.push_back(path);
    ParseInBatches(path, type, node);
    // Outside a folder listing (an open document) the file shows at once;
    // inside, a tree of many sources shows part by part.
    constexpr qint64 LongestWaitMs = 100;
    if (m_openListings == 0 || m_batch->PendingCount() >= BatchSize
        || m_batchClock.elapsed() >= LongestWaitMs)
        EndBatch();
}

void CClassTreeBuilder::EndBatch()
{
    if (!m_batch)
        return;
    FlushBatch();
    m_batch.reset();
    m_batchFiles.clear();
}

void CClassTreeBuilder::ParseInBatches(const QString& path, const QString& type, TreeItemHandle node)
{
    if (const auto prefetched = m_prefetched.find(path); prefetched != m_prefetched.end()) {
        const std::shared_ptr<const CRecordedOutline> outline = prefetched->get();
        m_prefetched.erase(prefetched);
        if (outline)
            outline->Replay(*this, node);
        return;
    }
    ReadOutline(path, type.toLower(), *this, node);
}

void CClassTreeBuilder::ReadOutline(
    const QString& path, const QString& lower, IClassOutlineBuilder& builder, TreeItemHandle node) const
{
    if (lower == u"cs"_s) {
        // The C# outline follows the Java outline's fields and locals settings.
        CollectCSharpOutline(path, builder, node, m_javaOutline.addMethodFields != 0,
            m_javaOutline.addClassFields != 0, [this] { return KeepRunning(); });
        return;
    }
    if (lower != u"java"_s)
        return;
    std::optional<QByteArray> text = ReadSource(path);
    if (!text)
        return; // unreadable: the file shows without its outline
    CJavaParser(*std::move(text), builder, node, m_javaOutline).Parse();
}

// With the whole tree asked for, the sources of the folders one level down
// are read too, so that the readers have work while the builder's thread
// puts this folder's outlines into the tree.
QStringList CClassTreeBuilder::PrefetchOutlines(const QString& folder)
{
    QStringList paths;
    PrefetchFolder(folder, paths);
    if (!ListsWholeTree())
        return paths;
    const QDir::Filters hidden = IgnoresHiddenFolders() ? QDir::Filters() : QDir::Hidden;
    for (const QFileInfo& entry :
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name)) {
        const QString path = folder + u'/' + entry.fileName();
        if (!entry.isSymLink() && AcceptFolder(path))
            PrefetchFolder(path, paths);
    }
    return paths;
}

void CClassTreeBuilder::PrefetchFolder(const QString& folder, QStringList& paths)
{
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
        const QString type = FileType(file.fileName());
        const QString lower = type.toLower();
        const QString path = folder + u'/' + file.fileName();
        if (!IsSourceType(lower) || m_prefetched.contains(path) || KeepsEarlierOutline(path, file)
            || ParseScriptFor(type))
            continue;
        using Task = std::packaged_task<std::shared_ptr<const CRecordedOutline>()>;
        auto task = std::make_shared<Task>([this, path, lower] {
            auto outline = std::make_shared<CRecordedOutline>(*this);
            if (KeepRunning())
                ReadOutline(path, lower, *outline, CRecordedOutline::FileNode());
            return std::shared_ptr<const CRecordedOutline>(std::move(outline));
        });
        m_prefetched.insert(path, task->get_future().share());
        m_parsePool.start([task] { (*task)(); });
        paths << path;
    }
}

void CClassTreeBuilder::DropPrefetched(const QStringList& paths)
{
    for (const QString& path : paths)
        m_prefetched.remove(path);
}

// The script runs on the user-interface thread, as every script does; its
// node calls come back to this builder there while its thread waits.
void CClassTreeBuilder::RunParseScript(ParseScript& script, const QString& path, TreeItemHandle node)
{
    const qint64 modified = QFileInfo(script.path).lastModified().toMSecsSinceEpoch();
    if (modified > script.modified) {
        script.modified = modified;
        InvalidateCachedScript(script.path);
    }
    auto link = std::make_shared<CClassOutlineLink>();
    link->builder = this;
    link->parent = node;
    link->path = path;
    RunOnTree([&](ITreeTarget&) {
        if (!WorkspaceLinks().makeContainerView)
            return;
        const Variant argument(WorkspaceLinks().makeContainerView(link));
        InvokeOnNotify(script.path, &argument);
        link->builder = nullptr;
    });
    link->builder = nullptr;
}

TreeItemHandle CClassTreeBuilder::Place(TreeItemHandle parent, std::shared_ptr<CClassItemRecord> record)
{
    if (!m_batch)
        return FindOrInsert(parent, std::move(record));
    if (!KeepRunning())
        return NoTreeItem;
    record->pass = Pass();
    const TreeItemHandle node = m_batch->Stage(parent, std::move(record), m_batchOwner);
    // A large file shows part by part and stops soon when asked to.
    if (m_batch->PendingCount() >= BatchSize)
        FlushBatch();
    return node;
}

void CClassTreeBuilder::FlushBatch()
{
    if (m_batch->PendingCount() == 0)
        return;
    std::vector<CClassOutlineBatch::Listed> listed;
    RunOnTree([&](ITreeTarget& tree) { listed = m_batch->Apply(tree); });
    for (CClassOutlineBatch::Listed& entry : listed)
        m_fileItems[m_batchFiles[entry.owner]].push_back(std::move(entry.record));
}

TreeItemHandle CClassTreeBuilder::FindOrInsert(
    TreeItemHandle parent, std::shared_ptr<CClassItemRecord> record)
{
    record->pass = Pass();
    const TreeItemHandle item = OnTree<TreeItemHandle>([&](ITreeTarget& tree) {
        for (const TreeItemHandle child : tree.Children(parent)) {
            const auto known = std::dynamic_pointer_cast<CClassItemRecord>(tree.Record(child));
            if (!known || tree.Label(child) != record->label)
                continue;
            known->pass = record->pass;
            known->line = record->line;
            if (known->image != record->image) {
                known->image = record->image;
                tree.RecordChanged(child);
            }
            record = known;
            return child;
        }
        const TreeItemHandle after = SortedPosition(tree, parent, record->label, record->sortGroup);
        const TreeItemHandle inserted = tree.InsertItem(parent, after, record->label, record);
        if (inserted != NoTreeItem && parent != NoTreeItem)
            tree.SetHasChildren(parent, true);
        return inserted;
    });
    if (item != NoTreeItem && !m_currentFile.isEmpty())
        m_fileItems[m_currentFile].push_back(record);
    return item;
}

TreeItemHandle CClassTreeBuilder::AddMemberNode(
    int image, const QString& name, TreeItemHandle parent, int line)
{
    auto record = std::make_shared<CClassItemRecord>();
    record->label = name;
    record->path = m_currentFile;
    record->image = image;
    record->isFile = true;
    record->line = line;
    record->sortGroup = GroupOf(image);
    return Place(parent, std::move(record));
}

TreeItemHandle CClassTreeBuilder::AddMemberGroupNode(
    TreeItemHandle parent, const QString& name, int image, bool wantsFolder)
{
    auto record = std::make_shared<CClassItemRecord>();
    record->label = name;
    record->image = image;
    record->sortGroup = name == u"Fields"_s ? 0 : (name == u"Constructors"_s ? 1 : GroupOf(image));
    const QString folder = QFileInfo(m_currentFile).path() + u'/' + name;
    if (wantsFolder && QFileInfo(folder).isDir()) {
        record->path = folder;
        record->isFile = true;
    }
    return Place(parent, std::move(record));
}

// The node is listed under the file that asked for it too, so it stays while
// any file that asks for it is shown.
TreeItemHandle CClassTreeBuilder::AddClassNode(int image, TreeItemHandle parent, const QString& name)
{
    auto record = std::make_shared<CClassItemRecord>();
    record->label = name;
    record->image = image;
    record->sortGroup = GroupOf(image);
    return Place(parent, std::move(record));
}

TreeItemHandle CClassTreeBuilder::AddLeafNode(
    TreeItemHandle parent, int line, int image, const QString& label, const QString& suffix)
{
    auto record = std::make_shared<CClassItemRecord>();
    record->label = label + suffix;
    record->image = image;
    record->leaf = true;
    record->line = line;
    record->sortGroup = GroupOf(image);
    return Place(parent, std::move(record));
}
