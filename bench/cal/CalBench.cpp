// CAL templates: compiling a 1 MB template into its generator program, and
// generating a page with a 10^4-row table from data (compile and run on our
// JScript engine) beside the same page rendered by Jinja2 in the same run.
// Targets: the compile under 100 ms; the page within 2x Jinja2's time.

#include "BenchTools.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripthost/cal/CalCompiler.h"
#include "scripting/objects/cal/CalContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Text, references, conditions, loops and comments, repeated to 1 MB.
QByteArray MegabyteTemplate()
{
    const QByteArray block = "<div class=\"item\">Name: $.name and $(title)s</div>\n"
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
    QByteArray text;
    while (text.size() < 1024 * 1024)
        text += block;
    return text;
}

void CompileMegabyteTemplate(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"big.html-template"_s);
    WriteFile(path, MegabyteTemplate());
    qint64 programBytes = 0;
    for (auto _ : state) {
        CCALCompiler compiler(0, nullptr);
        const QString program = compiler.CompileTemplateText(path, QString());
        programBytes = program.size();
        benchmark::DoNotOptimize(program);
    }
    state.counters["program_kchars"] = double(programBytes) / 1000;
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(CompileMegabyteTemplate)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int Rows = 10000;

const char TableTemplate[] = "#{ ${var rows = []; for (var n = 0; n < 10000; n++) rows.push({name: \"row\" + "
                             "n, value: n}); $.rows = rows;} }\n"
                             "<table>\n"
                             "#foreach ($i in $.rows inc)\n"
                             "  <tr><td>${$.rows[i].name}</td><td>${$.rows[i].value}</td></tr>\n"
                             "#end\n"
                             "</table>\n";

const char JinjaScript[] = R"py(
import time, jinja2
start = time.perf_counter()
rows = [{"name": "row%d" % n, "value": n} for n in range(10000)]
template = jinja2.Template("<table>\n{% for r in rows %}  <tr><td>{{ r.name }}</td><td>{{ r.value }}</td></tr>\n{% endfor %}</table>\n")
page = template.render(rows=rows)
print(time.perf_counter() - start, len(page))
)py";

// Jinja2's own time for the same page (its import excluded), or 0 without it.
double JinjaSeconds()
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess python;
        python.start(u"python3"_s, { u"-c"_s, QString::fromUtf8(JinjaScript) });
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            return 0;
        const double seconds
            = QString::fromUtf8(python.readAllStandardOutput()).split(u' ').value(0).toDouble();
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void TablePageBesideJinja(benchmark::State& state)
{
    RegisterScriptEngines();
    QTemporaryDir folder;
    const QString path = folder.filePath(u"table.html-template"_s);
    WriteFile(path, TableTemplate);
    qsizetype pageSize = 0;
    double ours = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        DispatchRef<CXCALContext> context(new CXCALContext(path));
        context->OpenOutput(Variant(), Variant(std::int32_t(8 | 32)));
        const std::optional<QString> program = context->EnsureCompiled(path, true);
        const Variant self(DispatchPtr(context.get()));
        RunScriptFunction(u"Generate"_s, program.value_or(QString()), nullptr, &self);
        pageSize = context->CloseOutput().ToText().ValueOr(QString()).size();
        const double seconds = timer.nsecsElapsed() / 1e9;
        ours = ours == 0 ? seconds : std::min(ours, seconds);
    }
    const double jinja = JinjaSeconds();
    state.counters["rows"] = Rows;
    state.counters["page_kchars"] = double(pageSize) / 1000;
    state.counters["ours_ms"] = ours * 1000;
    state.counters["jinja2_ms"] = jinja * 1000;
    state.counters["ratio_to_jinja2"] = jinja > 0 ? ours / jinja : 0;
    DeleteAllScriptCacheEntries();
}
BENCHMARK(TablePageBesideJinja)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
