// Editing C#: one keystroke in a 20,000-line source coloured with its
// structure (target under 1 ms), and the class view's outline of a large
// tree of C# sources against `ctags -R --languages=C#` indexing the same
// tree in the same run (target: at most as long): the outline alone, and
// the whole class view built into a workspace tree view as the workspace
// builds it. The tree is the folder TAVELIN_CSHARP_TREE names (a large
// public C# code base), else the C# fixtures of the tests, copied into 400
// folders of 5 files.
//
//   [TAVELIN_CSHARP_TREE=folder] csharp_bench --benchmark_filter=Keystroke|ClassView

#include "BenchTools.h"
#include "ClassViewBuild.h"
#include "colouring/ColouringBenchText.h"
#include "languages/ColorClassTable.h"
#include "languages/csharp/CSharpEdit.h"
#include "languages/csharp/CSharpTags.h"
#include "text/DocumentColoring.h"
#include "text/LineIndex.h"
#include "text/TextLinePool.h"
#include "workspace/classview/CSharpClassTreeListener.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using benchtools::SecondsOf;

QString Fixture(const QString& name)
{
    return QStringLiteral(TAVELIN_FIXTURES_DIR) + u"/csharp/"_s + name;
}

QStringList FixtureLines()
{
    QFile file(Fixture(u"Statements.cs"_s));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

void Fill(CLineIndex& index, int lines)
{
    const QStringList source = FixtureLines();
    colouringbench::CQuietSite site;
    CTextLine* previous = nullptr;
    for (int i = 0; i < lines; ++i) {
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        line->SetText(source[i % source.size()], 4, site, Recolor::Later);
        index.AppendLine(line, previous);
        previous = line;
    }
}

void BM_KeystrokeIn20000Lines(benchmark::State& state)
{
    constexpr int Lines = 20000;
    ColorClassTable().DefineBuiltInClasses();
    LoadCSharpKeywords(ColorClassTable(), QStringLiteral(TAVELIN_SOURCE_DIR) + u"/data/Tools"_s);
    CLineIndex index;
    Fill(index, Lines);
    {
        CDocumentColoring coloring(index);
        coloring.SetRootTag(MakeCSharpRootTag());
        coloring.ScanAll();
        // A word inside a statement in the middle of the file.
        CTextLine* line = index.GetLine(Lines / 2);
        while (line->Length() < 12)
            line = line->NextInDocument();
        double typed = 0;
        for (auto _ : state) {
            typed += SecondsOf([&] { line->InsertText(u"x", 10, 4, coloring, Recolor::Now); });
            line->DeleteRange(10, 11, coloring, Recolor::Now);
        }
        state.counters["keystroke_us"] = typed / double(state.iterations()) * 1e6;
    }
    index.FreeAllLines();
}
BENCHMARK(BM_KeystrokeIn20000Lines)->Unit(benchmark::kMicrosecond);

// Counts what the class view would show.
class CCountingOutline final : public IClassOutlineBuilder {
public:
    TreeItemHandle AddMemberNode(int, const QString&, TreeItemHandle, int) override { return Next(); }
    TreeItemHandle AddMemberGroupNode(TreeItemHandle, const QString&, int, bool) override { return Next(); }
    TreeItemHandle AddClassNode(int, TreeItemHandle, const QString&) override { return Next(); }
    TreeItemHandle ViewRoot() const override { return NoTreeItem; }
    TreeItemHandle AddLeafNode(TreeItemHandle, int, int, const QString&, const QString&) override
    {
        return Next();
    }
    std::uint64_t nodes = 0;

private:
    TreeItemHandle Next() { return { 1, ++nodes }; }
};

const QString& FixtureTree()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        for (int i = 0; i < 400; ++i) {
            const QString sub = folder.filePath(u"p%1"_s.arg(i));
            QDir().mkpath(sub);
            for (const char16_t* name :
                { u"Statements.cs", u"Shapes.cs", u"ListMembersOracle.cs", u"ProbeTarget.cs" })
                QFile::copy(Fixture(QString::fromUtf16(name)), sub + u'/' + QString::fromUtf16(name));
            QFile::copy(Fixture(u"Statements.cs"_s), sub + u"/More.cs"_s);
        }
        return true;
    }();
    Q_UNUSED(made);
    static const QString path = folder.path();
    return path;
}

const QString& Tree()
{
    static const QString named = qEnvironmentVariable("TAVELIN_CSHARP_TREE");
    return named.isEmpty() ? FixtureTree() : named;
}

// ctags writes a tag file as it always does: given /dev/null instead, it
// fails part way through a large tree (it cannot truncate the file) and
// would be timed on a fraction of the work.
QStringList CtagsArguments(const QString& root, const QTemporaryDir& folder)
{
    return { u"-R"_s, u"--languages=C#"_s, u"-f"_s, folder.filePath(u"tags"_s), root };
}

// The fastest of the iterations beside the fastest of three ctags runs, both
// on the same processors.
void BM_ClassViewOfTree(benchmark::State& state)
{
    const QString& root = Tree();
    const QTemporaryDir folder;
    const benchtools::CPinnedProcessors pinned;
    const double ctags = benchtools::ToolSeconds(u"ctags"_s, CtagsArguments(root, folder));
    const double ctagsCpu = benchtools::ToolCpuSeconds(u"ctags"_s, CtagsArguments(root, folder));
    double seconds = 1e9;
    double cpuSeconds = 1e9;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        const double cpuBefore = benchtools::ProcessCpuSeconds();
        seconds = std::min(seconds, SecondsOf([&] {
            CCountingOutline outline;
            QDirIterator files(root, { u"*.cs"_s }, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext())
                CollectCSharpOutline(files.next(), outline, { 0, 1 }, false, true, [] { return true; });
            nodes = outline.nodes;
        }));
        cpuSeconds = std::min(cpuSeconds, benchtools::ProcessCpuSeconds() - cpuBefore);
    }
    state.counters["nodes"] = double(nodes);
    state.counters["ms"] = seconds * 1000;
    state.counters["ctags_ms"] = ctags * 1000;
    state.counters["ratio_to_ctags"] = seconds / ctags;
    state.counters["cpu_ms"] = cpuSeconds * 1000;
    state.counters["ctags_cpu_ms"] = ctagsCpu * 1000;
    state.counters["cpu_ratio_to_ctags"] = ctagsCpu > 0 ? cpuSeconds / ctagsCpu : 0;
    state.counters["ratio_to_ctags_target"] = 1;
}
BENCHMARK(BM_ClassViewOfTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClassViewTreeOfTree(benchmark::State& state)
{
    const QString& root = Tree();
    const QTemporaryDir folder;
    MeasureClassViewBesideCtags(state, root, CtagsArguments(root, folder));
}
BENCHMARK(BM_ClassViewTreeOfTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
