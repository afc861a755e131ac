// Script values at the sizes users meet: a map file of 10^5 entries loaded,
// looked up and saved (against cat reading the same bytes), and lists of 10^5
// texts sorted by the built-in order (against std::stable_sort of the same
// texts) and by a compare function written in JScript and in VBScript.

#include "base/FolderLayout.h"
#include "base/ValueTable.h"
#include "engines/jscript/JScriptEngine.h"
#include "platform/automation/Dispatch.h"
#include "platform/script/ScriptEngine.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/values/List.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Each benchmark times one operation through SecondsOf and, except for lookups, divides it by a
// reference taken earlier in the same run: cat for the map file, std::stable_sort for the lists.
// main first points the data folder at a temporary one and registers the engines and objects.
// MapPath then writes the shared map file on first use, so the map benchmarks can run in any order
// or alone. Setup, counters and release stay outside the manually timed parts.
constexpr int Entries = 100000;

// Created on the first call, which main makes, and deleted with its contents when the statics are
// destroyed after main returns.
QTemporaryDir& DataFolder()
{
    static QTemporaryDir folder;
    return folder;
}

double SecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Starts at 1e9 seconds, above any real run, so the first run replaces it; with runs at 0 or less
// the 1e9 itself comes back.
double Best(int runs, const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, SecondsOf(work));
    return best;
}

double CatSeconds(const QString& path)
{
    // Each timing includes starting the process. The output goes to the null device so no pipe is
    // measured, and the -1 waits without a timeout until cat has ended.
    return Best(5, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStandardPaths::findExecutable(u"cat"_s), { path });
        cat.waitForFinished(-1);
    });
}

QString Key(int i)
{
    // 7919 shares no factor with 100000, so i from 0 to 99999 yields each number exactly once, in
    // scrambled order: 0, 7919, 15838, and 2947 for i = 13. The largest product, about 792
    // million, still fits an int.
    return u"entry.%1.key"_s.arg(i * 7919 % Entries);
}

// The benchmark's map file, written once.
QString MapPath()
{
    static const QString path = [] {
        std::shared_ptr<CMapFile> map = GetMapFile(false, u"Bench"_s, true);
        // Odd entries hold a number and even ones a text, so both kinds of value are written and
        // read back.
        for (int i = 0; i < Entries; ++i)
            map->Table().SetInPlace(Key(i), i % 2 ? Variant(i) : Variant(u"value %1"_s.arg(i)));
        map->SetModified(true);
        map->Save();
        // The path is taken while the map is still held, before the store is freed.
        const QString saved = map->Path();
        FreeMapFileStore();
        return saved;
    }();
    return path;
}

void MapFileLoad(benchmark::State& state)
{
    const QString path = MapPath();
    const double cat = CatSeconds(path);
    for (auto _ : state) {
        std::shared_ptr<CMapFile> map;
        // Only this call is timed. With manual time the library reports what SetIterationTime
        // receives, so every iteration has to pass a figure.
        const double seconds = SecondsOf([&] { map = GetMapFile(false, u"Bench"_s, false); });
        state.SetIterationTime(seconds);
        state.counters["entries"] = map->GetCount();
        state.counters["bytes"] = double(QFile(path).size());
        state.counters["x_cat"] = seconds / cat;
        // The map is marked unmodified, let go and the store freed, in that order, so the next
        // iteration asks for it from an emptied store.
        map->SetModified(false);
        map.reset();
        FreeMapFileStore();
    }
}
BENCHMARK(MapFileLoad)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void MapFileLookup(benchmark::State& state)
{
    // Called only for its side effect: the file has to exist before GetMapFile asks for it without
    // the create flag used in MapPath.
    MapPath();
    std::shared_ptr<CMapFile> map = GetMapFile(false, u"Bench"_s, false);
    for (auto _ : state) {
        // Counts hits, 100000 when every key is present. Building each key is part of the measured
        // time.
        int found = 0;
        for (int i = 0; i < Entries; ++i)
            found += map->Table().Lookup(Key(i)).has_value();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * Entries);
    map->SetModified(false);
    map.reset();
    FreeMapFileStore();
}
BENCHMARK(MapFileLookup)->Iterations(5)->Unit(benchmark::kMillisecond);

void MapFileSave(benchmark::State& state)
{
    const QString path = MapPath();
    std::shared_ptr<CMapFile> map = GetMapFile(false, u"Bench"_s, false);
    const double cat = CatSeconds(path);
    for (auto _ : state) {
        // Raised again before each save, as MapPath does, and outside the timed lambda.
        map->SetModified(true);
        const double seconds = SecondsOf([&] { map->Save(); });
        state.SetIterationTime(seconds);
        state.counters["x_cat"] = seconds / cat;
    }
    map.reset();
    FreeMapFileStore();
}
BENCHMARK(MapFileSave)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

QStringList Texts()
{
    QStringList texts;
    // Every third text starts in lower case, so the sort has to ignore case to order them: "item
    // 0", "Item 7919", "Item 15838", "item 23757". The numbers are distinct, so no two texts
    // compare equal.
    for (int i = 0; i < Entries; ++i)
        texts.append((i % 3 ? u"Item "_s : u"item "_s) + QString::number(i * 7919 % Entries));
    return texts;
}

DispatchRef<CXList> ListOf(const QStringList& texts)
{
    DispatchRef<CXList> list(new CXList);
    for (const QString& text : texts)
        list->AddTailString(text);
    return list;
}

double StdSortSeconds(const QStringList& texts)
{
    return Best(3, [&] {
        // Every run starts from the unsorted order. The copy shares its data until the non-const
        // begin() detaches it, so the reference time includes duplicating the list's array.
        QStringList copy = texts;
        std::stable_sort(copy.begin(), copy.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    });
}

void ListSortBuiltIn(benchmark::State& state)
{
    const QStringList texts = Texts();
    const double reference = StdSortSeconds(texts);
    for (auto _ : state) {
        // A new list each time, built outside the timed part, because sorting reorders it in
        // place.
        DispatchRef<CXList> list = ListOf(texts);
        const double seconds = SecondsOf([&] { list->Sort(); });
        state.SetIterationTime(seconds);
        state.counters["x_std_stable_sort"] = seconds / reference;
    }
}
BENCHMARK(ListSortBuiltIn)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Prints what an engine reports, so a failing script says why.
class BenchSite final : public ScriptSiteCallbacks {
public:
    // The scripts name no host objects; the list reaches them as an argument.
    Dispatch* GetItemObject(const QString&) override { return nullptr; }
    void OnStateChange(ScriptState) override { }
    void OnScriptError(const ScriptError& error) override
    {
        fprintf(stderr, "script error: %s (line %u)\n", qPrintable(error.description), error.line & 0xFFFF);
    }
};

// Sorts the list inside a script of the language, through the script's own
// compare function.
void ScriptSort(benchmark::State& state, const QString& language, const QString& text)
{
    const QStringList texts = Texts();
    const double reference = StdSortSeconds(texts);
    std::unique_ptr<ScriptEngine> engine = ScriptEngineRegistry::Create(language);
    BenchSite site;
    // The site is set before parsing so that errors in the script text can be reported too.
    engine->SetScriptSite(&site);
    engine->ParseScriptText(text, 0, MakeScriptLineNumber(1, 1));
    engine->SetScriptState(ScriptState::Connected);
    const ScriptFunctionId sortIt = *engine->GetFunctionId(u"SortIt"_s);
    for (auto _ : state) {
        DispatchRef<CXList> list = ListOf(texts);
        ScriptCallStatus status = ScriptCallStatus::Ok;
        const double seconds = SecondsOf(
            [&] { status = engine->CallFunction(sortIt, { Variant(DispatchPtr(list)) }, nullptr); });
        if (status != ScriptCallStatus::Ok)
            state.SkipWithError("the script's sort failed");
        state.SetIterationTime(seconds);
        state.counters["x_std_stable_sort"] = seconds / reference;
        // Compares just the first two items, ignoring case: "item 0" before "Item 1" gives 1.
        state.counters["sorted"]
            = QString::compare(list->Item(0).StringValue(), list->Item(1).StringValue(), Qt::CaseInsensitive)
            <= 0;
    }
    // The site is declared after the engine and so destroyed before it; closing here ends the
    // engine's use of it while it still exists.
    engine->Close();
}

void ListSortJScriptCompare(benchmark::State& state)
{
    ScriptSort(state, u"JScript"_s,
        u"function SortIt(list) {\n"
        "  list.sort(function (a, b) { a = a.toLowerCase(); b = b.toLowerCase(); return a < b ? -1 : a > b ? "
        "1 : 0; });\n"
        "}\n"_s);
}
BENCHMARK(ListSortJScriptCompare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void ListSortVBScriptCompare(benchmark::State& state)
{
    ScriptSort(state, u"VBScript"_s,
        u"Function Cmp(a, b)\n"
        "  Cmp = StrComp(a, b, vbTextCompare)\n"
        "End Function\n"
        "Sub SortIt(list)\n"
        "  list.sort GetRef(\"Cmp\")\n"
        "End Sub\n"_s);
}
BENCHMARK(ListSortVBScriptCompare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CFolderLayout layout = CFolderLayout::Current();
    layout.data = DataFolder().path();
    CFolderLayout::Publish(layout);
    RegisterScriptEngines();
    RegisterScriptObjects();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeScriptObjectTables();
    return 0;
}
