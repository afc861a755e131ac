// The Files tab over a tree of 10^5 files in 100 folders, as a user opening
// a project of that size sees it: the time until the root shows its first
// files, the time until every file is listed, each set against `find` listing
// the same tree in the same run, and the memory each listed item takes. The
// Package tab over the same tree when none of its files is one the tab
// shows: the time until the root has decided that its folder has nothing to
// show, against `find` reading the tree once. The tree is made once per run
// in its scratch folder.
//
//   workspace_bench [benchmark options]

#include "BenchTools.h"
#include "platform/MessageHub.h"
#include "workspace/panel/FilesTreeBuilder.h"
#include "workspace/panel/FilesTreeView.h"
#include "workspace/panel/PackageTreeView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

const QString TreeRoot = benchtools::ScratchDir() + u"/workspace-bench-tree"_s;
constexpr int Folders = 100;
constexpr int FilesPerFolder = 1000;
constexpr int Files = Folders * FilesPerFolder;

// A marker file says the tree is whole, so an interrupted build of it is made again.
bool MakeTree()
{
    const QString done = TreeRoot + u"/.complete"_s;
    if (QFileInfo::exists(done))
        return true;
    QDir(TreeRoot).removeRecursively();
    for (int folder = 0; folder < Folders; ++folder) {
        const QString path = TreeRoot + u"/src/module%1"_s.arg(folder, 3, 10, QChar(u'0'));
        if (!QDir().mkpath(path))
            return false;
        for (int file = 0; file < FilesPerFolder; ++file) {
            QFile out(path + u"/Source%1.java"_s.arg(file));
            if (!out.open(QIODevice::WriteOnly))
                return false;
        }
    }
    // A shown file beside the folder, listed after it: once it shows, the
    // folder's content was decided.
    QFile shown(TreeRoot + u"/zzz.htm"_s);
    QFile marker(done);
    return shown.open(QIODevice::WriteOnly) && marker.open(QIODevice::WriteOnly);
}

void BM_FilesTab100kFiles(benchmark::State& state)
{
    if (!MakeTree()) {
        state.SkipWithError("the tree could not be made");
        return;
    }
    const double find = ToolSeconds(u"find"_s, { TreeRoot + u"/src"_s, u"-type"_s, u"f"_s }, 5);
    double first = 1e9;
    double whole = 1e9;
    double bytesPerItem = 0;
    int listed = 0;
    bool firstRun = true;
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        QElapsedTimer clock;
        clock.start();
        auto view = std::make_unique<CFilesTreeView>(u"Files"_s);
        view->Load(u"bench"_s, u".*."_s, TreeRoot + u"/src"_s, 0);
        view->show();
        const QPersistentModelIndex root = view->model()->index(0, 0);
        const QAbstractItemModel& model = *view->model();
        platform::MessageHub::WaitPumping(
            [&] { return model.rowCount(root) > 0; }, platform::WaitTime(120000));
        first = std::min(first, double(clock.nsecsElapsed()) / 1e9);
        platform::MessageHub::WaitPumping(
            [&] { return model.rowCount(root) >= Files; }, platform::WaitTime(600000));
        whole = std::min(whole, double(clock.nsecsElapsed()) / 1e9);
        listed = model.rowCount(root);
        // Only the first run starts from memory never used: later runs refill
        // what the previous tree gave back to the allocator.
        if (firstRun)
            bytesPerItem = double(ResidentBytes() - before) / std::max(1, listed);
        firstRun = false;
        state.PauseTiming();
        view->StopWork();
        view.reset();
        state.ResumeTiming();
    }
    if (listed < Files)
        state.SkipWithError("not every file was listed");
    state.counters["items"] = listed;
    state.counters["first_level_s"] = first;
    state.counters["whole_s"] = whole;
    state.counters["find_s"] = find;
    state.counters["whole_x_find"] = find > 0 ? whole / find : 0;
    state.counters["whole_x_find_target"] = 2;
    state.counters["bytes_per_item"] = bytesPerItem;
}
BENCHMARK(BM_FilesTab100kFiles)->Iterations(3)->Unit(benchmark::kMillisecond);

// The worst case of leaving out folders with nothing to show: the whole
// tree is read to find that no file below "src" is shown, once.
void BM_PackageTabFolderWithoutShownFiles(benchmark::State& state)
{
    if (!MakeTree() || !QFileInfo::exists(TreeRoot + u"/zzz.htm"_s)) {
        state.SkipWithError("the tree could not be made (remove it to have it made again)");
        return;
    }
    const double find = ToolSeconds(u"find"_s, { TreeRoot, u"-name"_s, u"*.htm"_s }, 5);
    double decided = 1e9;
    QStringList shown;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto view = std::make_unique<CPackageTreeView>(u"Package"_s);
        view->show();
        view->Load(u"bench"_s, u".htm."_s, TreeRoot, 0);
        const QAbstractItemModel& model = *view->model();
        const QPersistentModelIndex root = model.index(0, 0);
        view->expand(root);
        platform::MessageHub::WaitPumping(
            [&] { return model.rowCount(root) > 0; }, platform::WaitTime(600000));
        decided = std::min(decided, double(clock.nsecsElapsed()) / 1e9);
        shown.clear();
        for (int row = 0; row < model.rowCount(root); ++row)
            shown << model.index(row, 0, root).data().toString();
        state.PauseTiming();
        view->StopWork();
        view.reset();
        state.ResumeTiming();
    }
    if (shown != QStringList { u"zzz.htm"_s })
        state.SkipWithError("the folder without shown files was listed");
    state.counters["decided_s"] = decided;
    state.counters["find_s"] = find;
    state.counters["decided_x_find"] = find > 0 ? decided / find : 0;
}
BENCHMARK(BM_PackageTabFolderWithoutShownFiles)->Iterations(3)->Unit(benchmark::kMillisecond);

// The user-interface thread's share of filling the same list, without the
// folders' reading: the batches as a quiet run's builder hands them over
// (one folder, then 16, then the other 83), each merged into the list in
// its sorted places. Its instruction count (callgrind) is the stable figure
// of the tree's merges.
void BM_FilesTabMerges(benchmark::State& state)
{
    constexpr int Batches[] = { 1, 16, 83 }; // folders a batch
    struct Labelled {
        std::shared_ptr<CTreeItemRecord> record;
        int batch = 0;
    };
    std::vector<Labelled> all;
    int folder = 0;
    for (int batch = 0; batch < int(std::size(Batches)); ++batch) {
        for (int end = folder + Batches[batch]; folder < end; ++folder) {
            const QString path = TreeRoot + u"/src/module%1/"_s.arg(folder, 3, 10, QChar(u'0'));
            for (int file = 0; file < FilesPerFolder; ++file) {
                auto record = std::make_shared<CTreeItemRecord>();
                record->path = path + u"Source%1.java"_s.arg(file);
                record->label = CFilesTreeBuilder::FileItemLabel(record->path, true);
                all.push_back({ std::move(record), batch });
            }
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Labelled& a, const Labelled& b) {
        return CFilesTreeBuilder::LabelBefore(a.record->label, b.record->label);
    });
    // Each batch's records in order, and how many of the earlier batches' go before each.
    std::vector<std::vector<std::shared_ptr<CTreeItemRecord>>> records(std::size(Batches));
    std::vector<std::vector<int>> places(std::size(Batches));
    for (std::size_t batch = 0; batch < std::size(Batches); ++batch) {
        int listed = 0;
        for (const Labelled& entry : all) {
            if (entry.batch < int(batch)) {
                ++listed;
            } else if (entry.batch == int(batch)) {
                records[batch].push_back(entry.record);
                places[batch].push_back(listed);
            }
        }
    }
    int listed = 0;
    for (auto _ : state) {
        auto view = std::make_unique<CFilesTreeView>(u"Files"_s);
        const TreeItemHandle root = view->InsertItem(NoTreeItem, InsertLast, u"root"_s, nullptr);
        view->show();
        view->SetHasChildren(root, true);
        view->expand(view->model()->index(0, 0));
        for (std::size_t batch = 0; batch < std::size(Batches); ++batch)
            view->MergeItems(root, records[batch], places[batch]);
        listed = view->model()->rowCount(view->model()->index(0, 0));
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    if (listed < Files)
        state.SkipWithError("not every file was listed");
    state.counters["items"] = listed;
}
BENCHMARK(BM_FilesTabMerges)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
