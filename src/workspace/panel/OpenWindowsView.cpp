#include "workspace/panel/OpenWindowsView.h"

#include "base/DocumentRequestRecords.h"
#include "base/MainFrameRequests.h"
#include "platform/PathHelpers.h"
#include "workspace/classview/ClassTreeBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The Open Windows builders alive now, woken when windows come and go.
std::mutex g_buildersMutex;
QSet<CTreeBuilder*> g_builders; // guarded by g_buildersMutex

struct COpenWindow {
    QString path;
    QString label;
};

// Lists the documents with visible windows and their outlines on every
// wake-up: at once when told that windows changed, and once a second in case
// nobody told. A document not written since the previous pass keeps its
// outline without being read again.
class COpenWindowsBuilder final : public CClassTreeBuilder {
public:
    explicit COpenWindowsBuilder(ITreeTarget& tree)
        : CClassTreeBuilder(tree, nullptr, false)
    {
        SetInterval(1000);
        std::lock_guard lock(g_buildersMutex);
        g_builders.insert(this);
    }
    ~COpenWindowsBuilder() override
    {
        std::lock_guard lock(g_buildersMutex);
        g_builders.remove(this);
    }

protected:
    void Run() override
    {
        do {
            ListAgain();
            ClearWorkWhenIdle();
        } while (WaitForWork() != CBuilderSignals::Wake::Stop && KeepRunning());
    }

    void ListPass() override
    {
        const std::vector<COpenWindow> windows = OnTree<std::vector<COpenWindow>>([](ITreeTarget&) {
            std::vector<CVisibleDocument> documents;
            MainFrameRequests().ListVisibleDocuments(&documents);
            return Labelled(documents);
        });
        BeginPass();
        for (const COpenWindow& window : windows) {
            const TreeItemHandle node = FileNode(RootItem(), window.path, window.label);
            if (node == NoTreeItem)
                continue;
            // A name that was taken may be free again (or the other way round).
            RunOnTree([&](ITreeTarget& tree) {
                if (tree.Label(node) != window.label)
                    tree.SetLabel(node, window.label);
            });
            AddFileContent(node, QFileInfo(window.path));
        }
        Prune(RootItem());
        RunOnTree([this](ITreeTarget& tree) { tree.Expand(RootItem()); });
    }

    // Files that exist, each named by its file name; a name used already gets its folder.
    static std::vector<COpenWindow> Labelled(const std::vector<CVisibleDocument>& documents)
    {
        std::vector<COpenWindow> windows;
        QSet<QString> used;
        for (const CVisibleDocument& document : documents) {
            const QString path = PathHelpers::NormalizeSeparators(document.pathName);
            if (path.isEmpty() || !QFileInfo::exists(path))
                continue;
            const QFileInfo info(path);
            QString label = info.fileName();
            if (used.contains(label.toLower()))
                label += u" ("_s + info.dir().dirName() + u')';
            used.insert(info.fileName().toLower());
            windows.push_back({ path, label });
        }
        return windows;
    }
};

} // namespace

void NotifyOpenWindowsChanged()
{
    std::lock_guard lock(g_buildersMutex);
    // A wake-up, not a refresh: unchanged documents are not read again.
    for (CTreeBuilder* builder : g_builders)
        builder->Signals()->RequestRefresh();
}

COpenWindowsView::COpenWindowsView(QWidget* parent)
    : CClassTreeView(u"Windows"_s, parent)
{
    SetEmptyText(u"Open Windows - no files open"_s);
}

void COpenWindowsView::LoadOpenWindows()
{
    if (RootCount() > 0)
        return;
    auto record = std::make_shared<CClassItemRecord>();
    record->label = u"Open Windows"_s;
    record->isFolder = true;
    record->image = int(ClassImage::Folder);
    AddRoot(std::make_unique<COpenWindowsBuilder>(*this), std::move(record), nullptr, true, u".java."_s);
}
