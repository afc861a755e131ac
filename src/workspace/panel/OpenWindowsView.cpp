#include "workspace/panel/OpenWindowsView.h"

#include "base/DocumentRequestRecords.h"
#include "base/MainFrameRequests.h"
#include "platform/PathHelpers.h"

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

// Lists the documents with visible windows on every wake-up: at once when
// told that windows changed, and once a second in case nobody told.
class COpenWindowsBuilder final : public CTreeBuilder {
public:
    explicit COpenWindowsBuilder(ITreeTarget& tree)
        : CTreeBuilder(tree)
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
            ListWindows();
            ClearWorkWhenIdle();
        } while (WaitForWork() != CBuilderSignals::Wake::Stop && KeepRunning());
    }

private:
    void ListWindows()
    {
        const std::vector<COpenWindow> windows = OnTree<std::vector<COpenWindow>>([](ITreeTarget&) {
            std::vector<CVisibleDocument> documents;
            MainFrameRequests().ListVisibleDocuments(&documents);
            return Labelled(documents);
        });
        BeginPass();
        for (const COpenWindow& window : windows) {
            if (const auto known = LookupRecord(window.path)) {
                known->pass = Pass();
                continue;
            }
            auto record = std::make_shared<CTreeItemRecord>();
            record->label = window.label;
            record->path = window.path;
            record->pass = Pass();
            InsertSorted(RootItem(), std::move(record));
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
    for (CTreeBuilder* builder : g_builders)
        builder->Refresh();
}

COpenWindowsView::COpenWindowsView(QWidget* parent)
    : CProjectView(u"Windows"_s, parent)
{
}

void COpenWindowsView::LoadOpenWindows()
{
    if (RootCount() > 0)
        return;
    auto record = FolderRecord(u"Open Windows"_s, QString());
    AddRoot(std::make_unique<COpenWindowsBuilder>(*this), std::move(record), nullptr, true, u".java."_s);
}

void COpenWindowsView::ShowPlaceholder()
{
    SetPlaceholder(u"Open Windows - no files open"_s);
}

void COpenWindowsView::OpenItem(QTreeWidgetItem* item)
{
    const auto record = CurrentRecord();
    if (!item || item != currentItem() || !record || record->isFolder) {
        CProjectView::OpenItem(item);
        return;
    }
    if (!OpenContent(record->path, -1))
        OpenDocumentFile(record->path);
}
