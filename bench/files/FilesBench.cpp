// The file objects' heavy work, each figure as a ratio to the standard tool
// doing the same work in the same run:
//  - a recursive folder search for "*.txt" over 10^5 files in 100 folders
//    (what Host.getDirectoryFiles does), set against `find -name '*.txt'`;
//  - copying a 1 GB file (what File.copyTo does), set against `cp`.
// The tree and the file are made once per run in its scratch folder.
//
//   files_bench [benchmark options]

#include "BenchTools.h"
#include "base/FileOperations.h"
#include "base/FolderSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

const QString TreeRoot = benchtools::ScratchDir() + u"/files-bench-tree"_s;
constexpr int Folders = 100;
constexpr int FilesPerFolder = 1000;
const QString BigFile = benchtools::ScratchDir() + u"/files-bench-1gb.bin"_s;
const QString CopyTarget = benchtools::ScratchDir() + u"/files-bench-1gb-copy.bin"_s;
constexpr qint64 BigFileBytes = 1024LL * 1024 * 1024;

// Half the files end in ".txt", the other half in ".dat"; a marker file says
// the tree is whole, so an interrupted build of it is made again.
bool MakeTree()
{
    const QString done = TreeRoot + u"/.complete"_s;
    if (QFileInfo::exists(done))
        return true;
    QDir(TreeRoot).removeRecursively();
    for (int folder = 0; folder < Folders; ++folder) {
        const QString path = TreeRoot + u"/folder%1"_s.arg(folder, 3, 10, QChar(u'0'));
        if (!QDir().mkpath(path))
            return false;
        for (int file = 0; file < FilesPerFolder; ++file) {
            QFile out(path + u"/file%1.%2"_s.arg(file).arg(file % 2 ? u"dat"_s : u"txt"_s));
            if (!out.open(QIODevice::WriteOnly))
                return false;
        }
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

void BM_FolderSearch100kFiles(benchmark::State& state)
{
    if (!MakeTree()) {
        state.SkipWithError("the tree could not be made");
        return;
    }
    const double find = ToolSeconds(u"find"_s, { TreeRoot, u"-name"_s, u"*.txt"_s }, 5);
    qsizetype found = 0;
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(
            best, SecondsOf([&] { found = CollectDirectoryFiles(TreeRoot, { u"*.txt"_s }, true).size(); }));
    }
    state.counters["found"] = double(found);
    state.counters["search_s"] = best;
    state.counters["find_s"] = find;
    state.counters["search_x_find"] = find > 0 ? best / find : 0;
    state.counters["search_x_find_target"] = 1.5;
}
BENCHMARK(BM_FolderSearch100kFiles)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CopyOneGigabyte(benchmark::State& state)
{
    WriteLines(BigFile, BigFileBytes, SourceLikeLines(5, 70));
    WarmPageCache(BigFile);
    QFile::remove(CopyTarget);
    double cp = 1e9;
    for (int run = 0; run < 3; ++run) {
        cp = std::min(cp, ToolSeconds(u"cp"_s, { BigFile, CopyTarget }, 1));
        QFile::remove(CopyTarget);
    }
    bool copied = true;
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best,
            SecondsOf([&] { copied = copied && CopyPath(BigFile, CopyTarget, ExistingTarget::Refuse); }));
        state.PauseTiming();
        copied = copied && QFileInfo(CopyTarget).size() == BigFileBytes;
        QFile::remove(CopyTarget);
        state.ResumeTiming();
    }
    if (!copied)
        state.SkipWithError("the copy failed");
    state.counters["copy_s"] = best;
    state.counters["cp_s"] = cp;
    state.counters["copy_x_cp"] = cp < 1e9 && cp > 0 ? best / cp : 0;
    state.counters["copy_x_cp_target"] = 1.2;
}
BENCHMARK(BM_CopyOneGigabyte)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
