/*
 * Binds the compile, run and debug commands to the active Java editor and decides whether a run
 * needs a compile first. RunActiveJavaFile goes straight to the run script when the class file is
 * current; otherwise the script starts from the compile's callback. The debug commands pass the
 * editor and the configured tools on to the debug starters, which compile by themselves. Handlers
 * look up the editor and the tools at the moment of the command.
 */
#include "app/JavaFileCommands.h"

#include "app/JavaDebugStart.h"
#include "base/MainFrameRequests.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "java/editor/JavaToolSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "platform/CmdUI.h"
#include "scripthost/EventScripts.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView RunScript = u"Java/JDK/run.script";

CSourceEdit* ActiveSourceEdit()
{
    return dynamic_cast<CSourceEdit*>(MainFrameRequests().ActiveViewOfType(QString()));
}

void EnableForJavaFile(platform::CmdUI& ui)
{
    ui.Enable(IsJavaFileOnDisk(ActiveSourceEdit()));
}

// The tool of the key as the user configured it in its dialog.
CJavaToolCommand ConfiguredJavaTool(const platform::Profile& profile, QStringView key)
{
    // The lookup result is used without a null test, so the key must name a known tool; the
    // callers here pass "Compile", "Debug" and "Run".
    const CJavaTool* tool = FindJavaTool(key);
    return { JavaToolPath(profile, *tool), JavaToolOptions(profile, *tool),
        JavaToolParameters(profile, *tool) };
}

void DebugActiveJavaFile(const platform::Profile& profile, JavaDebugMode mode)
{
    if (CSourceEdit* view = ActiveSourceEdit())
        DebugJavaFile(
            *view, ConfiguredJavaTool(profile, u"Compile"), ConfiguredJavaTool(profile, u"Debug"), mode);
}

// The shipped run script takes the editor and the Run tool.
void RunJavaClass(CSourceEdit& view, const CJavaToolCommand& java)
{
    const platform::Variant editor(view.GetEditorDispatch(true));
    const platform::Variant tool = JavaToolForScript(java);
    // The script gets its arguments by position: the editor first, then the tool's map.
    NotifyScriptFileArgs(ResolveEventScriptPath(RunScript.toString()), &editor, &tool);
}

void RunActiveJavaFile(const platform::Profile& profile)
{
    CSourceEdit* view = ActiveSourceEdit();
    // This also covers a null view and a view without a document, so Document() can be used below
    // without another test.
    if (!IsJavaFileOnDisk(view))
        return;
    // Read before any compile and copied into the callback, so the run uses the settings as they
    // were when the command was chosen.
    const CJavaToolCommand java = ConfiguredJavaTool(profile, u"Run");
    const CSourceDoc* document = view->Document();
    // Unsaved edits force a compile even when the class file is newer than the file on disk,
    // because the class cannot contain them. A file saved at 10:00 with a class from 10:05 runs at
    // once; with a class from 9:55 it is compiled first.
    if (!document->IsModified() && IsJavaClassUpToDate(document->GetPathName())) {
        RunJavaClass(*view, java);
        return;
    }
    // The callback runs later, when the editor may be gone, hence the QPointer. After a failed
    // compile nothing runs, so an old class is not started by mistake.
    CompileJavaFile(*view, ConfiguredJavaTool(profile, u"Compile"), LineTables::Without,
        [view = QPointer(view), java](bool compiled) {
            if (compiled && view)
                RunJavaClass(*view, java);
        });
}

} // namespace

void RegisterJavaFileCommands(CCommandMap& commands, const platform::Profile& profile)
{
    commands.On(
        cmd::CompileSyntaxCheck,
        [&profile] {
            // The callback is empty because the messages in the output tab are the whole result of
            // this command.
            if (CSourceEdit* view = ActiveSourceEdit())
                CompileJavaFile(
                    *view, ConfiguredJavaTool(profile, u"Compile"), LineTables::Without, [](bool) {});
        },
        EnableForJavaFile);
    commands.On(
        cmd::Run, [&profile] { RunActiveJavaFile(profile); }, EnableForJavaFile);
    commands.On(
        cmd::Debug, [&profile] { DebugActiveJavaFile(profile, JavaDebugMode::Jdwp); }, EnableForJavaFile);
    commands.On(
        cmd::DebugWithJdb, [&profile] { DebugActiveJavaFile(profile, JavaDebugMode::Jdb); },
        EnableForJavaFile);
    // Unlike the others, this command depends on a running session and not on the active view, so
    // it works from any window.
    commands.On(cmd::StopDebugging, StopJavaDebugSession,
        [](platform::CmdUI& ui) { ui.Enable(IsJavaDebugSessionRunning()); });
    commands.On(
        cmd::DebugInMSJDebugger,
        [&profile] {
            if (CSourceEdit* view = ActiveSourceEdit())
                DebugJavaFileInMSJDebugger(
                    *view, ConfiguredJavaTool(profile, u"Compile"), ConfiguredJavaTool(profile, u"Run"));
        },
        EnableForJavaFile);
}
