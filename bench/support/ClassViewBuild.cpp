/*
 * Times how long the class tab's builder takes to fill a project view with a folder's whole tree,
 * and reports it beside ctags. BuildClassView does one build in a fresh view: it starts the
 * builder, waits until the root's listing raises a flag, then stops and joins the builder before
 * counting items. MeasureClassViewBesideCtags repeats that per iteration, with ctags timed first
 * under the same processor pin.
 */
#include "ClassViewBuild.h"

#include "BenchTools.h"
#include "platform/MessageHub.h"
#include "workspace/classview/ClassTreeBuilder.h"
#include "workspace/tree/ProjectView.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The class tab's builder with every level built at once, telling when the
// root's listing (and so the whole tree's) is done.
class CWholeClassTreeBuilder final : public CClassTreeBuilder {
public:
    explicit CWholeClassTreeBuilder(ITreeTarget& tree)
        : CClassTreeBuilder(tree, nullptr, true)
    {
        ListWholeTree(true);
    }

    // Atomic because it is set during the listing, on the builder's thread, while the waiting
    // thread polls it.
    std::atomic<bool> listed { false };

protected:
    void ListFolder(TreeItemHandle item, const QString& folder) override
    {
        // The flag may go up only after the base listing has returned, and only for the root, or
        // the wait would end with part of the tree unlisted.
        CClassTreeBuilder::ListFolder(item, folder);
        if (item == RootItem())
            listed = true;
    }
};

qint64 CountItems(const ITreeTarget& tree, TreeItemHandle parent)
{
    // The parent itself is not counted: a root with two children, one of them holding three items,
    // gives 5.
    qint64 items = 0;
    for (const TreeItemHandle child : tree.Children(parent))
        items += 1 + CountItems(tree, child);
    return items;
}

} // namespace

CClassViewBuild BuildClassView(const QString& folder)
{
    CProjectView view(u"Class"_s);
    view.resize(300, 800);
    view.show();
    auto rootRecord = std::make_shared<CClassItemRecord>();
    rootRecord->path = folder;
    rootRecord->isFolder = true;
    const TreeItemHandle root = view.InsertItem(NoTreeItem, InsertLast, folder, rootRecord);
    CClassViewBuild build;
    CWholeClassTreeBuilder builder(view);
    // Read after the view is shown, so that the cost of creating it stays out of the figure.
    const double cpuBefore = benchtools::ProcessCpuSeconds();
    build.seconds = benchtools::SecondsOf([&] {
        builder.Start(root, folder);
        builder.SignalVisible();
        platform::MessageHub::WaitPumping([&] { return builder.listed.load(); });
    });
    build.cpuSeconds = benchtools::ProcessCpuSeconds() - cpuBefore;
    builder.Stop();
    builder.Join();
    build.items = CountItems(view, root);
    return build;
}

void MeasureClassViewBesideCtags(
    benchmark::State& state, const QString& folder, const QStringList& ctagsArguments)
{
    const benchtools::CPinnedProcessors pinned;
    const double ctagsSeconds = benchtools::ToolSeconds(u"ctags"_s, ctagsArguments);
    const double ctagsCpuSeconds = benchtools::ToolCpuSeconds(u"ctags"_s, ctagsArguments);
    // Each minimum is kept on its own, so the two may come from different iterations: 2.0 s wall
    // with 3.0 s processor, then 1.8 with 3.2, leaves 1.8 and 3.0.
    CClassViewBuild best { 1e9, 1e9, 0 };
    for (auto _ : state) {
        const CClassViewBuild build = BuildClassView(folder);
        best.seconds = std::min(best.seconds, build.seconds);
        best.cpuSeconds = std::min(best.cpuSeconds, build.cpuSeconds);
        best.items = build.items;
    }
    state.counters["items"] = double(best.items);
    state.counters["build_s"] = best.seconds;
    state.counters["ctags_s"] = ctagsSeconds;
    // A ratio of 0 means ctags gave no time, as when it is not installed; 3 s against 2 s gives
    // 1.5.
    state.counters["build_x_ctags"] = ctagsSeconds > 0 ? best.seconds / ctagsSeconds : 0;
    state.counters["build_cpu_s"] = best.cpuSeconds;
    state.counters["ctags_cpu_s"] = ctagsCpuSeconds;
    state.counters["cpu_x_ctags"] = ctagsCpuSeconds > 0 ? best.cpuSeconds / ctagsCpuSeconds : 0;
    state.counters["x_ctags_target"] = 1;
}
