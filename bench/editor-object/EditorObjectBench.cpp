// Script edits through the editor object against the same edit made in C++:
// 10^5 calls that insert a character and move the caret after it, from a
// JScript and from a VBScript loop, each as an undo record like every edit
// of the object, beside a C++ loop that makes and pushes the same records
// directly. The figure is the time per call and its multiple of the C++
// edit's. Each script runs twice: on the user-interface thread, where a
// member call runs at once, and on a script thread as a script command does,
// where every call goes to the user-interface thread and waits for it. Runs on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchTools.h"
#include "app/ProgramLinks.h"
#include "documents/SourceDoc.h"
#include "editor/EditScope.h"
#include "editor/SourceEdit.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/ScriptEditUndo.h"
#include "scripting/objects/values/ScriptGlobals.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr int Calls = 100000;
constexpr int LineWidth = 60;
double g_directSecondsPerCall = 0;

struct CEditorUnderTest {
    std::unique_ptr<CSourceDoc> document;
    std::unique_ptr<CSourceEdit> view;
};

// A document of short lines with a view, as the editor has it after a file opened.
CEditorUnderTest MakeEditor()
{
    CEditorUnderTest editor;
    editor.document = std::make_unique<CSourceDoc>();
    editor.document->InitNewDocument();
    editor.view = std::make_unique<CSourceEdit>();
    editor.document->AddView(editor.view.get());
    editor.view->OnInitialUpdate();
    editor.view->resize(800, 600);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += u"line of text\r\n"_s;
    editor.document->TextModel().InsertText(text, CTextPos(0, 0), nullptr, nullptr, Repaint::No);
    return editor;
}

void Report(benchmark::State& state, double seconds)
{
    const double perCall = seconds / Calls;
    state.counters["us_per_call"] = perCall * 1e6;
    if (g_directSecondsPerCall > 0)
        state.counters["x_direct_cpp"] = perCall / g_directSecondsPerCall;
}

void BM_DirectCppEdit(benchmark::State& state)
{
    for (auto _ : state) {
        CEditorUnderTest editor = MakeEditor();
        CSourceEdit& view = *editor.view;
        const double seconds = benchtools::SecondsOf([&] {
            for (int i = 0; i < Calls; ++i) {
                const CTextPos at(i / LineWidth % 200, i % LineWidth);
                auto record = std::make_unique<CXReplaceUndo>(at, at, u"x"_s);
                DoRecord(view, *record);
                PushScriptUndo(view, std::move(record));
                view.SetCaretLine(at.m_line, at.m_char + 1, CaretScroll::Keep);
            }
        });
        g_directSecondsPerCall = seconds / Calls;
        Report(state, seconds);
    }
}
BENCHMARK(BM_DirectCppEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

enum class Thread { Ui, Worker };

void RunScriptEdits(benchmark::State& state, const QString& language, const QString& body, Thread thread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"edits.script"_s);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write((u"!!script language = "_s + language + u"\n"_s + body + u"\n!!/script\n"_s).toUtf8());
    file.close();
    for (auto _ : state) {
        CEditorUnderTest editor = MakeEditor();
        SetScriptGlobal(u"editor"_s, Variant(DispatchPtr(EditorObjectOfView(editor.view.get()))));
        DispatchRef<CScriptSite> site(new CScriptSite);
        if (!site->LoadScriptFile(path)) {
            state.SkipWithError("the script did not load");
            break;
        }
        const double seconds = benchtools::SecondsOf([&] {
            if (thread == Thread::Ui) {
                site->Run();
                return;
            }
            // As a script command runs: on a thread of its own, while the
            // user-interface thread serves its calls.
            site->RunOnThread(QString(), 0, nullptr);
            MessageHub::WaitPumping(site->WorkerFinished());
        });
        if (editor.view->GetLine(0)->Length() <= LineWidth / 2) {
            state.SkipWithError("the script did not edit");
            break;
        }
        RemoveScriptGlobal(u"editor"_s);
        // What the script let go of goes now, as the program's event loop
        // would take it, so that the next run does not wade through it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Report(state, seconds);
    }
}

const QString JScriptEdits = uR"(
var e = getGlobal("editor");
for (var i = 0; i < 100000; i++) {
    var line = Math.floor(i / 60) % 200, c = i % 60;
    e.insert(line, c, "x");
    e.select(line, c + 1);
}
)"_s;

const QString VBScriptEdits = uR"(
Dim e, i, line, c
Set e = getGlobal("editor")
For i = 0 To 99999
    line = (i \ 60) Mod 200
    c = i Mod 60
    e.insert line, c, "x"
    e.select line, c + 1
Next
)"_s;

BENCHMARK_CAPTURE(RunScriptEdits, JScript, u"JScript"_s, JScriptEdits, Thread::Ui)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunScriptEdits, VBScript, u"VBScript"_s, VBScriptEdits, Thread::Ui)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunScriptEdits, JScriptFromScriptThread, u"JScript"_s, JScriptEdits, Thread::Worker)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunScriptEdits, VBScriptFromScriptThread, u"VBScript"_s, VBScriptEdits, Thread::Worker)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterScriptEngines();
    RegisterScriptObjects();
    // The editor object of a view is made through the program's links.
    WireProgramLinks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeScriptObjectTables();
    return 0;
}
