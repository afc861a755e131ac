// The help index over 10^5 keywords in four index files: merging them into
// the master index, against `sort -f -m` merging the same sorted keyword
// lists, and one keystroke in the Index pane (the keyword list scrolled to
// the typed text and painted), against `look -f` finding the same prefix in
// one sorted file. Runs on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
//
//   helpindex_bench [benchmark options]

#include "BenchTools.h"
#include "base/FolderLayout.h"
#include "help/HelpIndexBuild.h"
#include "help/IndexList.h"
#include "help/IndexMergeEntry.h"
#include "scripting/objects/stores/IndexFile.h"
#include "scripting/objects/values/Array.h"
#include "stores/MapFileStore.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

using namespace benchtools;

constexpr int FileCount = 4;
constexpr int KeywordsPerFile = 25000;

// Four index files of sorted word-like keywords, with the same lists as text
// files for the tools; made once per run.
struct CKeywordFolders {
    QTemporaryDir documents;
    QTemporaryDir data;
    QStringList listFiles;
    QString allSorted;
    QStringList prefixes;

    CKeywordFolders()
    {
        CFolderLayout layout = CFolderLayout::Current();
        layout.documents = documents.path();
        layout.data = data.path();
        CFolderLayout::Publish(layout);
        QRandomGenerator random(42);
        QStringList everything;
        for (int file = 0; file < FileCount; ++file) {
            QStringList keywords;
            for (int i = 0; i < KeywordsPerFile; ++i) {
                QString word;
                const int length = 4 + int(random.bounded(12));
                for (int c = 0; c < length; ++c)
                    word.append(QChar(char16_t(u'a' + random.bounded(26))));
                if (random.bounded(4) == 0)
                    word[0] = word[0].toUpper();
                keywords.append(word);
            }
            std::sort(keywords.begin(), keywords.end(),
                [](const QString& a, const QString& b) { return CompareKeywords(a, b) < 0; });
            DispatchRef<CXArray> array(new CXArray);
            for (const QString& keyword : std::as_const(keywords))
                array->Append(Variant(keyword));
            DispatchRef<CXIndexFile> index(new CXIndexFile);
            index->File().CreateNew(documents.filePath(u"Book%1.index"_s.arg(file)));
            index->WriteProperty(u"Title"_s, Variant(u"Book %1"_s.arg(file)));
            index->WriteProperty(u"SortedKeywords"_s, Variant(DispatchPtr(array.get())));
            index->File().Save();
            const QString list = data.filePath(u"keywords%1.txt"_s.arg(file));
            QFile out(list);
            out.open(QIODevice::WriteOnly);
            out.write(keywords.join(u'\n').toUtf8() + '\n');
            listFiles.append(list);
            everything += keywords;
        }
        std::sort(everything.begin(), everything.end(),
            [](const QString& a, const QString& b) { return CompareKeywords(a, b) < 0; });
        allSorted = data.filePath(u"all.txt"_s);
        QFile out(allSorted);
        out.open(QIODevice::WriteOnly);
        out.write(everything.join(u'\n').toUtf8() + '\n');
        for (int i = 0; i < 200; ++i)
            prefixes.append(everything[int(random.bounded(everything.size()))].left(3));
    }

    CHelpIndexPlaces Places() const { return { documents.path(), data.filePath(u"MasterIndex.bin"_s) }; }
};

CKeywordFolders& Folders()
{
    static CKeywordFolders folders;
    return folders;
}

void BM_MergeTheMasterIndex(benchmark::State& state)
{
    CKeywordFolders& folders = Folders();
    const double sortSeconds = ToolSeconds(u"sort"_s, QStringList { u"-f"_s, u"-m"_s } + folders.listFiles);
    double best = 1e9;
    std::int32_t entries = 0;
    for (auto _ : state) {
        QFile::remove(folders.Places().masterIndexFile);
        best = std::min(best, SecondsOf([&] { entries = BuildHelpIndex(folders.Places()).EntryCount(); }));
    }
    FreeMapFileStore();
    state.counters["entries"] = entries;
    state.counters["merge_ms"] = best * 1000;
    state.counters["sort_ms"] = sortSeconds * 1000;
    state.counters["merge_x_sort"] = sortSeconds > 0 ? best / sortSeconds : 0;
}
BENCHMARK(BM_MergeTheMasterIndex)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInTheKeywordList(benchmark::State& state)
{
    CKeywordFolders& folders = Folders();
    const CHelpIndex index = BuildHelpIndex(folders.Places());
    CIndexList list;
    list.resize(300, 700);
    list.show();
    list.SetIndex(&index);
    list.setEnabled(true);
    double lookSeconds = 1e9;
    for (int i = 0; i < 5; ++i)
        lookSeconds = std::min(
            lookSeconds, ToolSeconds(u"look"_s, { u"-f"_s, folders.prefixes[i], folders.allSorted }, 1));
    int next = 0;
    double total = 0;
    double worst = 0;
    int keystrokes = 0;
    for (auto _ : state) {
        const QString& prefix = folders.prefixes[next++ % folders.prefixes.size()];
        const double seconds = SecondsOf([&] {
            list.ScrollToText(prefix);
            list.viewport()->grab();
        });
        total += seconds;
        worst = std::max(worst, seconds);
        ++keystrokes;
    }
    FreeMapFileStore();
    const double mean = keystrokes ? total / keystrokes : 0;
    state.counters["keystroke_ms"] = mean * 1000;
    state.counters["keystroke_ms_target"] = 10;
    state.counters["worst_ms"] = worst * 1000;
    state.counters["look_ms"] = lookSeconds * 1000;
    state.counters["keystroke_x_look"] = lookSeconds > 0 ? mean / lookSeconds : 0;
}
BENCHMARK(BM_KeystrokeInTheKeywordList)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
