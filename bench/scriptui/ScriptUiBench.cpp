// The script-built interface at the sizes scripts give it: a tree table of
// 10^5 rows filled from JScript and from VBScript, against the same rows put
// into a plain Qt tree widget from C++ in the same run; and the idle update
// pass over 100 toolbar buttons and 100 menu items bound to script commands
// whose DoUpdate decides their state (target: under 2 ms). Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   scriptui_bench [benchmark options]
//
// Script errors land in the main window's output panel, which a run prints
// to standard error at its end.

#include "BenchTools.h"
#include "app/ProgramLinks.h"
#include "base/FolderLayout.h"
#include "base/ScriptArguments.h"
#include "base/SettingsProfile.h"
#include "mainframe/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "platform/Profile.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/ScriptUi.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace benchtools;

namespace {

constexpr int Rows = 100000;

const char* const FillJScript = R"(!!script
var panel = Application.getInfoPanel("Bench");
var form = panel.newTreeForm("JScript");
panel.addTab(form);
var table = form.getTreeTable();
table.addColumn("Name");
table.addColumn("Value", 1, 80);
var nodes = new Array(100000);
for (var i = 0; i < 100000; i++) {
    var node = table.insertNode("row " + i);
    node.setText("" + i, 1);
    nodes[i] = node;
}
!!/script
)";

const char* const FillVBScript = R"(!!script language = VBScript
Set panel = Application.GetInfoPanel("Bench")
Set form = panel.NewTreeForm("VBScript")
panel.AddTab form
Set table = form.GetTreeTable()
table.AddColumn "Name"
table.AddColumn "Value", 1, 80
Dim nodes(99999)
For i = 0 To 99999
    Set node = table.InsertNode("row " & i)
    node.SetText CStr(i), 1
    Set nodes(i) = node
Next
!!/script
)";

const char* const BindCommands = R"(!!script
var bar = newToolBar("Bench Bar", "docked");
for (var i = 0; i < 100; i++)
    bar.appendButton("B" + i, "Commands/Idle", "Button " + i, "tip", false, i % 2 ? "on" : "off");
bar.show();
var menu = newMenu("Bench", "main", "", getMenu("main", "main"));
for (var i = 0; i < 100; i++)
    menu.appendItem("Item " + i, "Commands/Idle", "", false, i % 2 ? "on" : "off");
setGlobal("benchMenu", menu);
!!/script
)";

const char* const IdleCommand = R"(!!script
function DoCommand(id, data) { }
function DoUpdate(cmdUI) {
    cmdUI.enable(cmdUI.cookie == "on");
    cmdUI.setCheck(cmdUI.cookie == "on" ? 1 : 0);
}
!!/script
)";

void WriteFile(const QString& path, const char* text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

// A main window with the script engines, objects and script-built
// interface over a scratch data and Tools folder, made once for the run.
class CBenchProgram {
public:
    CBenchProgram()
        : m_profile(m_dir.filePath(u"Tavelin Prime.ini"_s))
    {
        RegisterScriptEngines();
        RegisterScriptObjects();
        RegisterScriptUi();
        WriteFile(m_dir.filePath(u"Tools/Commands/Idle.script"_s), IdleCommand);
        CFolderLayout layout = CFolderLayout::Current();
        layout.data = m_dir.filePath(u"Data"_s);
        layout.tools = m_dir.filePath(u"Tools"_s);
        QDir().mkpath(layout.data);
        CFolderLayout::Publish(layout);
        SetSettingsProfile(&m_profile);
        platform::SetMessageBoxAnswerer(
            [](const QString&, unsigned, const QString&) { return platform::IDOK; });
        m_frame = std::make_unique<CMainFrame>(m_profile, m_preferences, m_dir.filePath(u"Output"_s));
        WireProgramLinks();
        WireMainFrameLinks(*m_frame);
        m_frame->resize(1000, 700);
        m_frame->show();
        QApplication::processEvents();
    }
    // Runs a script on this thread; the site holds what the script made.
    platform::DispatchRef<CScriptSite> Run(const QString& name, const char* text)
    {
        const QString path = m_dir.filePath(u"Tools/"_s + name);
        WriteFile(path, text);
        platform::DispatchRef<CScriptSite> site(new CScriptSite);
        if (site->LoadScriptFile(path))
            site->Run();
        return site;
    }
    CMainFrame& Frame() { return *m_frame; }
    QString OutputText() const
    {
        platform::MessageHub::PumpPending();
        return m_frame->OutputPanel()->Sink()->GetEdit()->Text();
    }
    ~CBenchProgram()
    {
        bound.Reset();
        DeleteAllScriptCacheEntries();
        FreeScriptUiTables();
        FreeScriptObjectTables();
        m_frame.reset();
        platform::MessageHub::PumpPending();
        platform::SetMessageBoxAnswerer(nullptr);
        SetSettingsProfile(nullptr);
    }
    // What the bound commands' scripts hold until the program goes.
    platform::DispatchRef<CScriptSite> bound;

private:
    QTemporaryDir m_dir;
    platform::Profile m_profile;
    CFramePreferences m_preferences;
    std::unique_ptr<CMainFrame> m_frame;
};

// Made by main once the application exists, gone before it goes.
CBenchProgram* g_program = nullptr;

CBenchProgram& Program()
{
    return *g_program;
}

double QtTreeSeconds()
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QTreeWidget tree;
        tree.setColumnCount(2);
        tree.show();
        best = std::min(best, SecondsOf([&] {
            QList<QTreeWidgetItem*> items;
            items.reserve(Rows);
            for (int i = 0; i < Rows; ++i)
                items.append(new QTreeWidgetItem({ u"row "_s + QString::number(i), QString::number(i) }));
            tree.addTopLevelItems(items);
            QApplication::processEvents();
        }));
    }
    return best;
}

void FillFromScript(benchmark::State& state, const QString& name, const char* script)
{
    CBenchProgram& program = Program();
    const double qt = QtTreeSeconds();
    double best = 1e9;
    for (auto _ : state) {
        platform::DispatchRef<CScriptSite> site;
        best = std::min(best, SecondsOf([&] {
            site = program.Run(name, script);
            QApplication::processEvents();
        }));
        state.PauseTiming();
        site.Reset();
        platform::MessageHub::PumpPending();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
    state.counters["script_s"] = best;
    state.counters["qt_tree_s"] = qt;
    state.counters["script_x_qt"] = qt > 0 ? best / qt : 0;
}

void BM_TreeTableOf100kRowsFromJScript(benchmark::State& state)
{
    FillFromScript(state, u"FillJs.script"_s, FillJScript);
}
BENCHMARK(BM_TreeTableOf100kRowsFromJScript)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TreeTableOf100kRowsFromVBScript(benchmark::State& state)
{
    FillFromScript(state, u"FillVb.script"_s, FillVBScript);
}
BENCHMARK(BM_TreeTableOf100kRowsFromVBScript)->Iterations(3)->Unit(benchmark::kMillisecond);

// One idle pass: every toolbar button's state, then the script menu as it
// opens; 200 DoUpdate calls in all.
void BM_IdleUpdateOf200ScriptCommands(benchmark::State& state)
{
    CBenchProgram& program = Program();
    if (!program.bound)
        program.bound = program.Run(u"Bind.script"_s, BindCommands);
    QMenu* menu = nullptr;
    for (QMenu* candidate : program.Frame().findChildren<QMenu*>()) {
        if (candidate->title() == u"Bench"_s)
            menu = candidate;
    }
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, SecondsOf([&] {
            program.Frame().UpdateToolBarStates();
            if (menu)
                program.Frame().Router().UpdateMenu(menu);
        }));
    }
    state.counters["menu_found"] = menu ? 1 : 0;
    state.counters["pass_ms"] = best * 1000;
    state.counters["target_ms"] = 2;
}
BENCHMARK(BM_IdleUpdateOf200ScriptCommands)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        CBenchProgram program;
        g_program = &program;
        benchmark::RunSpecifiedBenchmarks();
        if (const QString output = program.OutputText(); !output.isEmpty())
            fprintf(stderr, "%s\n", qPrintable(output));
        g_program = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
