// Storing the visual tab's page back into its source: a 1 MB page with one
// paragraph edited in its middle, from the engine's body before and after
// the edit to the replaced range and its text, against the least any store
// does with the same texts (comparing the two bodies and splicing the new
// one into the source).
//
//   visual_bench [benchmark options]

#include "browser/VisualSourceSync.h"

#include <QString>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int PageBytes = 1024 * 1024;

struct CPage {
    QString source;
    QString baseline;
    QString current;
};

const CPage& Page()
{
    static const CPage page = [] {
        QString body;
        for (int n = 0; body.size() < PageBytes; ++n)
            body
                += u"<p class=\"c%1\">Paragraph %1 with <b>some</b> words and a <a href=\"#a%1\">link</a>.</p>\n"_s
                       .arg(n);
        CPage made;
        made.source = u"<html><head><title>Big</title></head>\n<body>\n"_s + body + u"</body></html>\n"_s;
        made.baseline = u"\n"_s + body;
        made.current = made.baseline;
        const qsizetype middle = made.current.indexOf(u"Paragraph "_s, made.current.size() / 2);
        made.current.insert(middle, u"Edited. "_s);
        return made;
    }();
    return page;
}

void BM_StoreChangedBlocks(benchmark::State& state)
{
    const CPage& page = Page();
    for (auto _ : state) {
        const CBodyStore store = ComputeBodyStore(page.source, page.baseline, page.current, TagCase::Upper);
        benchmark::DoNotOptimize(store.text.size());
    }
    state.SetBytesProcessed(state.iterations() * page.source.size() * 2);
}
BENCHMARK(BM_StoreChangedBlocks)->Unit(benchmark::kMillisecond);

void BM_CompareAndSpliceWholeBody(benchmark::State& state)
{
    const CPage& page = Page();
    const qsizetype bodyStart = page.source.indexOf(u"<body>"_s) + 6;
    for (auto _ : state) {
        QString stored = page.source;
        if (page.baseline != page.current)
            stored.replace(bodyStart, page.baseline.size(), page.current);
        benchmark::DoNotOptimize(stored.size());
    }
    state.SetBytesProcessed(state.iterations() * page.source.size() * 2);
}
BENCHMARK(BM_CompareAndSpliceWholeBody)->Unit(benchmark::kMillisecond);

} // namespace
