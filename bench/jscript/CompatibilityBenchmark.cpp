// What the JScript layer over Qt's engine costs: starting an engine (its two
// preludes) and running script that leans on the replaced built-ins (call,
// toFixed, replace with RegExp.$1, caught errors), each against a bare
// QJSEngine doing the same in the same run.

#include "engines/jscript/JScriptEngine.h"

#include <QJSEngine>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// For n = 1000 the add calls sum 1 + i to 500500. text is overwritten on every turn, so only the
// last one counts: "142.71" and "a[1]b[2]" give 14 more characters. Where a caught error has no
// number property, undefined & 1 is 0, so the same script still runs and adds nothing for it.
const QString Work = QStringLiteral("function Work(n) {\n"
                                    "  var total = 0, text = '';\n"
                                    "  function add(x) { return this.base + x; }\n"
                                    "  for (var i = 0; i < n; ++i) {\n"
                                    "    total += add.call({ base: 1 }, i);\n"
                                    "    text = (i / 7).toFixed(2) + 'a1b2'.replace(/(\\d)/g, '[$1]');\n"
                                    "    try { undefinedName; } catch (e) { total += e.number & 1; }\n"
                                    "  }\n"
                                    "  return total + text.length;\n"
                                    "}\n");

// Both Work benchmarks pass this count, which keeps their times comparable.
constexpr int Turns = 1000;

void JScriptEngineStart(benchmark::State& state)
{
    // The engine lives inside the loop, so each iteration pays for its construction and its
    // destruction.
    for (auto _ : state) {
        engines::JScriptEngine engine;
        engine.ParseScriptText(QStringLiteral("var a = 1;"), 0, MakeScriptLineNumber(1, 1));
        engine.SetScriptState(ScriptState::Connected);
        benchmark::DoNotOptimize(engine.GetScriptState());
    }
}
BENCHMARK(JScriptEngineStart)->Unit(benchmark::kMillisecond);

void BareEngineStart(benchmark::State& state)
{
    for (auto _ : state) {
        QJSEngine engine;
        benchmark::DoNotOptimize(engine.evaluate(QStringLiteral("var a = 1;")));
    }
}
BENCHMARK(BareEngineStart)->Unit(benchmark::kMillisecond);

void JScriptEngineWork(benchmark::State& state)
{
    // Parsing, connecting and the lookup of Work stay outside the loop, which leaves the calls and
    // their argument lists to be timed.
    engines::JScriptEngine engine;
    engine.ParseScriptText(Work, 0, MakeScriptLineNumber(1, 1));
    engine.SetScriptState(ScriptState::Connected);
    const ScriptFunctionId work = *engine.GetFunctionId(QStringLiteral("Work"));
    Variant result;
    for (auto _ : state) {
        engine.CallFunction(work, { Variant(Turns) }, &result);
        benchmark::DoNotOptimize(result);
    }
    // Counts loop turns, not calls: 10 iterations report 10000 items.
    state.SetItemsProcessed(state.iterations() * Turns);
}
BENCHMARK(JScriptEngineWork)->Unit(benchmark::kMillisecond);

void BareEngineWork(benchmark::State& state)
{
    QJSEngine engine;
    // This only defines Work; its loop first runs at the call below.
    engine.evaluate(Work);
    QJSValue work = engine.globalObject().property(QStringLiteral("Work"));
    for (auto _ : state)
        benchmark::DoNotOptimize(work.call({ Turns }));
    state.SetItemsProcessed(state.iterations() * Turns);
}
BENCHMARK(BareEngineWork)->Unit(benchmark::kMillisecond);

} // namespace
