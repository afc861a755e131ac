// Check Syntax, each figure beside HTML Tidy (`tidy -q -e`, which reports a
// page's markup problems) doing its check on the same pages in the same run:
//  - one page of a megabyte holding 200 KB of JavaScript in script blocks
//    and event handlers (the target is under a second);
//  - up to 10^4 real pages of the machine, for throughput: the folder that
//    CHECKER_BENCH_PAGES names, else documentation under /usr, /opt and the
//    home folder.
// The output goes to a stand-in of the output panel that keeps it, as the
// panel does.
//
//   checker_bench [benchmark options]

#include "BenchTools.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "checker/SyntaxCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

const QString PagePath = benchtools::ScratchDir() + u"/checker-bench-page.html"_s;
constexpr qsizetype PageBytes = 1024 * 1024;
constexpr qsizetype ScriptBytes = 200 * 1024;
constexpr int MaxRealPages = 10000;
constexpr qint64 MaxRealPageBytes = 2 * 1024 * 1024;

// Keeps what the check writes, as the output panel would.
class COutputKeeper final : public CMainFrameRequests {
public:
    COutputKeeper()
        : m_registration(&m_owner, *this)
    {
    }
    void WriteOutput(bool, const COutputTextRecord& record) override
    {
        text += record.text;
        if (record.appendMode == OUTPUT_APPEND_LINE)
            text += u"\r\n"_s;
    }
    QString text;

private:
    QObject m_owner;
    CMainFrameRegistration m_registration;
};

// A script block of functions that call one another, use the browser
// objects and strings, and make a few mistakes the check reports.
QString ScriptBlock(QRandomGenerator& random, int block, qsizetype bytes)
{
    QString script = u"<SCRIPT LANGUAGE=\"JavaScript\">\r\n<!--\r\n"_s;
    for (int f = 0; script.size() < bytes; ++f) {
        const QString name = u"f%1_%2"_s.arg(block).arg(f);
        script += u"function %1(a, b) {\r\n"_s.arg(name);
        script += u"\tvar total = a + b * %1\r\n"_s.arg(random.bounded(100));
        script += u"\tvar text = \"item \" + total\r\n"_s;
        script += u"\tif (text.length > %1) {\r\n\t\tdocument.write(text.toUpperCase())\r\n\t} else {\r\n"
                  u"\t\twindow.status = text.substring(0, 3)\r\n\t}\r\n"_s.arg(random.bounded(10));
        script += u"\tfor (var i = 0; i < total; i++) {\r\n\t\tcount%1 = Math.max(i, total)\r\n\t}\r\n"_s.arg(
            f % 7);
        if (f > 0)
            script += u"\treturn f%1_%2(total, a)\r\n"_s.arg(block).arg(f - 1);
        script += u"}\r\n"_s;
        if (f % 5 == 0)
            script += u"%1(1, 2)\r\nundefinedThing%2.call()\r\n"_s.arg(name).arg(f);
    }
    return script + u"// -->\r\n</SCRIPT>\r\n"_s;
}

QString MarkupBlock(QRandomGenerator& random, int row)
{
    QString html = u"<TABLE BORDER=1>\r\n"_s;
    for (int r = 0; r < 8; ++r) {
        html += u"<TR><TD><A HREF=\"page%1.html\" onClick=\"f0_0(%2, 1)\">link %1</A></TD>"_s.arg(row * 8 + r)
                    .arg(random.bounded(50));
        html += u"<TD><B>bold</B> <I>italic %1</I> text text text text text text text text</TD></TR>\r\n"_s
                    .arg(r);
    }
    html
        += u"</TABLE>\r\n<FORM NAME=\"form%1\"><INPUT TYPE=\"text\" NAME=\"field\" onChange=\"this.form.field"
           u".focus()\"><SELECT NAME=\"s\"><OPTION>one<OPTION>two</SELECT></FORM>\r\n"_s.arg(row);
    if (row % 10 == 0)
        html += u"<DIV><B>left open</DIV>\r\n"_s;
    return html;
}

// The page: scripts of ScriptBytes in all, markup around them up to PageBytes.
const QString& MegabytePage()
{
    static const QString page = [] {
        QRandomGenerator random(37);
        QString text = u"<HTML>\r\n<HEAD><TITLE>Bench</TITLE></HEAD>\r\n<BODY onLoad=\"f0_3(1, 2)\">\r\n"_s;
        const int blocks = 20;
        for (int block = 0; block < blocks; ++block)
            text += ScriptBlock(random, block, ScriptBytes / blocks);
        for (int row = 0; text.size() < PageBytes - 64; ++row)
            text += MarkupBlock(random, row);
        return text + u"</BODY>\r\n</HTML>\r\n"_s;
    }();
    return page;
}

void BM_CheckSyntaxOfAMegabytePage(benchmark::State& state)
{
    const QString& page = MegabytePage();
    QFile file(PagePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(page.toUtf8()) != page.toUtf8().size()) {
        state.SkipWithError("the page could not be written");
        return;
    }
    file.close();
    WarmPageCache(PagePath);
    const double tidy = ToolSeconds(u"tidy"_s, { u"-q"_s, u"-e"_s, PagePath });
    COutputKeeper output;
    double best = 1e9;
    for (auto _ : state) {
        output.text.clear();
        best = std::min(best, SecondsOf([&] { RunSyntaxCheck(page, PagePath, {}); }));
    }
    state.counters["page_bytes"] = double(page.size());
    state.counters["output_lines"] = double(output.text.count(u'\n'));
    state.counters["check_s"] = best;
    state.counters["check_s_target"] = 1;
    state.counters["tidy_s"] = tidy;
    state.counters["check_x_tidy"] = tidy > 0 ? best / tidy : 0;
}
BENCHMARK(BM_CheckSyntaxOfAMegabytePage)->Iterations(3)->Unit(benchmark::kMillisecond);

QStringList RealPages()
{
    QStringList pages;
    QStringList roots { u"/usr/share/doc"_s, u"/usr/share"_s, u"/usr/lib"_s, u"/opt"_s, QDir::homePath() };
    if (!qEnvironmentVariableIsEmpty("CHECKER_BENCH_PAGES"))
        roots = { qEnvironmentVariable("CHECKER_BENCH_PAGES") };
    for (const QString& root : roots) {
        QDirIterator files(
            root, { u"*.html"_s, u"*.htm"_s }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext() && pages.size() < MaxRealPages) {
            const QString path = files.next();
            const QFileInfo info(path);
            if (info.size() > 0 && info.size() <= MaxRealPageBytes && !pages.contains(path))
                pages.append(path);
        }
    }
    return pages;
}

// Tidy over the pages in batches, one process per batch as a user would run it.
double TidySeconds(const QStringList& pages)
{
    constexpr qsizetype Batch = 250;
    double seconds = 0;
    for (qsizetype from = 0; from < pages.size(); from += Batch)
        seconds += ToolSeconds(u"tidy"_s, QStringList { u"-q"_s, u"-e"_s } + pages.mid(from, Batch), 1);
    return seconds;
}

void BM_CheckSyntaxOfRealPages(benchmark::State& state)
{
    const QStringList pages = RealPages();
    if (pages.isEmpty()) {
        state.SkipWithError("no HTML pages found");
        return;
    }
    std::vector<std::pair<QString, QString>> texts;
    qint64 bytes = 0;
    for (const QString& path : pages) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        bytes += data.size();
        texts.emplace_back(path, QString::fromUtf8(data));
    }
    const double tidy = TidySeconds(pages);
    COutputKeeper output;
    double seconds = 0;
    for (auto _ : state) {
        seconds = SecondsOf([&] {
            for (const auto& [path, text] : texts) {
                output.text.clear();
                RunSyntaxCheck(text, path, {});
            }
        });
    }
    state.counters["pages"] = double(texts.size());
    state.counters["megabytes"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["check_s"] = seconds;
    state.counters["tidy_s"] = tidy;
    state.counters["check_x_tidy"] = tidy > 0 ? seconds / tidy : 0;
    state.counters["pages_per_s"] = seconds > 0 ? double(texts.size()) / seconds : 0;
}
BENCHMARK(BM_CheckSyntaxOfRealPages)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
