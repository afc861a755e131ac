// The spelling check of a 10 MB plain text in an editor view (every word
// walked, checked and the unknown ones found, as the Spelling dialog does
// before it shows the first) against Hunspell's own `hunspell -l` listing
// the unknown words of the same file, in the same run. The text is words
// of the system's en_US dictionary from a fixed seed, about one in twenty
// with two letters swapped.
//
//   spelling_bench [benchmark options]

#include "BenchTools.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "languages/TextEdit.h"
#include "spelling/SpellDictionaries.h"
#include "spelling/SpellEngine.h"
#include "spelling/SpellWalker.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

constexpr qint64 FileBytes = 10LL * 1024 * 1024;
const QString FilePath = benchtools::ScratchDir() + u"/spelling-bench-10mb.txt"_s;

// The plain lower-case words of the dictionary, without their affix flags.
QList<QByteArray> DictionaryWords()
{
    QFile file(SystemDictionaryFolder() + u"/en_US.dic"_s);
    QList<QByteArray> words;
    if (!file.open(QIODevice::ReadOnly))
        return words;
    file.readLine(); // the count
    while (!file.atEnd()) {
        const QByteArray word = file.readLine().trimmed().split('/').front();
        if (word.size() >= 2
            && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            words.append(word);
    }
    return words;
}

void WriteText(const QList<QByteArray>& words)
{
    auto random = std::make_shared<QRandomGenerator>(20261214);
    WriteLines(FilePath, FileBytes, [random, &words] {
        QByteArray line;
        for (int i = 0; i < 10; ++i) {
            QByteArray word = words[random->bounded(int(words.size()))];
            if (random->bounded(20) == 0)
                std::swap(word[0], word[1]);
            line += word + (i < 9 ? " " : "");
        }
        return line;
    });
}

void BM_CheckTenMegabytesAgainstHunspell(benchmark::State& state)
{
    const QList<QByteArray> words = DictionaryWords();
    if (words.isEmpty()) {
        state.SkipWithError("hunspell-en-us is not installed");
        return;
    }
    WriteText(words);
    WarmPageCache(FilePath);
    const double hunspell = ToolSeconds(u"hunspell"_s,
        { u"-d"_s, SystemDictionaryFolder() + u"/en_US"_s, u"-i"_s, u"UTF-8"_s, u"-p"_s, u"/dev/null"_s,
            u"-l"_s, FilePath },
        1);
    DocumentSettings().autoSaveFiles = false;
    CSourceDoc document;
    if (!document.LoadFile(FilePath, LoadMode::Quiet)) {
        state.SkipWithError("the file did not load");
        return;
    }
    CTextEdit view;
    document.AddView(&view);
    view.OnInitialUpdate();
    QTemporaryDir data;
    double best = 1e9;
    int unknown = 0;
    for (auto _ : state) {
        // A fresh engine each time: nothing is remembered from the run before.
        CSpellEngine engine({ data.path(), SystemDictionaryFolder() });
        best = std::min(best, SecondsOf([&] {
            engine.InitSpellEngine();
            CSpellWalker walker(engine, view);
            CTextPos position(0, 0);
            const CTextPos end(view.LastLine() + 2, 0);
            CFoundWord found;
            unknown = 0;
            while (walker.Walk(position, end, found, QDeadlineTimer::Forever) == WalkStop::Found) {
                ++unknown;
                position.m_char += int(found.word.size());
            }
        }));
    }
    state.counters["unknown_words"] = unknown;
    state.counters["check_s"] = best;
    state.counters["hunspell_l_s"] = hunspell;
    state.counters["check_x_hunspell_l"] = hunspell > 0 ? best / hunspell : 0;
    state.counters["check_x_hunspell_l_target"] = 1.5;
}
BENCHMARK(BM_CheckTenMegabytesAgainstHunspell)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
