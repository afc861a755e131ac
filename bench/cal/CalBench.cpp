// CAL templates beside Jinja2, the usual template engine, each comparison
// running both sides the same way in the same run:
// - CompileBesideJinja2: a 1 MB template read from its file and compiled into
//   its program (Jinja2: into its Python source); the best of five warm runs
//   of each, in processor time, both pinned to the same core.
// - TablePageFirstRender, TablePageWarm: a page with a 10^4-row table made
//   through the program's own path (an Application CAL context compiles the
//   template and generates the page into a file; Jinja2 loads, compiles and
//   renders the same page into a file). The first render of a fresh process of
//   each side (the best of five processes), and the best of five warm renders
//   in one process of each; processor time, both pinned to the same core.
//   Target: within 2x Jinja2 in both.
// Jinja2 is the Debian package python3-jinja2 (scripts/install-deps) under the
// system's python3; without it the Jinja2 figures are 0 and no ratio is given.

#include "BenchTools.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripthost/cal/CalCompiler.h"
#include "scripting/objects/ScriptObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sched.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr int Rounds = 5;
constexpr double PageTarget = 2.0;
const char FirstRenderOption[] = "--first-render";

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// ---- Pinning and timing.

// The core both sides of a comparison run on: the last one this process may use.
int BenchCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int core = CPU_SETSIZE - 1; core >= 0; --core) {
        if (CPU_ISSET(core, &allowed))
            return core;
    }
    return 0;
}

void PinToCore(int core)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// The processor time of one run of the work.
double CpuSecondsOf(const std::function<void()>& work)
{
    const double start = benchtools::ProcessCpuSeconds();
    work();
    return benchtools::ProcessCpuSeconds() - start;
}

double BestCpuSeconds(int runs, const std::function<void()>& work)
{
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const double seconds = CpuSecondsOf(work);
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The system's python3, which the Debian package of Jinja2 serves; any
// python3 on the path when there is none.
QString Python()
{
    const QString system = u"/usr/bin/python3"_s;
    return QFileInfo(system).isExecutable() ? system : QStandardPaths::findExecutable(u"python3"_s);
}

// Runs a Python script with the core and the arguments; the first number it
// prints, or 0 when it fails (no Jinja2).
double PythonSeconds(const char* script, const QStringList& arguments)
{
    QProcess python;
    python.start(Python(), QStringList { u"-c"_s, QString::fromUtf8(script) } + arguments);
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return 0;
    return QString::fromUtf8(python.readAllStandardOutput()).split(u' ').value(0).toDouble();
}

void ReportRatio(benchmark::State& state, double ours, double jinja, double target)
{
    state.counters["ours_cpu_ms"] = ours * 1000;
    state.counters["jinja2_cpu_ms"] = jinja * 1000;
    state.counters["ratio_to_jinja2"] = jinja > 0 ? ours / jinja : 0;
    if (target > 0)
        state.counters["target_ratio"] = target;
}

// ---- Compiling a 1 MB template.

// Text, references, conditions, loops and comments, repeated to 1 MB; the
// Jinja2 block says the same in its own syntax.
QByteArray MegabyteTemplate(const QByteArray& block)
{
    QByteArray text;
    while (text.size() < 1024 * 1024)
        text += block;
    return text;
}

const char CalBlock[] = "<div class=\"item\">Name: $.name and $(title)s</div>\n"
                        "#if (${$.count > 2})\n"
                        "  <p>Many: ${$.count * 2}</p>\n"
                        "#else\n"
                        "  <p>Few</p>\n"
                        "#end\n"
                        "## a comment line that goes into the program\n"
                        "#foreach ($i in $.items inc)\n"
                        "  <li>$i: ${$.items[i]}</li>\n"
                        "#end\n"
                        "Plain text with \\#escapes\\$ and a long tail of ordinary words.\n";

const char JinjaBlock[] = "<div class=\"item\">Name: {{ data.name }} and {{ title }}s</div>\n"
                          "{% if data.count > 2 %}\n"
                          "  <p>Many: {{ data.count * 2 }}</p>\n"
                          "{% else %}\n"
                          "  <p>Few</p>\n"
                          "{% endif %}\n"
                          "{# a comment line #}\n"
                          "{% for i in range(data.items|length) %}\n"
                          "  <li>{{ i }}: {{ data.items[i] }}</li>\n"
                          "{% endfor %}\n"
                          "Plain text with #escapes$ and a long tail of ordinary words.\n";

const char JinjaCompileScript[] = R"py(
import os, sys, time, jinja2
os.sched_setaffinity(0, {int(sys.argv[1])})
path, runs = sys.argv[2], int(sys.argv[3])
environment = jinja2.Environment()
best = None
for run in range(runs):
    start = time.process_time()
    with open(path, encoding="utf-8") as template:
        program = environment.compile(template.read(), raw=True)
    seconds = time.process_time() - start
    best = seconds if best is None else min(best, seconds)
print(best, len(program))
)py";

void CompileBesideJinja2(benchmark::State& state)
{
    const int core = BenchCore();
    const QString ours = benchtools::ScratchDir() + u"/big.html-template"_s;
    const QString theirs = benchtools::ScratchDir() + u"/big.jinja"_s;
    WriteFile(ours, MegabyteTemplate(CalBlock));
    WriteFile(theirs, MegabyteTemplate(JinjaBlock));
    PinToCore(core);
    qsizetype programSize = 0;
    double seconds = 0;
    for (auto _ : state) {
        seconds = BestCpuSeconds(Rounds, [&] {
            CCALCompiler compiler(0, nullptr);
            programSize = compiler.CompileTemplateText(ours, QString()).size();
        });
    }
    const double jinja
        = PythonSeconds(JinjaCompileScript, { QString::number(core), theirs, QString::number(Rounds) });
    state.counters["program_kchars"] = double(programSize) / 1000;
    ReportRatio(state, seconds, jinja, 0);
}
BENCHMARK(CompileBesideJinja2)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- A page with a 10^4-row table.

const char TableTemplate[] = "#{ ${var rows = []; for (var n = 0; n < 10000; n++) rows.push({name: \"row\" + "
                             "n, value: n}); $.rows = rows;} }\n"
                             "<table>\n"
                             "#foreach ($i in $.rows inc)\n"
                             "  <tr><td>${$.rows[i].name}</td><td>${$.rows[i].value}</td></tr>\n"
                             "#end\n"
                             "</table>\n";

// What a generator script does: an Application context for the template,
// lines ending in a line feed, the program compiled and run into the file.
const char RenderScript[] = "!!Script\n"
                            "function Render(templatePath, outputPath)\n"
                            "{\n"
                            "    var context = Application.newCALContext(templatePath);\n"
                            "    context.data.system = { defaultEOL: 32 };\n"
                            "    context.apply([templatePath], outputPath, true);\n"
                            "}\n"
                            "!!/Script\n";

// The same page in Jinja2: rows made, template loaded from its file,
// compiled, rendered and written. With "warm", the best of several renders
// in this process; otherwise the first one.
const char JinjaRenderScript[] = R"py(
import os, sys, time, jinja2
os.sched_setaffinity(0, {int(sys.argv[1])})
folder, output, runs = sys.argv[2], sys.argv[3], int(sys.argv[4])
best = None
for run in range(runs):
    start = time.process_time()
    rows = [{"name": "row%d" % n, "value": n} for n in range(10000)]
    environment = jinja2.Environment(loader=jinja2.FileSystemLoader(folder))
    page = environment.get_template("table.jinja").render(rows=rows)
    with open(output, "w", encoding="utf-8") as out:
        out.write(page)
    seconds = time.process_time() - start
    best = seconds if best is None else min(best, seconds)
print(best, len(page))
)py";

const char JinjaTable[] = "<table>\n"
                          "{% for r in rows %}  <tr><td>{{ r.name }}</td><td>{{ r.value }}</td></tr>\n"
                          "{% endfor %}</table>\n";

struct PageFiles {
    QString templatePath;
    QString script;
    QString output;
};

PageFiles WritePageFiles(const QString& folder)
{
    WriteFile(folder + u"/table.html-template"_s, TableTemplate);
    WriteFile(folder + u"/table.jinja"_s, JinjaTable);
    WriteFile(folder + u"/Render.script"_s, RenderScript);
    return { folder + u"/table.html-template"_s, folder + u"/Render.script"_s, folder + u"/table.html"_s };
}

void StartScripting()
{
    RegisterScriptEngines();
    RegisterScriptObjects();
}

double RenderPage(const PageFiles& files)
{
    const Variant templatePath(files.templatePath);
    const Variant output(files.output);
    return CpuSecondsOf(
        [&] { RunScriptFunction(u"Render"_s, files.script, nullptr, &templatePath, &output); });
}

// The best first render of fresh processes of this program.
double OurFirstRender(int core, const QString& folder)
{
    double best = 0;
    for (int run = 0; run < Rounds; ++run) {
        QProcess fresh;
        fresh.start(QCoreApplication::applicationFilePath(),
            { QString::fromLatin1(FirstRenderOption), QString::number(core), folder });
        if (!fresh.waitForFinished(600000) || fresh.exitCode() != 0)
            return 0;
        const double seconds = QString::fromUtf8(fresh.readAllStandardOutput()).toDouble();
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

double JinjaFirstRender(int core, const QString& folder, const QString& output)
{
    double best = 0;
    for (int run = 0; run < Rounds; ++run) {
        const double seconds
            = PythonSeconds(JinjaRenderScript, { QString::number(core), folder, output, u"1"_s });
        if (seconds == 0)
            return 0;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void TablePageFirstRender(benchmark::State& state)
{
    const int core = BenchCore();
    const QString folder = benchtools::ScratchDir() + u"/first"_s;
    QDir().mkpath(folder);
    const PageFiles files = WritePageFiles(folder);
    double ours = 0;
    for (auto _ : state)
        ours = OurFirstRender(core, folder);
    const double jinja = JinjaFirstRender(core, folder, folder + u"/jinja.html"_s);
    state.counters["page_kbytes"] = double(QFileInfo(files.output).size()) / 1000;
    ReportRatio(state, ours, jinja, PageTarget);
}
BENCHMARK(TablePageFirstRender)->Unit(benchmark::kMillisecond)->Iterations(1);

void TablePageWarm(benchmark::State& state)
{
    const int core = BenchCore();
    const QString folder = benchtools::ScratchDir() + u"/warm"_s;
    QDir().mkpath(folder);
    const PageFiles files = WritePageFiles(folder);
    StartScripting();
    PinToCore(core);
    RenderPage(files);
    double ours = 0;
    for (auto _ : state) {
        for (int run = 0; run < Rounds; ++run) {
            const double seconds = RenderPage(files);
            ours = run == 0 ? seconds : std::min(ours, seconds);
        }
    }
    const double jinja = PythonSeconds(JinjaRenderScript,
        { QString::number(core), folder, folder + u"/jinja.html"_s, QString::number(Rounds + 1) });
    state.counters["page_kbytes"] = double(QFileInfo(files.output).size()) / 1000;
    ReportRatio(state, ours, jinja, PageTarget);
    DeleteAllScriptCacheEntries();
}
BENCHMARK(TablePageWarm)->Unit(benchmark::kMillisecond)->Iterations(1);

// One first render in this fresh process: prints its processor time.
int FirstRenderProcess(int core, const QString& folder)
{
    PinToCore(core);
    StartScripting();
    const PageFiles files { folder + u"/table.html-template"_s, folder + u"/Render.script"_s,
        folder + u"/table.html"_s };
    const double seconds = RenderPage(files);
    std::printf("%.6f\n", seconds);
    return QFileInfo(files.output).size() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], FirstRenderOption) == 0)
        return FirstRenderProcess(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
