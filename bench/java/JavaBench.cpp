// The Java services on the JDK's own base module, each figure as a ratio to
// a standard tool doing the same work in the same run:
//  - every class of java.base.jmod read and its members listed, against
//    `javap -p` over the same classes;
//  - every source of java.base (the openjdk-17-source package) parsed with a
//    listener that keeps the declarations, against universal-ctags indexing
//    the same folder (`ctags -R --languages=Java`).
//
//   java_bench [benchmark options]

#include "BenchTools.h"
#include "java/classes/ClassArchive.h"
#include "java/classes/JavaClassFile.h"
#include "java/classes/JdkLocation.h"
#include "java/parser/JavaKeywords.h"
#include "java/parser/JavaParserBase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

// Keeps what a class view keeps: the names of types, fields and methods.
class CDeclarationListener final : public CJavaSilentListener {
public:
    int m_declarations = 0;

    bool OnClassBegin(CParseToken* name, CParseToken*, int, CParseTokenList*, int, int) override
    {
        return Keep(name);
    }
    bool OnInterfaceBegin(CParseToken* name, int, CParseTokenList*, int, int) override { return Keep(name); }
    bool OnConstructorBegin(int, CParseToken* name, CParseToken*, CParseToken*, int, int) override
    {
        return Keep(name);
    }
    bool OnMethodBegin(int, CParseToken*, CParseToken* name, CParseToken*, int, int) override
    {
        return Keep(name);
    }
    bool OnField(CParseToken* name, CParseToken*, int) override { return Keep(name); }

private:
    bool Keep(const CParseToken* name)
    {
        m_names.push_back(QByteArray(name->text, name->textLength));
        ++m_declarations;
        return true;
    }
    std::vector<QByteArray> m_names;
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

void BM_ParseEveryBaseModuleSource(benchmark::State& state)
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
                CDeclarationListener listener;
                listener.SetSourceText(file.readAll());
                bytes += listener.SourceText().size();
                listener.Parse();
                declarations += listener.m_declarations;
            }
        }));
    }
    FillJavaKeywordTable(JavaEnumKeyword::Excluded);
    state.counters["files"] = double(files.size());
    state.counters["MB"] = double(bytes) / (1 << 20);
    state.counters["declarations"] = double(declarations);
    state.counters["parse_s"] = best;
    state.counters["ctags_s"] = ctags;
    state.counters["parse_x_ctags"] = ctags > 0 ? best / ctags : 0;
}
BENCHMARK(BM_ParseEveryBaseModuleSource)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
