// Cost of one command-script call through the script cache, the way a menu
// command reaches its script (RunDoCommand: cache lookup, cached identifier,
// argument conversion, the call, the script-call count), against the bare
// engine call and a plain C++ function doing the same arithmetic.

#include "BenchScriptSite.h"
#include "base/FolderLayout.h"
#include "engines/jscript/JScriptEngine.h"
#include "platform/automation/Variant.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const QByteArray Script = "!!script\nvar total = 0;\n"
                          "function DoCommand(id, data) { total += id; }\n"
                          "function Add(a, b) { return a + b; }\n!!/script\n";

QString WriteScript(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("Command.script"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(Script);
    return path;
}

void RunDoCommandCall(benchmark::State& state)
{
    RegisterScriptEngines();
    QTemporaryDir folder;
    const QString path = WriteScript(folder);
    RunDoCommand(path, 0); // loads and starts the script once
    int id = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunDoCommand(path, ++id & 0xFF));
    state.SetItemsProcessed(state.iterations());
    DeleteAllScriptCacheEntries();
}
BENCHMARK(RunDoCommandCall)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void EngineCall(benchmark::State& state)
{
    benchtools::BenchScriptSite site;
    engines::JScriptEngine engine;
    engine.SetScriptSite(&site);
    engine.ParseScriptText(
        QString::fromUtf8(Script.mid(9, Script.size() - 20)), 0, MakeScriptLineNumber(1, 2));
    engine.SetScriptState(ScriptState::Connected);
    const ScriptFunctionId add = *engine.GetFunctionId(QStringLiteral("Add"));
    Variant result;
    int i = 0;
    for (auto _ : state) {
        engine.CallFunction(add, { Variant(++i), Variant(1) }, &result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineCall)->Iterations(100000)->Unit(benchmark::kMicrosecond);

int Add(int a, int b)
{
    return a + b;
}

void NativeCall(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        Variant result(Add(++i, 1));
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NativeCall)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace
