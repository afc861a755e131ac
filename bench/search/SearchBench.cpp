// Regular-expression search over the whole line store of a 100 MB file of
// 33-character lines, against `grep -cE` with the same pattern on the same
// file, measured in the same run. Both count the lines that hold a match.
//
//   search_bench [--size-mb=N] [benchmark options]

#include "editor/LineEditSite.h"
#include "editor/LineIndex.h"
#include "editor/RegexSearch.h"
#include "editor/TextLine.h"
#include "editor/TextLinePool.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

class CBenchSite : public CLineEditSite, public CSearchSite
{
public:
    CTabSettings TabSettings() const override { return {}; }
    void RecolorLine(CTextLine&, int) override {}
    void LineNeedsScan(int) override {}
    void LineLengthDidChange(int) override {}
    void LineNeedsRepaint(CTextLine&) override {}
    const CLineIndex& SearchLineIndex() const override { return index; }
    bool IsWordDelimiter(QChar c) const override { return !c.isLetterOrNumber() && c != u'_'; }

    CLineIndex index;
};

struct Pattern
{
    const char* name;
    QString text;
    RegexCase matchCase = RegexCase::Sensitive;
};

// A literal-led pattern that few lines match, one that many lines match, one
// whose only literal is one character inside it, one with no literal at all
// (the expression engine walks the whole store), and a rare one ignoring case.
const Pattern Patterns[] = {
    {"rare-literal", u"foo[0-9]+bar"_s},
    {"common-literal", u"id_[0-9]{3}"_s},
    {"inner-literal", u"[0-9]{4}-[a-z]{2}"_s},
    {"no-literal", u"[a-z_][0-9]{4}\\b"_s},
    {"rare-ignore-case", u"FOO[0-9]+Bar"_s, RegexCase::Insensitive},
};

QString g_path;
CBenchSite* g_site = nullptr;
std::map<std::string, double> g_store;
std::map<std::string, double> g_grep;
std::map<std::string, qint64> g_counts;

// 33 characters of words, identifiers and numbers per line, fixed seed.
QByteArray GenerateFile(qint64 bytes)
{
    static const char* const words[] = {"alpha", "beta", "gamma", "delta", "value", "index", "count", "total",
                                        "name", "item", "list", "node", "text", "line", "word", "page"};
    QRandomGenerator random(42);
    QByteArray data;
    data.reserve(bytes + 64);
    QByteArray line;
    while (data.size() < bytes) {
        line.clear();
        while (line.size() < 33) {
            const quint32 kind = random.bounded(100);
            if (kind < 2)
                line += "foo" + QByteArray::number(random.bounded(100)) + "bar";
            else if (kind < 20)
                line += "id_" + QByteArray::number(random.bounded(10, 9999));
            else if (kind < 25)
                line += QByteArray::number(random.bounded(1000, 9999)) + "-" + char('a' + random.bounded(26)) + char('a' + random.bounded(26));
            else
                line += words[random.bounded(16)];
            line += ' ';
        }
        line.truncate(33);
        data += line;
        data += '\n';
    }
    return data;
}

void BuildStore(const QByteArray& data)
{
    const qsizetype lineCount = data.count('\n');
    g_site->index.Reserve(1 << 20, int(lineCount));
    CTextLine* previous = nullptr;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        line->SetText(QLatin1StringView(data.constData() + start, end - start), 4, *g_site, Recolor::Later);
        g_site->index.AppendLine(line, previous);
        previous = line;
        start = end + 1;
    }
}

// Lines holding a match: after each match the search goes on at the next line.
qint64 CountMatchingLines(CRegexSearch& search)
{
    qint64 lines = 0;
    CTextPos from{0, 0};
    while (const CSearchResult result = search.FindNextInLinesToEnd(*g_site, from)) {
        ++lines;
        from = {result.range.end.m_line + 1, 0};
    }
    return lines;
}

void StoreSearch(benchmark::State& state, const Pattern& pattern)
{
    auto search = CreateRegexSearch(pattern.text, pattern.matchCase, WholeWord::No);
    search->SetTimeLimit(std::chrono::hours(1));
    qint64 count = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        count = CountMatchingLines(*search);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        auto& best = g_store[pattern.name];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    state.counters["lines"] = double(count);
    g_counts[std::string(pattern.name) + "/store"] = count;
}

// Find Previous from the end of the store: a near match, and a pattern that
// never matches, which costs one forward pass over the whole store (widened
// window by window) and is set against one forward search over it.
const QString NearPattern = u"foo[0-9]+bar"_s;
const QString AbsentPattern = u"foo[0-9]+baz"_s;

void FindPrevious(benchmark::State& state, const QString& pattern, const char* key)
{
    auto search = CreateRegexSearch(pattern, RegexCase::Sensitive, WholeWord::No);
    search->SetTimeLimit(std::chrono::hours(1));
    const CTextPos end{g_site->index.LastLine(), g_site->index.GetLine(g_site->index.LastLine())->Length()};
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(search->FindPreviousInLines(*g_site, end));
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        auto& best = g_store[key];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
}

void ForwardScan(benchmark::State& state, const QString& pattern, const char* key)
{
    auto search = CreateRegexSearch(pattern, RegexCase::Sensitive, WholeWord::No);
    search->SetTimeLimit(std::chrono::hours(1));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(search->FindNextInLinesToEnd(*g_site, {0, 0}));
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        auto& best = g_store[key];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
}

void GrepCount(benchmark::State& state, const Pattern& pattern)
{
    qint64 count = 0;
    for (auto _ : state) {
        QProcess grep;
        grep.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        grep.start(u"grep"_s, {pattern.matchCase == RegexCase::Insensitive ? u"-ciE"_s : u"-cE"_s, pattern.text, g_path});
        grep.waitForFinished(-1);
        const double seconds = clock.nsecsElapsed() / 1e9;
        count = grep.readAllStandardOutput().trimmed().toLongLong();
        state.SetIterationTime(seconds);
        auto& best = g_grep[pattern.name];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    state.counters["lines"] = double(count);
    g_counts[std::string(pattern.name) + "/grep"] = count;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 megabytes = 100;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--size-mb=", 10) == 0)
            megabytes = QByteArray(argv[i] + 10).toLongLong();
    }
    QTemporaryDir folder;
    g_path = folder.filePath(u"lines.txt"_s);
    const QByteArray data = GenerateFile(megabytes << 20);
    QFile file(g_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return 1;
    file.close();
    CBenchSite site;
    g_site = &site;
    QElapsedTimer clock;
    clock.start();
    BuildStore(data);
    std::printf("store of %lld lines built in %.2f s\n", static_cast<long long>(site.index.LastLine() + 1),
                clock.nsecsElapsed() / 1e9);

    for (const Pattern& pattern : Patterns) {
        benchmark::RegisterBenchmark((std::string("StoreSearch/") + pattern.name).c_str(), StoreSearch, pattern)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("GrepCount/") + pattern.name).c_str(), GrepCount, pattern)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    using Run = void (*)(benchmark::State&, const QString&, const char*);
    const std::tuple<const char*, Run, QString, const char*> others[] = {
        {"FindPrevious/near", FindPrevious, NearPattern, "previous-near"},
        {"FindPrevious/absent", FindPrevious, AbsentPattern, "previous-absent"},
        {"ForwardScan/absent", ForwardScan, AbsentPattern, "forward-absent"}};
    for (const auto& [name, function, pattern, key] : others) {
        benchmark::RegisterBenchmark(name, function, pattern, key)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-16s %12s %12s %8s  %s\n", "pattern", "store (ms)", "grep (ms)", "ratio", "matching lines");
    for (const Pattern& pattern : Patterns) {
        const double store = g_store[pattern.name];
        const double grep = g_grep[pattern.name];
        const qint64 storeCount = g_counts[std::string(pattern.name) + "/store"];
        const qint64 grepCount = g_counts[std::string(pattern.name) + "/grep"];
        std::printf("%-16s %12.1f %12.1f %8.2f  %lld%s\n", pattern.name, store * 1e3, grep * 1e3,
                    grep > 0 ? store / grep : 0.0, static_cast<long long>(storeCount),
                    storeCount == grepCount ? "" : " (grep counts differently!)");
    }
    const double absentBack = g_store["previous-absent"];
    const double absentForward = g_store["forward-absent"];
    std::printf("\nFind Previous from the end: near match %.3f ms; no match %.1f ms, %.2f x one forward search "
                "over the whole store (%.1f ms)\n",
                g_store["previous-near"] * 1e3, absentBack * 1e3, absentForward > 0 ? absentBack / absentForward : 0.0,
                absentForward * 1e3);
    return 0;
}
