// Speed of colouring: a million lines of C-like source coloured from the first
// line by the generic language scanner (lines per second, and the time against
// `grep -c -E` finding the same keywords in the same file, in the same run),
// also for source without comments and strings, whose lines hold no tags; and
// the rescan after one keystroke in a file of 10^5 lines, against the time
// colouring one line takes.

#include "BenchTools.h"
#include "ColouringBenchText.h"
#include "languages/ColorClassTable.h"
#include "languages/GenericLanguageTag.h"
#include "languages/KeywordMap.h"
#include "text/DocumentColoring.h"
#include "text/LineIndex.h"
#include "text/TextLinePool.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using benchtools::SecondsOf;
using colouringbench::CQuietSite;

const char* const Keywords[] = { "if", "else", "for", "while", "return", "int", "void", "const", "static",
    "class", "struct", "switch", "case", "break", "new", "delete", "this", "true", "false", "nullptr" };

using colouringbench::Source;
using colouringbench::SourceLines;

// Keywords and plain words only: no line holds a tag.
const char* const Plain[] = {
    "static int CountMatching(const Item* items, int count, const char* filter)",
    "    for (int i = 0; i < count; ++i) {",
    "        if (items[i].flags & ItemHidden)",
    "            continue;",
    "        else",
    "            ++matches;",
    "    }",
    "    return matches;",
};
constexpr int PlainLines = int(std::size(Plain));

enum SourceKind { Commented, Tagless };

std::shared_ptr<CKeywordMap> MakeKeywords()
{
    auto map = std::make_shared<CKeywordMap>();
    CColorClass* keyword = ColorClassTable().DefineColorClass(1, u"bench keywords", u"bench\\keywords");
    for (const char* word : Keywords)
        map->Insert(QString::fromLatin1(word), keyword);
    return map;
}

std::unique_ptr<CSyntaxTag> MakeRoot()
{
    static const std::shared_ptr<CKeywordMap> keywords = MakeKeywords();
    CGenericLanguageConfig config;
    config.blockCommentOpen = u"/*"_s;
    config.blockCommentClose = u"*/"_s;
    config.lineComment = u"//"_s;
    config.colorSingleQuotes = config.colorDoubleQuotes = true;
    config.keywords = keywords;
    return std::make_unique<CGenericLanguageTag>(config);
}

const char* SourceLine(SourceKind kind, int i)
{
    return kind == Commented ? Source[i % SourceLines] : Plain[i % PlainLines];
}

void Fill(CLineIndex& index, int lines, SourceKind kind = Commented)
{
    CQuietSite site;
    CTextLine* previous = nullptr;
    for (int i = 0; i < lines; ++i) {
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        line->SetText(QLatin1StringView(SourceLine(kind, i)), 4, site, Recolor::Later);
        index.AppendLine(line, previous);
        previous = line;
    }
}

QString SourceFile(int lines, SourceKind kind)
{
    const QString path = benchtools::ScratchDir() + u"/colouring-bench-%1-%2.c"_s.arg(lines).arg(int(kind));
    QFile file(path);
    if (file.exists())
        return path;
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < lines; ++i) {
        file.write(SourceLine(kind, i));
        file.write("\n");
    }
    return path;
}

double GrepSeconds(const QString& path)
{
    QStringList words;
    for (const char* word : Keywords)
        words << QString::fromLatin1(word);
    const QString pattern = u"\\b("_s + words.join(u'|') + u")\\b|\"|//|/\\*"_s;
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, SecondsOf([&] {
            QProcess grep;
            grep.start(QStandardPaths::findExecutable(u"grep"_s), { u"-c"_s, u"-E"_s, pattern, path });
            grep.waitForFinished(-1);
        }));
    }
    return best;
}

void BM_ColourMillionLines(benchmark::State& state)
{
    constexpr int Lines = 1000000;
    const auto kind = SourceKind(state.range(0));
    ColorClassTable().DefineBuiltInClasses();
    const double grep = GrepSeconds(SourceFile(Lines, kind));
    for (auto _ : state) {
        CLineIndex index;
        Fill(index, Lines, kind);
        double seconds = 0;
        {
            CDocumentColoring coloring(index);
            coloring.SetRootTag(MakeRoot());
            seconds = SecondsOf([&] { coloring.ScanAll(); });
        }
        index.FreeAllLines();
        state.counters["lines_per_s"] = Lines / seconds;
        state.counters["colour_s"] = seconds;
        state.counters["grep_s"] = grep;
        state.counters["time_x_grep"] = seconds / grep;
    }
}
BENCHMARK(BM_ColourMillionLines)
    ->Arg(Commented)
    ->Arg(Tagless)
    ->ArgName("tagless")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_KeystrokeRescan(benchmark::State& state)
{
    constexpr int Lines = 100000;
    ColorClassTable().DefineBuiltInClasses();
    CLineIndex index;
    Fill(index, Lines);
    CDocumentColoring coloring(index);
    coloring.SetRootTag(MakeRoot());
    coloring.ScanAll();
    // The reference: colouring one line of the file from its start.
    CTextLine* line = index.GetLine(Lines / 2 + 5); // "    for (int i = 0; i < count; ++i) {"
    double oneLine = 1e9;
    for (int i = 0; i < 1000; ++i)
        oneLine = std::min(oneLine, SecondsOf([&] { coloring.RecolorLine(*line, 0); }));
    double typed = 0;
    long long rescans = coloring.RescanCount();
    for (auto _ : state) {
        // Type a letter into a word in the middle of the file, then take it out again.
        typed += SecondsOf([&] { line->InsertText(u"x", 10, 4, coloring, Recolor::Now); });
        line->DeleteRange(10, 11, coloring, Recolor::Now);
    }
    const double perKeystroke = typed / double(state.iterations());
    state.counters["keystroke_us"] = perKeystroke * 1e6;
    state.counters["one_line_us"] = oneLine * 1e6;
    state.counters["time_x_one_line"] = perKeystroke / oneLine;
    state.counters["lines_rescanned"]
        = double(coloring.RescanCount() - rescans) / double(state.iterations()) / 2;
}
BENCHMARK(BM_KeystrokeRescan)->Unit(benchmark::kMicrosecond);

} // namespace
