// One keystroke in a Java source of 20,000 lines, as the Java editor handles
// it: the line coloured again (and the lines after it while their scan state
// changes) and the smart indent level of the line asked of the structure the
// scan built. The target is under a millisecond; the time is also given as a
// ratio to colouring that one line alone.

#include "../colouring/ColouringBenchText.h"
#include "BenchTools.h"
#include "documents/TemplateTabSettings.h"
#include "java/editor/JavaTags.h"
#include "languages/ColorClassTable.h"
#include "languages/KeywordFiles.h"
#include "languages/KeywordMap.h"
#include "languages/WebKeywords.h"
#include "text/DocumentColoring.h"
#include "text/LineIndex.h"
#include "text/SyntaxTag.h"
#include "text/TextLinePool.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

using benchtools::SecondsOf;

// A method of the kind Java sources hold, repeated inside one class.
const char* const Method[] = {
    "    /** Counts the visible items that match the filter. */",
    "    public static int countMatching(List<Item> items, String filter) {",
    "        int matches = 0;",
    "        for (Item item : items) {",
    "            if (item.isHidden()) // hidden items never count",
    "                continue;",
    "            else if (item.getName().startsWith(filter))",
    "                ++matches;",
    "        }",
    "        switch (matches) {",
    "        case 0:",
    "            throw new IllegalStateException(\"no item matches \\\"\" + filter + '\"');",
    "        default:",
    "            return matches;",
    "        }",
    "    }",
    "",
};

void Fill(CLineIndex& index, int lines)
{
    colouringbench::CQuietSite site;
    CTextLine* previous = nullptr;
    for (int i = 0; i < lines; ++i) {
        const char* text = i == 0 ? "public class Big {"
            : i == lines - 1      ? "}"
                                  : Method[(i - 1) % std::size(Method)];
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        line->SetText(QLatin1StringView(text), 4, site, Recolor::Later);
        index.AppendLine(line, previous);
        previous = line;
    }
}

void LoadShippedJavaKeywords()
{
    ColorClassTable().DefineBuiltInClasses();
    const QString tools = QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(u"../../data/Tools"_s);
    if (JavaKeywordMap().IsEmpty())
        LoadKeywordClasses(u"java", JavaKeywordMap(), KeywordCase::Sensitive, ColorClassTable(), tools);
}

void BM_JavaKeystroke(benchmark::State& state)
{
    constexpr int Lines = 20000;
    LoadShippedJavaKeywords();
    CLineIndex index;
    Fill(index, Lines);
    CDocumentColoring coloring(index);
    coloring.SetRootTag(MakeJavaRootTag(CTemplateTabSettings()));
    coloring.ScanAll();
    const int lineNumber = Lines / 2 + 1; // a line inside a method body
    CTextLine* line = index.GetLine(lineNumber);
    double oneLine = 1e9;
    for (int i = 0; i < 1000; ++i)
        oneLine = std::min(oneLine, SecondsOf([&] { coloring.RecolorLine(*line, 0); }));
    int level = 0;
    double typed = 0;
    for (auto _ : state) {
        // Type a letter into a word, ask the line's indent, take the letter out again.
        typed += SecondsOf([&] {
            line->InsertText(u"x", 12, 4, coloring, Recolor::Now);
            const CTextPos pos(lineNumber, 0);
            if (CSyntaxTag* tag = line->GetStateAtStart(coloring))
                level = tag->GetIndent(&coloring, &pos, line, false, QChar());
        });
        line->DeleteRange(12, 13, coloring, Recolor::Now);
    }
    const double perKeystroke = typed / double(state.iterations());
    state.counters["keystroke_us"] = perKeystroke * 1e6;
    state.counters["one_line_us"] = oneLine * 1e6;
    state.counters["time_x_one_line"] = perKeystroke / oneLine;
    state.counters["indent_level"] = level;
}
BENCHMARK(BM_JavaKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
