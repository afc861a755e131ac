// The member list of System.String for completion: on a fresh instance (the
// helper process and the Mono runtime start first) and on a warm one,
// against Mono's own reflection listing the same members from a small C#
// program (mono running it; compiled with mcs before the runs), in the same
// run. Targets: first under 300 ms, warm under 5 ms.
//
//   csharp_bench [benchmark options]

#include "BenchTools.h"
#include "languages/csharp/DotNetTypeInfo.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

const QStringList OracleArguments = { u"12"_s, u"0"_s, u"System.String"_s };

// The seconds Mono's own program takes for the same list, start included.
double MonoSeconds()
{
    static const double seconds = [] {
        static QTemporaryDir folder;
        const QString oracle = folder.filePath(u"ListMembersOracle.exe"_s);
        QProcess::execute(u"mcs"_s,
            { u"-out:"_s + oracle,
                QStringLiteral(TAVELIN_FIXTURES_DIR) + u"/csharp/ListMembersOracle.cs"_s });
        return ToolSeconds(u"mono"_s, QStringList { oracle } + OracleArguments);
    }();
    return seconds;
}

void List(CDotNetTypeInfo& info)
{
    std::vector<DotNetMember> members;
    info.ListMembers(u"System.String"_s, 0x0C, 0, true, true, true, false, false, members);
    if (members.empty())
        throw std::runtime_error("no members: is Mono installed?");
    benchmark::DoNotOptimize(members);
}

void Report(benchmark::State& state, double seconds, double targetMs)
{
    state.counters["ms"] = seconds * 1000;
    state.counters["ms_target"] = targetMs;
    state.counters["ratio_to_mono"] = seconds / MonoSeconds();
}

void FirstListMembers(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        total += SecondsOf([] {
            CDotNetTypeInfo info;
            List(info);
        });
    }
    // The helper's start included.
    Report(state, total / double(state.iterations()), 300);
}

void WarmListMembers(benchmark::State& state)
{
    CDotNetTypeInfo info;
    List(info);
    double total = 0;
    for (auto _ : state)
        total += SecondsOf([&info] { List(info); });
    Report(state, total / double(state.iterations()), 5);
}

} // namespace

BENCHMARK(FirstListMembers)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WarmListMembers)->Unit(benchmark::kMillisecond);
