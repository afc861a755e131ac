// What each heavy service costs when it is first needed, in this process:
// the time on the clock, the processor time and the resident memory it adds.
// None of them is paid by a start that does not use it (StartupBench shows
// the start itself); these are the costs moved out of it:
//  - libcurl and the libraries it brings, opened at the first transfer;
//  - the browser library with the browser engine's libraries, opened at the
//    first page, help view, preview or visual editor (only its loading: the
//    engine's own process starts with the first page);
//  - the help index, built from the program's documents folder (on a worker
//    thread of its own at start-up, so that the window does not wait);
//  - the spelling engine with the system's English dictionary, at the first
//    spelling command.
// The services are taken in this order, each once: a library another one
// already brought in is not counted twice.
//
//   startup_bench --benchmark_filter=FirstUse [benchmark options]

#include "BenchTools.h"
#include "help/HelpIndexBuild.h"
#include "platform/CurlLibrary.h"
#include "spelling/SpellDictionaries.h"
#include "spelling/SpellEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

struct CServiceCost {
    const char* name;
    std::function<bool()> firstUse; // false when the service could not be had
};

void BM_FirstUseOfEachService(benchmark::State& state)
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString data = ScratchDir() + u"/first-use-data"_s;
    QDir().mkpath(data);
    CSpellEngine spelling({ data, SystemDictionaryFolder() });
    const CServiceCost services[] = {
        { "internet_library", [] { return platform::Curl().functions != nullptr; } },
        { "browser_library",
            [&] {
                const QByteArray path = QFile::encodeName(program + u"/libtavelin-browser.so"_s);
                return ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL) != nullptr;
            } },
        { "help_index",
            [&] {
                BuildHelpIndex({ program + u"/Documents"_s, data + u"/MasterIndex.bin"_s });
                return true;
            } },
        { "spelling",
            [&] {
                spelling.InitSpellEngine();
                return spelling.SessionId() > 0;
            } },
    };
    for (auto _ : state) {
        for (const CServiceCost& service : services) {
            const qint64 resident = ResidentBytes();
            const double processor = ProcessCpuSeconds();
            bool had = false;
            const double seconds = SecondsOf([&] { had = service.firstUse(); });
            const std::string name = service.name;
            state.counters[name + "_ms"] = seconds * 1e3;
            state.counters[name + "_cpu_ms"] = (ProcessCpuSeconds() - processor) * 1e3;
            state.counters[name + "_MB"] = double(ResidentBytes() - resident) / (1 << 20);
            if (!had)
                state.SkipWithError((name + " could not be had").c_str());
        }
    }
}
BENCHMARK(BM_FirstUseOfEachService)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
