// Reformat of a large selection in a brace language: every line's level
// comes from the unmatched opener above it, so a search that walks back
// from each line makes the whole run quadratic. The figures are per line
// at three sizes up to 10^5 lines, so that growth would show as a rising
// cost per line.
//  - lines inside one block ("function f() {" ... "}"), the common case;
//  - lines at the top level, where no opener exists and the search used to
//    walk back to the start of the file.

#include "BenchTools.h"
#include "app/ProgramLinks.h"
#include "base/FolderLayout.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "documents/DocumentSettings.h"
#include "documents/SideFiles.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorIndentCommands.h"
#include "editor/EditorUndoCommands.h"
#include "editor/SourceEdit.h"
#include "languages/EditorColoring.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

// A scratch program folder with the built-in document kinds.
struct Kinds {
    Kinds()
    {
        CFolderLayout layout = CFolderLayout::Current();
        layout.programFolder = root.filePath(u"Program"_s);
        layout.tools = layout.programFolder + u"/Tools"_s;
        layout.data = layout.programFolder + u"/Ide/Data"_s;
        layout.temp = layout.data + u"/Temp"_s;
        for (const QString& folder : { layout.tools, layout.data, layout.temp })
            QDir().mkpath(folder);
        CFolderLayout::Publish(layout);
        DocumentSettings().autoSaveFiles = false;
        CSideFileIndex::Load(layout.data);
        WireProgramLinks();
        manager = std::make_unique<CLanternDocManager>();
        CreateBuiltInTemplates(*manager);
    }
    QTemporaryDir root;
    std::unique_ptr<CLanternDocManager> manager;
};

Kinds& TheKinds()
{
    static Kinds kinds;
    return kinds;
}

QByteArray Source(int lines, bool inBlock)
{
    QByteArray text;
    text.reserve(lines * 12);
    if (inBlock)
        text += "function f() {\n";
    for (int i = 0; i < lines; ++i)
        text += "call(" + QByteArray::number(i % 10) + ");\n";
    if (inBlock)
        text += "}\n";
    return text;
}

void Reformat(benchmark::State& state, bool inBlock)
{
    Kinds& kinds = TheKinds();
    const int lines = int(state.range(0));
    const QString path = kinds.root.filePath(u"reformat%1.js"_s.arg(inBlock ? u"block"_s : u"top"_s));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Source(lines, inBlock)) < 0) {
        state.SkipWithError("cannot write the file");
        return;
    }
    file.close();
    auto* document = dynamic_cast<CSourceDoc*>(kinds.manager->OpenDocumentFileEx(path));
    if (!document) {
        state.SkipWithError("the file did not open");
        return;
    }
    auto view = std::make_unique<CSourceEdit>();
    document->AddView(view.get());
    view->ConfigureFromTemplate();
    view->OnInitialUpdate();
    view->SetIndentWithSpaces(false);
    view->SetAutoIndentOption(2);
    for (auto _ : state) {
        const double seconds = SecondsOf([&] { CEditorIndentCommands(*view).Reformat(-1, -1); });
        state.counters["us_per_line"] = seconds * 1e6 / lines;
        state.counters["changed"] = document->TextModel().GetLine(1)->Text().startsWith(u'\t') ? 1 : 0;
        state.PauseTiming();
        CEditorUndoCommands(*view).Undo();
        state.ResumeTiming();
    }
    document->RemoveView(view.get());
    view.reset();
    document->OnCloseDocument();
}

void BM_ReformatInsideABlock(benchmark::State& state)
{
    Reformat(state, true);
}
BENCHMARK(BM_ReformatInsideABlock)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ReformatAtTopLevel(benchmark::State& state)
{
    Reformat(state, false);
}
BENCHMARK(BM_ReformatAtTopLevel)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
