// Regular-expression search over the whole line store of a 100 MB file of
// 33-character lines, against `grep -cE` with the same pattern on the same
// file, measured in the same run. Both count the lines that hold a match.
// A second, smaller corpus puts a character beyond Latin-1 on every line (and
// one beyond the Basic Multilingual Plane on every eighth), so that the store
// holds UTF-16 lines and the Unicode paths are measured too.
//
//   search_bench [--size-mb=N] [benchmark options]

#include "text/LineEditSite.h"
#include "text/LineIndex.h"
#include "text/RegexSearch.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One object stands in for both roles: the site that lines are given when their text is set, and
// the site that searches read from. Edit notices are dropped, since the store does not change once
// it is built.
class CBenchSite : public CLineEditSite, public CSearchSite {
public:
    CTabSettings TabSettings() const override { return {}; }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int) override { }
    void LineNeedsRepaint(CTextLine&) override { }
    const CLineIndex& SearchLineIndex() const override { return index; }
    bool IsWordDelimiter(QChar c) const override { return !c.isLetterOrNumber() && c != u'_'; }

    CLineIndex index;
};

// The text goes unchanged to both the store's search and grep, so it has to mean the same in both
// syntaxes; otherwise the two line counts differ and the table says so.
struct Pattern {
    const char* name;
    QString text;
    RegexCase matchCase = RegexCase::Sensitive;
};

// A literal-led pattern that few lines match, one that many lines match, one
// whose only literal is one character inside it, one with no literal at all
// (the expression engine walks the whole store), and a rare one ignoring case.
const Pattern Patterns[] = {
    { "rare-literal", u"foo[0-9]+bar"_s },
    { "common-literal", u"id_[0-9]{3}"_s },
    { "inner-literal", u"[0-9]{4}-[a-z]{2}"_s },
    { "no-literal", u"[a-z_][0-9]{4}\\b"_s },
    { "rare-ignore-case", u"FOO[0-9]+Bar"_s, RegexCase::Insensitive },
};

// One generated file and the store built from it.
struct Corpus {
    // Names the corpus's text file and forms the first half of every result key.
    const char* name;
    QString path;
    CBenchSite site;
};

// Registered benchmarks keep raw pointers to these entries, so each corpus is allocated on its own
// and its address holds while the vector grows. The first entry is the one that the Find Previous
// and forward runs use.
std::vector<std::unique_ptr<Corpus>> g_corpora;
// Best time in seconds by key. An entry made by operator[] starts at 0, which the timing code
// reads as "not measured yet".
std::map<std::string, double> g_store;
std::map<std::string, double> g_grep;
// Matching lines by result key with "/store" or "/grep" appended, so that both counts of one pair
// can be compared.
std::map<std::string, qint64> g_counts;

enum class Characters { Ascii, Unicode };

// 33 characters of words, identifiers and numbers per line, fixed seed.
QByteArray GenerateFile(qint64 bytes, Characters characters)
{
    static const char* const words[] = { "alpha", "beta", "gamma", "delta", "value", "index", "count",
        "total", "name", "item", "list", "node", "text", "line", "word", "page" };
    QRandomGenerator random(42);
    QByteArray data;
    // The loop tests the size before adding a line, so the data can run past the target by almost
    // one line. The longest line is 39 bytes (31 ASCII, 7 for the two wide characters, 1 newline),
    // which the spare 64 cover.
    data.reserve(bytes + 64);
    QByteArray line;
    for (qint64 number = 0; data.size() < bytes; ++number) {
        line.clear();
        while (line.size() < 33) {
            const quint32 kind = random.bounded(100);
            // Out of 100 draws, 2 give foo…bar, 18 an id_, 5 a number with two letters and 75 a
            // plain word. The upper bound of bounded() is exclusive, so an id_ number runs from 10
            // to 9998; "id_57" has too few digits for the common-literal pattern.
            if (kind < 2)
                line += "foo" + QByteArray::number(random.bounded(100)) + "bar";
            else if (kind < 20)
                line += "id_" + QByteArray::number(random.bounded(10, 9999));
            else if (kind < 25)
                line += QByteArray::number(random.bounded(1000, 9999)) + "-" + char('a' + random.bounded(26))
                    + char('a' + random.bounded(26));
            else
                line += words[random.bounded(16)];
            line += ' ';
        }
        // The cut can fall inside a token: "foo12bar" starting at column 30 leaves only "foo",
        // which no longer matches.
        line.truncate(33);
        // Replaces as many leading characters as it puts in, so the line still has 33 characters,
        // though 35 or 38 bytes. A token at the start of the line loses its first letters this
        // way.
        if (characters == Characters::Unicode)
            line.replace(0, number % 8 == 0 ? 2 : 1,
                number % 8 == 0 ? "\xE2\x82\xAC\xF0\x9F\x9A\x80" : "\xE2\x82\xAC");
        data += line;
        data += '\n';
    }
    return data;
}

// Every generated line ends in a newline, so the loop stops right after the last one and adds no
// empty line at the end. The store thus has the same lines that grep sees in the file.
void BuildStore(CBenchSite& site, const QByteArray& data)
{
    site.index.Reserve(1 << 20, int(data.count('\n')));
    CTextLine* previous = nullptr;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        const QByteArrayView bytes(data.constData() + start, end - start);
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        // Bytes below 0x80 mean the same in Latin-1 and UTF-8, so such a line needs no decoding.
        // The cast matters where char is signed: 0xE2 would be negative there and pass as ASCII.
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
            line->SetText(QLatin1StringView(bytes), 4, site, Recolor::Later);
        else
            line->SetText(QString::fromUtf8(bytes), 4, site, Recolor::Later);
        site.index.AppendLine(line, previous);
        previous = line;
        start = end + 1;
    }
}

// Lines holding a match: after each match the search goes on at the next line.
qint64 CountMatchingLines(CRegexSearch& search, const CBenchSite& site)
{
    qint64 lines = 0;
    CTextPos from { 0, 0 };
    while (const CSearchResult result = search.FindNextInLinesToEnd(site, from)) {
        ++lines;
        // Moving to the next line counts a line with several matches once, as grep -c does. After
        // a match on the last line this position lies past the store, and the loop relies on the
        // search finding nothing there.
        from = { result.range.end.m_line + 1, 0 };
    }
    return lines;
}

// Gives "ascii/rare-literal", for example. Registration, timing and the final table all build the
// key here, so they agree on it.
std::string Key(const Corpus& corpus, const Pattern& pattern)
{
    return std::string(corpus.name) + "/" + pattern.name;
}

void StoreSearch(benchmark::State& state, const Corpus* corpus, const Pattern* pattern)
{
    // Created before the clock starts, so preparing the pattern is not part of the time, whereas
    // grep's time includes starting its process.
    auto search = CreateRegexSearch(pattern->text, pattern->matchCase, WholeWord::No);
    search->SetTimeLimit(std::chrono::hours(1));
    qint64 count = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        count = CountMatchingLines(*search, corpus->site);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        auto& best = g_store[Key(*corpus, *pattern)];
        // Keeps the fastest iteration: 0 becomes 0.42, then 0.40 replaces it, and a later 0.45
        // changes nothing.
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    state.counters["lines"] = double(count);
    g_counts[Key(*corpus, *pattern) + "/store"] = count;
}

void GrepCount(benchmark::State& state, const Corpus* corpus, const Pattern* pattern)
{
    qint64 count = 0;
    for (auto _ : state) {
        QProcess grep;
        // Only standard output is parsed for the count; grep's messages go to this program's own
        // error stream.
        grep.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        // The arguments go to grep without a shell, so brackets and backslashes in the pattern
        // need no quoting.
        grep.start(u"grep"_s,
            { pattern->matchCase == RegexCase::Insensitive ? u"-ciE"_s : u"-cE"_s, pattern->text,
                corpus->path });
        grep.waitForFinished(-1);
        const double seconds = clock.nsecsElapsed() / 1e9;
        // Text that is not a number, or no output at all, gives 0.
        count = grep.readAllStandardOutput().trimmed().toLongLong();
        state.SetIterationTime(seconds);
        auto& best = g_grep[Key(*corpus, *pattern)];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    state.counters["lines"] = double(count);
    g_counts[Key(*corpus, *pattern) + "/grep"] = count;
}

// Find Previous from the end of the store: a near match, and a pattern that
// never matches, which costs one forward pass over the whole store (widened
// window by window) and is set against one forward search over it.
const QString NearPattern = u"foo[0-9]+bar"_s;
// The generator follows "foo" and its digits with "bar" or the cut end of the line, so this cannot
// match.
const QString AbsentPattern = u"foo[0-9]+baz"_s;

void FindPrevious(benchmark::State& state, const QString& pattern, const char* key)
{
    const CBenchSite& site = g_corpora.front()->site;
    auto search = CreateRegexSearch(pattern, RegexCase::Sensitive, WholeWord::No);
    search->SetTimeLimit(std::chrono::hours(1));
    // The position after the last character of the last line, so that the whole store lies before
    // it.
    const CTextPos end { site.index.LastLine(), site.index.GetLine(site.index.LastLine())->Length() };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(search->FindPreviousInLines(site, end));
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        auto& best = g_store[key];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
}

// With a pattern that never matches, a single call has to go through the whole store, which gives
// the yardstick for the failing Find Previous.
void ForwardScan(benchmark::State& state, const QString& pattern, const char* key)
{
    const CBenchSite& site = g_corpora.front()->site;
    auto search = CreateRegexSearch(pattern, RegexCase::Sensitive, WholeWord::No);
    search->SetTimeLimit(std::chrono::hours(1));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(search->FindNextInLinesToEnd(site, { 0, 0 }));
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        auto& best = g_store[key];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
}

// Writes the file and builds the store from the same bytes. The corpus joins the global list only
// after both are done, and a file that cannot be opened or fully written returns false.
bool AddCorpus(const char* name, const QTemporaryDir& folder, qint64 bytes, Characters characters)
{
    auto corpus = std::make_unique<Corpus>();
    corpus->name = name;
    corpus->path = folder.filePath(QString::fromLatin1(name) + u".txt"_s);
    const QByteArray data = GenerateFile(bytes, characters);
    QFile file(corpus->path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    QElapsedTimer clock;
    // Times the building alone, without generating the text or writing the file.
    clock.start();
    BuildStore(corpus->site, data);
    std::printf("%s: store of %lld lines (%.0f MB) built in %.2f s\n", name,
        static_cast<long long>(corpus->site.index.LastLine() + 1), data.size() / 1048576.0,
        clock.nsecsElapsed() / 1e9);
    g_corpora.push_back(std::move(corpus));
    return true;
}

void PrintRatios()
{
    std::printf("\n%-26s %12s %12s %8s  %s\n", "corpus/pattern", "store (ms)", "grep (ms)", "ratio",
        "matching lines");
    for (const auto& corpus : g_corpora) {
        for (const Pattern& pattern : Patterns) {
            const std::string key = Key(*corpus, pattern);
            // A benchmark filter can leave a pair unmeasured. Testing with count() adds no entry,
            // unlike the operator[] lookups below, which yield 0 for a missing figure.
            if (!g_store.count(key))
                continue;
            const double store = g_store[key];
            const double grep = g_grep[key];
            const qint64 storeCount = g_counts[key + "/store"];
            // A ratio below 1 means the store was faster: 0.05 s against 0.10 s prints 50.0, 100.0
            // and 0.50.
            std::printf("%-26s %12.1f %12.1f %8.2f  %lld%s\n", key.c_str(), store * 1e3, grep * 1e3,
                grep > 0 ? store / grep : 0.0, static_cast<long long>(storeCount),
                storeCount == g_counts[key + "/grep"] ? "" : " (grep counts differently!)");
        }
    }
    const double absentBack = g_store["previous-absent"];
    const double absentForward = g_store["forward-absent"];
    std::printf(
        "\nFind Previous from the end: near match %.3f ms; no match %.1f ms, %.2f x one forward search "
        "over the whole store (%.1f ms)\n",
        g_store["previous-near"] * 1e3, absentBack * 1e3,
        absentForward > 0 ? absentBack / absentForward : 0.0, absentForward * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 megabytes = 100;
    for (int i = 1; i < argc; ++i) {
        // 10 is the length of "--size-mb=", both compared and skipped. The argument stays in argv.
        if (qstrncmp(argv[i], "--size-mb=", 10) == 0)
            megabytes = QByteArray(argv[i] + 10).toLongLong();
    }
    // Has to live until the benchmarks have run, because grep reads the files in it; its
    // destructor deletes them.
    QTemporaryDir folder;
    // Shifting by 20 turns megabytes into bytes: 100 gives 104857600, and the second corpus gets a
    // fifth of that, 20971520. The ASCII corpus goes first because the Find Previous runs take the
    // front of the list.
    if (!AddCorpus("ascii", folder, megabytes << 20, Characters::Ascii)
        || !AddCorpus("unicode", folder, (megabytes << 20) / 5, Characters::Unicode))
        return 1;

    for (const auto& corpus : g_corpora) {
        for (const Pattern& pattern : Patterns) {
            const std::string key = Key(*corpus, pattern);
            // The functions report their own clock readings through SetIterationTime, which
            // UseManualTime makes the library use.
            benchmark::RegisterBenchmark(("StoreSearch/" + key).c_str(), StoreSearch, corpus.get(), &pattern)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
            benchmark::RegisterBenchmark(("GrepCount/" + key).c_str(), GrepCount, corpus.get(), &pattern)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    using Run = void (*)(benchmark::State&, const QString&, const char*);
    const std::tuple<const char*, Run, QString, const char*> others[]
        = { { "FindPrevious/near", FindPrevious, NearPattern, "previous-near" },
              { "FindPrevious/absent", FindPrevious, AbsentPattern, "previous-absent" },
              { "ForwardScan/absent", ForwardScan, AbsentPattern, "forward-absent" } };
    for (const auto& [name, function, pattern, key] : others) {
        benchmark::RegisterBenchmark(name, function, pattern, key)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Reads the global maps that the runs filled, so it has to come after them.
    PrintRatios();
    return 0;
}
