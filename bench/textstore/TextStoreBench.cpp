// Memory and speed of the line store on the sizes users meet, against `cat`
// and `wc -l` on the same file in the same run:
//  - loading files the way a document does (read the bytes, detect the
//    encoding, build the lines): 100 MB of English-like words in lines of 28
//    to 38 characters (generated from a fixed seed), 5 million empty lines, one
//    line of 50 MB, and a corpus of real text (the first 64 MB of the C and C++
//    headers under /usr/include, in name order). Memory is the resident size
//    above the empty baseline after the load, per line and against the file
//    size;
//  - walks, lookups and line edits on the loaded 100 MB file, and folding and
//    unfolding 10^5 lines (wide and deep), against a plain walk over the same
//    lines in the same run;
//  - keystrokes in the one line of the 50 MB file (typed at the caret,
//    deleted before it, typed after a jump), against Qt's text document doing
//    the same edits in the same run, with the memory the line then takes.
//
//   textstore_bench [benchmark options]

#include "BenchTools.h"
#include "documents/TextLoader.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/TextLinePool.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <random>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

class CBenchSite : public CLineEditSite {
public:
    explicit CBenchSite(CLineIndex& index)
        : m_index(index)
    {
    }
    CTabSettings TabSettings() const override { return {}; }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int length) override { m_index.UpdateMaxLineLength(length); }
    void LineNeedsRepaint(CTextLine&) override { }

private:
    CLineIndex& m_index;
};

// ---- the files ----

QString TempPath(const QString& name)
{
    return ScratchDir() + u"/textstore-"_s + name;
}

void WriteIfMissing(const QString& path, qint64 size, const std::function<void(QFile&)>& write)
{
    QFile file(path);
    if (file.exists() && file.size() == size)
        return;
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    write(file);
}

const char* const Words[] = { "the", "of", "and", "to", "in", "is", "was", "that", "for", "with", "as",
    "line", "store", "fold", "text", "memory", "document", "editor", "window", "quick", "brown", "fox",
    "jumps", "over", "lazy", "dog", "river", "mountain", "between", "under", "system", "value", "number",
    "where", "which", "their", "about", "would", "there", "could", "other", "people", "because", "through" };

// Lines of 28 to 38 characters of words and spaces, from a fixed seed.
QString MixedFile()
{
    constexpr qint64 Size = 100LL * 1024 * 1024;
    const QString path = TempPath(u"mixed-100mb.txt"_s);
    std::mt19937 random(20261213);
    WriteLines(path, Size, [&random] {
        const int length = 28 + int(random() % 11);
        QByteArray line;
        while (line.size() < length) {
            line += Words[random() % std::size(Words)];
            line += ' ';
        }
        line.truncate(length);
        line += '\n';
        return line;
    });
    return path;
}

QString EmptyLinesFile()
{
    constexpr qint64 Lines = 5'000'000;
    const QString path = TempPath(u"empty-lines.txt"_s);
    WriteIfMissing(path, Lines, [](QFile& file) { file.write(QByteArray(Lines, '\n')); });
    return path;
}

QString SingleLineFile()
{
    constexpr qint64 Size = 50LL * 1024 * 1024;
    const QString path = TempPath(u"single-line-50mb.txt"_s);
    WriteIfMissing(path, Size, [](QFile& file) {
        std::mt19937 random(7);
        QByteArray text;
        text.reserve(Size);
        while (text.size() < Size) {
            text += Words[random() % std::size(Words)];
            text += ' ';
        }
        text.truncate(Size);
        file.write(text);
    });
    return path;
}

// Real text: the C and C++ headers of the machine, in name order, up to 64 MB.
QString CorpusFile()
{
    constexpr qint64 Limit = 64LL * 1024 * 1024;
    const QString path = TempPath(u"headers-corpus.txt"_s);
    if (QFile::exists(path))
        return path;
    QStringList names;
    QDirIterator it(u"/usr/include"_s, { u"*.h"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(it.next());
    names.sort();
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& name : names) {
        QFile in(name);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        if (out.size() + bytes.size() > Limit)
            break;
        out.write(bytes);
    }
    return path;
}

// ---- measuring ----

double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, SecondsOf(work));
    return best;
}

// What a document does with a file: read its bytes a megabyte at a time and
// build the lines, the encoding found on the way.
CLineLoadResult LoadDocument(const QString& path, CLineIndex& index)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    CFileByteSource source(file);
    return index.LoadText(source, {});
}

void WarmPools()
{
    CTextLinePool::Instance();
    CColorRunPool::Instance();
    CTextHeap::Instance();
}

void MeasureLoad(benchmark::State& state, const QString& path)
{
    const qint64 fileBytes = QFileInfo(path).size();
    BestOf(1, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        file.readAll();
    }); // into the page cache
    const double cat = ToolSeconds(u"cat"_s, { path }, 5);
    const double wc = ToolSeconds(u"wc"_s, { u"-l"_s, path }, 5);
    WarmPools();
    for (auto _ : state) {
        // The best of three loads for the time, and the first one's: a
        // document closed leaves its pages to the next load for a while, as
        // a reload or a close and open again take them. The memory of the
        // first load.
        double best = 1e9;
        double first = 0;
        qint64 used = 0;
        int lines = 0;
        for (int run = 0; run < 3; ++run) {
            auto index = std::make_unique<CLineIndex>();
            const qint64 baseline = ResidentBytes();
            const double seconds = SecondsOf([&] { lines = LoadDocument(path, *index).lineCount; });
            best = std::min(best, seconds);
            if (run == 0) {
                first = seconds;
                used = ResidentBytes() - baseline;
                if (auto fault = index->Check())
                    state.SkipWithError(fault->toStdString().c_str());
            }
        }
        state.counters["first_load_ms"] = first * 1e3;
        state.counters["first_load_x_cat"] = first / cat;
        state.counters["lines"] = lines;
        state.counters["file_mb"] = double(fileBytes) / (1 << 20);
        state.counters["bytes_per_line"] = double(used) / lines;
        state.counters["memory_x_file"] = double(used) / double(fileBytes);
        state.counters["load_ms"] = best * 1e3;
        state.counters["cat_ms"] = cat * 1e3;
        state.counters["wc_l_ms"] = wc * 1e3;
        state.counters["load_x_cat"] = best / cat;
        state.counters["load_x_cat_target"] = 8;
        state.counters["memory_x_file_target"] = 1.5;
        state.counters["load_x_wc_l"] = best / wc;
    }
}

void BM_LoadMixed100MB(benchmark::State& state)
{
    MeasureLoad(state, MixedFile());
}
BENCHMARK(BM_LoadMixed100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadEmptyLines5M(benchmark::State& state)
{
    MeasureLoad(state, EmptyLinesFile());
}
BENCHMARK(BM_LoadEmptyLines5M)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadSingleLine50MB(benchmark::State& state)
{
    MeasureLoad(state, SingleLineFile());
}
BENCHMARK(BM_LoadSingleLine50MB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadHeadersCorpus(benchmark::State& state)
{
    MeasureLoad(state, CorpusFile());
}
BENCHMARK(BM_LoadHeadersCorpus)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- walks and edits on the loaded 100 MB file ----

void BM_WalksAndEditsMixed(benchmark::State& state)
{
    CLineIndex index;
    LoadDocument(MixedFile(), index);
    CBenchSite site(index);
    const int count = index.LastLine() + 1;
    std::mt19937 random(99);
    for (auto _ : state) {
        long long sum = 0;
        const double walk = BestOf(3, [&] {
            for (CTextLine* line = index.GetLine(0); line; line = line->NextInDocument())
                sum += line->Length();
        });
        const double lookups = BestOf(3, [&] {
            for (int n = 0; n < count; ++n)
                sum += index.GetLine(n)->LineNumber();
        });
        const double reverse = BestOf(3, [&] {
            for (CTextLine* line = index.GetLine(count - 1); line; line = line->PrevInDocument())
                sum += line->Row();
        });
        benchmark::DoNotOptimize(sum);
        // Typing: a word of ten characters into a random line of the first
        // half, then taken out again, key by key.
        constexpr int Words = 5000;
        const double typing = SecondsOf([&] {
            for (int i = 0; i < Words; ++i) {
                CTextLine* line = index.GetLine(int(random() % unsigned(count / 2)));
                const int at = line->Length() / 2;
                for (int k = 0; k < 10; ++k)
                    line->InsertChar(u'k', at + k, 4, site, Recolor::Later);
                for (int k = 0; k < 10; ++k)
                    line->DeleteChar(site, at);
            }
        });
        // One key into a line of the second half and out again: the first
        // change of a loaded line.
        constexpr int FirstEdits = 20000;
        const double firstEdits = SecondsOf([&] {
            for (int i = 0; i < FirstEdits; ++i) {
                CTextLine* line = index.GetLine(count / 2 + int(random() % unsigned(count / 2)));
                line->InsertChar(u'k', line->Length() / 2, 4, site, Recolor::Later);
                line->DeleteChar(site, line->Length() / 2);
            }
        });
        // A line inserted into and deleted from the middle: every later line is renumbered.
        constexpr int Inserts = 20;
        const double insertDelete = SecondsOf([&] {
            for (int i = 0; i < Inserts; ++i) {
                CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
                line->SetText(QLatin1StringView("an inserted line"), 4, site, Recolor::Later);
                index.InsertLineAt(count / 2, line);
                index.PromoteRange(count / 2, count / 2, nullptr);
            }
        });
        state.counters["walk_ms"] = walk * 1e3;
        state.counters["get_line_all_ms"] = lookups * 1e3;
        state.counters["reverse_walk_ms"] = reverse * 1e3;
        state.counters["type_key_us"] = typing / (Words * 20) * 1e6;
        state.counters["first_edit_key_us"] = firstEdits / (FirstEdits * 2) * 1e6;
        state.counters["insert_delete_line_ms"] = insertDelete / Inserts * 1e3;
        if (auto fault = index.Check())
            state.SkipWithError(fault->toStdString().c_str());
    }
}
BENCHMARK(BM_WalksAndEditsMixed)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- keystrokes in one line of 50 MB ----

struct KeystrokeFigures {
    double firstMs = 0; // the first key after the load
    double typeMs = 0; // a character typed at the caret, the mean
    double typeMaxMs = 0;
    double backspaceMs = 0; // the character before the caret deleted, the mean
    double jumpMs = 0; // a character typed after the caret jumped somewhere else, the mean
};

constexpr int LongLineKeys = 2000;
constexpr int LongLineJumps = 50;
// Each kind of key stops after this long, so that a slow store still ends.
constexpr double LongLineBudgetSeconds = 5;

// Calls `key(i)` for i from 0 up to `count`, or until the budget is spent;
// the mean and the longest time of a key, in milliseconds.
std::pair<double, double> TimeKeys(int count, const std::function<void(int)>& key)
{
    double total = 0, longest = 0;
    int done = 0;
    while (done < count && total < LongLineBudgetSeconds) {
        const double seconds = SecondsOf([&] { key(done); });
        total += seconds;
        longest = std::max(longest, seconds);
        ++done;
    }
    return { total / std::max(done, 1) * 1e3, longest * 1e3 };
}

// Typing into, deleting from and jumping about the one line of the 50 MB
// file, through `insert(at)` and `erase(at)`, each key timed on its own.
// The keys deleted are the ones typed, as far as typing got.
KeystrokeFigures TimeLongLineKeys(int length, const std::function<void(int)>& insert,
    const std::function<void(int)>& erase, const std::function<void()>& first)
{
    KeystrokeFigures figures;
    figures.firstMs = SecondsOf(first) * 1e3;
    const int middle = length / 2;
    int typed = 0;
    std::tie(figures.typeMs, figures.typeMaxMs) = TimeKeys(LongLineKeys, [&](int k) {
        insert(middle + k);
        typed = k + 1;
    });
    figures.backspaceMs = TimeKeys(typed, [&](int k) { erase(middle + typed - k - 1); }).first;
    std::mt19937 random(42);
    figures.jumpMs = TimeKeys(LongLineJumps, [&](int) { insert(int(random() % unsigned(length))); }).first;
    return figures;
}

// The same keys in Qt's text document (a piece table under QTextCursor), with
// no view attached.
KeystrokeFigures TimeQtLongLineKeys(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QTextDocument document;
    document.setPlainText(QString::fromLatin1(file.readAll()));
    QTextCursor cursor(&document);
    const int length = document.characterCount() - 1;
    auto at = [&](int position) {
        cursor.setPosition(position);
        return &cursor;
    };
    return TimeLongLineKeys(
        length, [&](int position) { at(position)->insertText(u"k"_s); },
        [&](int position) { at(position)->deleteChar(); }, [&] { at(length / 2)->insertText(u"k"_s); });
}

void BM_KeystrokesInLongLine(benchmark::State& state)
{
    const QString path = SingleLineFile();
    const qint64 fileBytes = QFileInfo(path).size();
    WarmPageCache(path);
    WarmPools();
    for (auto _ : state) {
        const qint64 baseline = ResidentBytes();
        qint64 used = 0;
        KeystrokeFigures ours;
        {
            CLineIndex index;
            LoadDocument(path, index);
            CBenchSite site(index);
            CTextLine* line = index.GetLine(0);
            ours = TimeLongLineKeys(
                line->Length(), [&](int at) { line->InsertChar(u'k', at, 4, site, Recolor::Later); },
                [&](int at) { line->DeleteChar(site, at); },
                [&] { line->InsertChar(u'k', line->Length() / 2, 4, site, Recolor::Later); });
            used = ResidentBytes() - baseline;
            if (auto fault = index.Check())
                state.SkipWithError(fault->toStdString().c_str());
        }
        const KeystrokeFigures qt = TimeQtLongLineKeys(path);
        auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0; };
        state.counters["first_key_ms"] = ours.firstMs;
        state.counters["key_ms"] = ours.typeMs;
        state.counters["key_max_ms"] = ours.typeMaxMs;
        state.counters["key_x_target_1ms"] = ours.typeMs / 1.0;
        state.counters["backspace_ms"] = ours.backspaceMs;
        state.counters["jump_key_ms"] = ours.jumpMs;
        state.counters["qt_first_key_ms"] = qt.firstMs;
        state.counters["qt_key_ms"] = qt.typeMs;
        state.counters["qt_backspace_ms"] = qt.backspaceMs;
        state.counters["qt_jump_key_ms"] = qt.jumpMs;
        state.counters["key_x_qt"] = ratio(ours.typeMs, qt.typeMs);
        state.counters["backspace_x_qt"] = ratio(ours.backspaceMs, qt.backspaceMs);
        state.counters["jump_key_x_qt"] = ratio(ours.jumpMs, qt.jumpMs);
        state.counters["memory_x_file"] = double(used) / double(fileBytes);
    }
}
BENCHMARK(BM_KeystrokesInLongLine)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- folding ----

// 10^5 lines under one line (wide) or each under the one before (deep).
enum Shape { Wide, Deep };

void FillNested(CLineIndex& index, Shape shape, int count)
{
    CBenchSite site(index);
    CTextLine* previous = nullptr;
    for (int i = 0; i <= count; ++i) {
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        line->SetText(QLatin1StringView("    nested line of the fold bench"), 4, site, Recolor::Later);
        line->SetFoldStep(i == 0 ? 0 : (shape == Deep || i == 1) ? 1 : 0);
        index.AppendLine(line, previous);
        previous = line;
    }
}

void BM_FoldUnfold(benchmark::State& state)
{
    const auto shape = Shape(state.range(0));
    constexpr int Count = 100000;
    CLineIndex index;
    FillNested(index, shape, Count);
    // The reference: one walk over the same lines in document order.
    const double walk = BestOf(5, [&] {
        int seen = 0;
        for (CTextLine* line = index.GetLine(0); line; line = line->NextInDocument())
            ++seen;
        benchmark::DoNotOptimize(seen);
    });
    double fold = 0;
    double unfold = 0;
    for (auto _ : state) {
        fold += SecondsOf([&] { index.CollapseRow(0); });
        unfold += SecondsOf([&] { index.ExpandRow(0); });
    }
    const double iterations = double(state.iterations());
    state.counters["fold_ms"] = fold / iterations * 1e3;
    state.counters["unfold_ms"] = unfold / iterations * 1e3;
    state.counters["walk_ms"] = walk * 1e3;
    state.counters["fold_x_walk"] = fold / iterations / walk;
    state.counters["unfold_x_walk"] = unfold / iterations / walk;
    if (auto fault = index.Check())
        state.SkipWithError(fault->toStdString().c_str());
}
BENCHMARK(BM_FoldUnfold)->Arg(Wide)->Arg(Deep)->ArgName("deep")->Unit(benchmark::kMillisecond);

// A fold of 1000 lines near the top of the loaded 100 MB file: every later row moves.
void BM_FoldInLargeFile(benchmark::State& state)
{
    CLineIndex index;
    LoadDocument(MixedFile(), index);
    index.CollectLines(index.GetLine(10), index.GetLine(1010));
    double fold = 0;
    double unfold = 0;
    for (auto _ : state) {
        fold += SecondsOf([&] { index.CollapseRow(10); });
        unfold += SecondsOf([&] { index.ExpandRow(10); });
    }
    const double iterations = double(state.iterations());
    state.counters["fold_ms"] = fold / iterations * 1e3;
    state.counters["unfold_ms"] = unfold / iterations * 1e3;
}
BENCHMARK(BM_FoldInLargeFile)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
