// Speed of colouring a 10 MB HTML page with embedded scripts, styles and
// server blocks from its first line (lines per second), beside the generic
// language scanner colouring a C-like file of the same number of lines, and
// `grep -c -E` finding the tags and keywords in the page, all in the same run,
// with the memory the page's colouring took per line and as a multiple of the
// page's size, each beside its target, what of it the tags and the colour
// runs hold (bytes a line, from the pools' own counts), and what memory the
// process never touched costs per megabyte on this machine (a plain touch of
// each page in the same run): the first colouring of a large page pays it
// for every byte it keeps.
// Also the spelling checker's word walk over a page of plain text without a
// single tag (10^5 lines), against `wc -w` on the same text: the walk asks
// for the tag in effect at every word, which must not cost a walk back over
// the lines above it.

#include "BenchTools.h"
#include "ColouringBenchText.h"
#include "languages/ColorClassTable.h"
#include "languages/GenericLanguageTag.h"
#include "languages/HtmlEditWords.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageSite.h"
#include "languages/WebKeywords.h"
#include "languages/html/HtmlPageTag.h"
#include "text/ColorRunUsage.h"
#include "text/DocumentColoring.h"
#include "text/LineIndex.h"
#include "text/TagMemoryUsage.h"
#include "text/TextLinePool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/mman.h>

using namespace Qt::StringLiterals;

namespace {

using benchtools::SecondsOf;
using colouringbench::CQuietSite;
using colouringbench::Source;
using colouringbench::SourceLines;

// A section of a page of the kind sites hold: markup with attributes,
// a script block, a style block, a comment and ASP blocks; repeated.
const char* const Page[] = {
    "<div class=\"order\" id=\"order-17\">",
    "  <!-- one order of the list -->",
    "  <h2 class=\"title\"><a href=\"/orders/17\">Order 17</a></h2>",
    "  <table border=\"0\" cellpadding=\"2\">",
    "    <tr><td>Total:</td><td><%= FormatNumber(total, 2) %></td></tr>",
    "    <tr><td colspan=\"2\"><input type=\"submit\" value=\"Find\" onclick='return check(this)'></td></tr>",
    "  </table>",
    "  <% If count > 0 Then ' some left %>",
    "  <p>Items left: <b><%= count %></b>.<br>More text &amp; entities.</p>",
    "  <% End If %>",
    "  <style type=\"text/css\">",
    "    .order { margin: 0; padding: 2px; } /* compact */",
    "  </style>",
    "  <script type=\"text/javascript\">",
    "    function check(form) {",
    "      var id = form.elements[\"order\"].value, pattern = /^[A-Z]{2}-\\d+$/;",
    "      if (!pattern.test(id)) { alert('Not valid: ' + id); return false; }",
    "      return total / count > 2; // a division",
    "    }",
    "  </script>",
    "</div>",
};
constexpr int PageLines = int(std::size(Page));

// A first colouring of the page, on a loaded machine too, and what it may
// keep beside the page's own size.
constexpr double TargetLinesPerSecond = 1e6;
constexpr double TargetMemoryXPage = 3;

int LinesForBytes(qint64 bytes)
{
    qint64 section = 0;
    for (const char* line : Page)
        section += qint64(qstrlen(line)) + 1;
    return int(bytes / section) * PageLines;
}

void Fill(CLineIndex& index, int lines, const char* const* text, int count)
{
    CQuietSite site;
    CTextLine* previous = nullptr;
    for (int i = 0; i < lines; ++i) {
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        line->SetText(QLatin1StringView(text[i % count]), 4, site, Recolor::Later);
        index.AppendLine(line, previous);
        previous = line;
    }
}

QString PageFile(int lines)
{
    const QString path = benchtools::ScratchDir() + u"/colouring-bench-page-%1.asp"_s.arg(lines);
    QFile file(path);
    if (file.exists())
        return path;
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < lines; ++i) {
        file.write(Page[i % PageLines]);
        file.write("\n");
    }
    return path;
}

double GrepSeconds(const QString& path)
{
    const QString pattern = u"</?[A-Za-z]+|<%|%>|<!--|\\b(function|var|if|return|End|Then)\\b|\"|//|/\\*"_s;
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

// Milliseconds that writing one byte in each small page of a megabyte the
// process never touched takes, in large pages as the tag and run pools ask.
double FreshMemoryMsPerMegabyte()
{
    constexpr std::size_t Bytes = std::size_t(64) << 20;
    void* mapping = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return 0;
    madvise(mapping, Bytes, MADV_HUGEPAGE);
    auto* bytes = static_cast<volatile char*>(mapping);
    const double seconds = SecondsOf([&] {
        for (std::size_t at = 0; at < Bytes; at += 4096)
            bytes[at] = 1;
    });
    munmap(mapping, Bytes);
    return seconds * 1000 / double(Bytes >> 20);
}

struct CColourFigures {
    double seconds = 0;
    qint64 residentGrowth = 0; // what the colouring's tags and runs took from the system
    qint64 tags = 0; // in the chain once the colouring is done, the root not counted
    // What of the growth the tag pools and the colour run pool hold for the
    // page's tags and runs; the rest is the pools' room not yet handed out.
    qint64 tagBytes = 0;
    qint64 runBytes = 0;
};

CColourFigures Colour(
    CLineIndex& index, std::unique_ptr<CDocumentColoring> coloring, std::unique_ptr<CSyntaxTag> root)
{
    coloring->SetRootTag(std::move(root));
    const qint64 before = benchtools::ResidentBytes();
    const quint64 tagBytesBefore = TagMemory::BytesInUse();
    const quint64 runWordsBefore = ColorRunWordsInUse();
    const double seconds = SecondsOf([&] { coloring->ScanAll(); });
    const qint64 growth = benchtools::ResidentBytes() - before;
    const qint64 tagBytes = qint64(TagMemory::BytesInUse() - tagBytesBefore);
    const qint64 runBytes = qint64(ColorRunWordsInUse() - runWordsBefore) * qint64(sizeof(quint32));
    qint64 tags = 0;
    for (const CSyntaxTag* tag = coloring->FirstTag(); tag && tag->m_next; tag = tag->m_next)
        ++tags;
    coloring.reset();
    index.FreeAllLines();
    return { seconds, growth, tags, tagBytes, runBytes };
}

void BM_ColourTenMegabytePage(benchmark::State& state)
{
    ColorClassTable().DefineBuiltInClasses();
    LoadHtmlKeywords(ColorClassTable(), QCoreApplication::applicationDirPath() + u"/Tools"_s);
    const int lines = LinesForBytes(state.range(0) * 1024 * 1024);
    const QString pagePath = PageFile(lines);
    const qint64 pageBytes = QFileInfo(pagePath).size();
    const double grep = GrepSeconds(pagePath);
    // The page is coloured twice: first into memory the process never
    // touched (as when a large page opens), then again into the tag and run
    // pools the first colouring left free, which shows the scan's own work.
    const auto colourPage = [&] {
        CLineIndex page;
        Fill(page, lines, Page, PageLines);
        auto site = std::make_unique<CLanguageColoring>(page);
        site->UseHtmlRules(0);
        site->SetServerScriptLanguage(1);
        return Colour(page, std::move(site),
            std::make_unique<CHtmlPageTag>(&HtmlKeywordMap(), false, false, 0, QString(), 1));
    };
    for (auto _ : state) {
        const CColourFigures html = colourPage();
        const CColourFigures again = colourPage();

        CLineIndex source;
        Fill(source, lines, Source, SourceLines);
        CGenericLanguageConfig config;
        config.blockCommentOpen = u"/*"_s;
        config.blockCommentClose = u"*/"_s;
        config.lineComment = u"//"_s;
        config.colorSingleQuotes = config.colorDoubleQuotes = true;
        config.keywords = std::make_shared<CKeywordMap>();
        const double generic = Colour(source, std::make_unique<CDocumentColoring>(source),
            std::make_unique<CGenericLanguageTag>(config))
                                   .seconds;

        state.counters["lines"] = lines;
        state.counters["html_lines_per_s"] = lines / html.seconds;
        state.counters["html_again_lines_per_s"] = lines / again.seconds;
        state.counters["generic_lines_per_s"] = lines / generic;
        state.counters["html_x_generic"] = html.seconds / generic;
        state.counters["html_again_x_generic"] = again.seconds / generic;
        state.counters["html_x_grep"] = html.seconds / grep;
        state.counters["html_lines_per_s_target"] = TargetLinesPerSecond;
        state.counters["html_bytes_per_line"] = double(html.residentGrowth) / lines;
        state.counters["html_memory_x_page"] = double(html.residentGrowth) / double(pageBytes);
        state.counters["html_memory_x_page_target"] = TargetMemoryXPage;
        state.counters["html_tags_per_line"] = double(html.tags) / lines;
        state.counters["html_tag_bytes_per_line"] = double(html.tagBytes) / lines;
        state.counters["html_run_bytes_per_line"] = double(html.runBytes) / lines;
        const double freshMs = FreshMemoryMsPerMegabyte();
        state.counters["fresh_memory_ms_per_mb"] = freshMs;
        // The part of the first colouring that touching its memory would take alone.
        state.counters["html_fresh_memory_share"]
            = double(html.residentGrowth) / double(1 << 20) * freshMs / 1000 / html.seconds;
    }
}
BENCHMARK(BM_ColourTenMegabytePage)
    ->Arg(1)
    ->Arg(10)
    ->ArgName("megabytes")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const char* const PlainText[] = {
    "Every order of the list is shown with its total and the items left.",
    "The page holds no markup at all, only sentences like this one",
    "and a few more words on each line, as a pasted letter would.",
};

void BM_SpellingWalkUntaggedPage(benchmark::State& state)
{
    ColorClassTable().DefineBuiltInClasses();
    const int lines = int(state.range(0));
    const QString path = benchtools::ScratchDir() + u"/colouring-bench-plain-%1.html"_s.arg(lines);
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < lines; ++i)
            file.write(QByteArray(PlainText[i % std::size(PlainText)]) + '\n');
    }
    const double wc = benchtools::ToolSeconds(u"wc"_s, { u"-w"_s, path });
    CLineIndex page;
    Fill(page, lines, PlainText, int(std::size(PlainText)));
    auto site = std::make_unique<CLanguageColoring>(page);
    site->UseHtmlRules(0);
    site->SetRootTag(std::make_unique<CHtmlPageTag>(&HtmlKeywordMap(), false, false, 0, QString(), 1));
    site->ScanAll();
    for (auto _ : state) {
        int words = 0;
        const double walk = SecondsOf([&] {
            CTextPos position(0, 0);
            for (int length = NextHtmlSpellWord(*site, position, {}); length > 0;
                 length = NextHtmlSpellWord(*site, position, {})) {
                ++words;
                position.m_char += length;
            }
        });
        state.counters["words"] = words;
        state.counters["walk_ms"] = walk * 1000;
        state.counters["walk_x_wc"] = wc > 0 ? walk / wc : 0;
    }
    site.reset();
    page.FreeAllLines();
}
BENCHMARK(BM_SpellingWalkUntaggedPage)
    ->Arg(100000)
    ->ArgName("lines")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
