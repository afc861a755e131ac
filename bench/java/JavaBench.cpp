// The Java services on the JDK's own base module, each figure as a ratio to
// a standard tool doing the same work in the same run:
//  - every class of java.base.jmod read and its members listed, against
//    `javap -p` over the same classes;
//  - the class view of every source of java.base (the openjdk-17-source
//    package) against universal-ctags indexing the same folder
//    (`ctags -R --languages=Java`): each file parsed into the class view's
//    nodes alone, and the whole class view built into a workspace tree view
//    as the workspace builds it.
//
//   java_bench [benchmark options]

#include "BenchTools.h"
#include "ClassViewBuild.h"
#include "java/classes/ClassArchive.h"
#include "java/classes/JavaClassFile.h"
#include "java/classes/JdkLocation.h"
#include "java/parser/JavaKeywords.h"
#include "workspace/classview/JavaParser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

// A class view's tree without the tree: every node is counted and given a
// handle, as the builder's tree would hand out.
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

    qint64 m_nodes = 0;

private:
    TreeItemHandle Next() { return TreeItemHandle { 0, std::uint64_t(++m_nodes) }; }
};

void BM_ReadEveryBaseModuleClass(benchmark::State& state)
{
    const QStringList modules = PlatformClassArchives();
    if (modules.isEmpty()) {
        state.SkipWithError("no JDK with modules");
        return;
    }
    const std::unique_ptr<CClassArchive> base = CClassArchive::Load(modules.first());
    QStringList entries;
    QStringList classNames;
    for (const QString& entry : base->EntryNames()) {
        if (entry.endsWith(u".class"_s) && entry != u"module-info.class") {
            entries << entry;
            classNames << entry.chopped(6).replace(u'/', u'.');
        }
    }
    const double javap
        = ToolSeconds(FindJdkHome() + u"/bin/javap"_s, QStringList { u"-p"_s } + classNames, 1);
    WarmPageCache(modules.first());
    qint64 members = 0;
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, SecondsOf([&] {
            members = 0;
            for (const QString& entry : std::as_const(entries)) {
                CJavaClassFile classFile;
                if (classFile.Read(base->ReadEntry(entry).value_or(QByteArray())))
                    members += qint64(classFile.ListMembers(classFile.GetClassName(), { 0x3f, 0 }).size());
            }
        }));
    }
    state.counters["classes"] = double(entries.size());
    state.counters["members"] = double(members);
    state.counters["read_s"] = best;
    state.counters["javap_s"] = javap;
    state.counters["read_x_javap"] = javap > 0 ? best / javap : 0;
    state.counters["read_x_javap_target"] = 1;
}
BENCHMARK(BM_ReadEveryBaseModuleClass)->Iterations(3)->Unit(benchmark::kMillisecond);

// The base module's sources unpacked once into a folder both sides read.
QString BaseSources(QTemporaryDir& folder)
{
    const std::unique_ptr<CClassArchive> sources = CClassArchive::Load(FindJdkHome() + u"/lib/src.zip"_s);
    if (!sources)
        return {};
    for (const QString& entry : sources->EntryNames()) {
        if (!entry.startsWith(u"java.base/"_s) || !entry.endsWith(u".java"_s))
            continue;
        const QString path = folder.filePath(entry);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(sources->ReadEntry(entry).value_or(QByteArray()));
    }
    return folder.filePath(u"java.base"_s);
}

void BM_ClassViewOfEveryBaseModuleSource(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString tree = BaseSources(folder);
    if (tree.isEmpty()) {
        state.SkipWithError("the JDK's sources (openjdk-17-source) are not installed");
        return;
    }
    FillJavaKeywordTable(JavaEnumKeyword::Included);
    QStringList files;
    for (QDirIterator it(tree, { u"*.java"_s }, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    const double ctags = ToolSeconds(
        u"ctags"_s, { u"-R"_s, u"--languages=Java"_s, u"-f"_s, folder.filePath(u"tags"_s), tree });
    qint64 declarations = 0;
    qint64 bytes = 0;
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, SecondsOf([&] {
            declarations = 0;
            bytes = 0;
            for (const QString& path : std::as_const(files)) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                CCountingOutline outline;
                CJavaParser collector(
                    file.readAll(), outline, TreeItemHandle { 0, 1 }, CJavaOutlineOptions {});
                bytes += collector.SourceText().size();
                collector.Parse();
                declarations += outline.m_nodes;
            }
        }));
    }
    FillJavaKeywordTable(JavaEnumKeyword::Excluded);
    state.counters["files"] = double(files.size());
    state.counters["MB"] = double(bytes) / (1 << 20);
    state.counters["nodes"] = double(declarations);
    state.counters["parse_s"] = best;
    state.counters["ctags_s"] = ctags;
    state.counters["parse_x_ctags"] = ctags > 0 ? best / ctags : 0;
    state.counters["parse_x_ctags_target"] = 1;
}
BENCHMARK(BM_ClassViewOfEveryBaseModuleSource)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ClassViewTreeOfEveryBaseModuleSource(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString tree = BaseSources(folder);
    if (tree.isEmpty()) {
        state.SkipWithError("the JDK's sources (openjdk-17-source) are not installed");
        return;
    }
    FillJavaKeywordTable(JavaEnumKeyword::Included);
    const QStringList ctagsArguments { u"-R"_s, u"--languages=Java"_s, u"-f"_s, folder.filePath(u"tags"_s),
        tree };
    MeasureClassViewBesideCtags(state, tree, ctagsArguments);
    FillJavaKeywordTable(JavaEnumKeyword::Excluded);
}
BENCHMARK(BM_ClassViewTreeOfEveryBaseModuleSource)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
