// Find in Files over a real tree (/usr/include, or the folder in
// FIND_IN_FILES_TREE), each figure as a ratio to ripgrep (`rg -c`) and GNU
// grep (`grep -rc`) searching the same tree for the same pattern in the same
// run, with a warm page cache:
//  - a literal that is common in headers, with and without case;
//  - a literal that is rare;
//  - an expression with a literal in it, and one without any.
// The collection of the file list is part of the time, as it is for the tools.
//
//   find_in_files_bench [benchmark options]

#include "BenchTools.h"
#include "tools/FindInFilesSearch.h"

#include <QDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

QString Tree()
{
    const QString chosen = qEnvironmentVariable("FIND_IN_FILES_TREE");
    return chosen.isEmpty() ? u"/usr/include"_s : chosen;
}

qint64 SearchTree(const CFindInFilesOptions& options)
{
    const auto made = CFileTextMatcher::Create(options);
    const CFileTextMatcher& matcher = std::get<CFileTextMatcher>(made);
    std::atomic<bool> stop { false };
    CFindInFilesSearch search(matcher, stop);
    return search
        .Run(CFindInFilesPlace { Tree(), { u"*"_s }, true, false, {} },
            [](const QString&, const std::vector<CFileHit>&) {})
        .hitCount;
}

void FindInTree(benchmark::State& state, const CFindInFilesOptions& options)
{
    QStringList mode;
    if (!options.regularExpression)
        mode << u"-F"_s;
    if (!options.matchCase)
        mode << u"-i"_s;
    // Both tools skip binary files as the search does; ripgrep would also skip
    // hidden and ignored files, which the search reads.
    const double rg = ToolSeconds(u"rg"_s,
        QStringList { u"-c"_s, u"--no-ignore"_s, u"--hidden"_s, u"-j"_s,
            QString::number(CFindInFilesSearch::DefaultThreadCount()) }
            + mode + QStringList { u"-e"_s, options.findText, Tree() });
    const QStringList grepMode = options.regularExpression ? QStringList { u"-P"_s } : mode;
    const double grep = ToolSeconds(
        u"grep"_s, QStringList { u"-rcI"_s } + grepMode + QStringList { u"-e"_s, options.findText, Tree() });
    qint64 hits = 0;
    double best = 1e9;
    SearchTree(options); // the page cache holds the tree
    for (auto _ : state) {
        const double seconds = SecondsOf([&] { hits = SearchTree(options); });
        best = std::min(best, seconds);
    }
    state.counters["hits"] = double(hits);
    state.counters["search_s"] = best;
    state.counters["rg_s"] = rg;
    state.counters["grep_s"] = grep;
    state.counters["search_x_rg"] = rg > 0 ? best / rg : 0;
    state.counters["search_x_rg_target"] = 1.5;
    state.counters["search_x_grep"] = grep > 0 ? best / grep : 0;
}

void BM_CommonLiteral(benchmark::State& state)
{
    FindInTree(state, { u"struct"_s, true, false, false });
}
BENCHMARK(BM_CommonLiteral)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CommonLiteralWithoutCase(benchmark::State& state)
{
    FindInTree(state, { u"Struct"_s, false, false, false });
}
BENCHMARK(BM_CommonLiteralWithoutCase)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RareLiteral(benchmark::State& state)
{
    FindInTree(state, { u"PTHREAD_MUTEX_INITIALIZER"_s, true, false, false });
}
BENCHMARK(BM_RareLiteral)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExpressionWithLiteral(benchmark::State& state)
{
    FindInTree(state, { u"#define\\s+[A-Z_]+_MAX\\b"_s, true, false, true });
}
BENCHMARK(BM_ExpressionWithLiteral)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExpressionWithoutLiteral(benchmark::State& state)
{
    FindInTree(state, { u"[A-Z]{3}[0-9]{4}"_s, true, false, true });
}
BENCHMARK(BM_ExpressionWithoutLiteral)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
