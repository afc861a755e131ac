/*
 * Compiles a Java file with debug tables and, once that has succeeded, starts one of two kinds of
 * debug session. DebugJavaFile hands the editor, the tool and the agent options to the start
 * script; DebugJavaFileInMSJDebugger builds a Java command line and launches it through a
 * CXMSJDebug object. Both return before the compile ends, so what follows lives in the callback.
 * The script's session is found again through the global "Debugger".
 */
#include "app/JavaDebugStart.h"

#include "debuggers/msj/MSJDebug.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "java/lookup/JavaSourcePaths.h"
#include "java/parser/JavaPackageStatement.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/debugger/JDKDebugger.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "tools/CommandLine.h"

#include <QPointer>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView StartScript = u"Java/JDK/Debugger/startDebugging.script";

// The agent options of a program that connects to the debugger on a free
// loopback port; the debugger binds it again before the program starts.
QString LoopbackAgentOptions()
{
    // Port 0 lets the system pick a free port. The probe closes when the function returns, which
    // frees the port for the debugger.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    // With server=n the program connects out to the debugger, and suspend=y holds it before its
    // main class runs, so early breakpoints can still be set.
    return u"-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:%1"_s.arg(
        probe.serverPort());
}

// The debugger object of the running session, or null.
platform::DispatchRef<CXJDKDebugger> RunningJavaDebugger()
{
    const platform::DispatchPtr global = GetGlobalDispatch(u"Debugger"_s);
    // The cast gives null when the global is unset or holds another kind of object, and an object
    // that has not started counts as no session.
    auto* debugger = dynamic_cast<CXJDKDebugger*>(global.get());
    return platform::DispatchRef<CXJDKDebugger>(debugger && debugger->IsStarted() ? debugger : nullptr);
}

} // namespace

bool IsJavaDebugSessionRunning()
{
    return bool(RunningJavaDebugger());
}

void StopJavaDebugSession()
{
    if (const platform::DispatchRef<CXJDKDebugger> debugger = RunningJavaDebugger())
        debugger->StopSession();
}

void DebugJavaFile(CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& debugTool,
    JavaDebugMode mode)
{
    // The editor can be closed while javac runs, so the callback holds a QPointer and tests it.
    CompileJavaFile(
        view, compiler, LineTables::With, [view = QPointer(&view), debugTool, mode](bool compiled) {
            if (!compiled || !view)
                return;
            // Empty agent options tell the start script to drive jdb.
            const QString options = mode == JavaDebugMode::Jdwp ? LoopbackAgentOptions() : QString();
            // Without a port the options are empty, which the script would take as a request for
            // jdb, so a JDWP start ends here.
            if (mode == JavaDebugMode::Jdwp && options.isEmpty())
                return;
            const platform::Variant editor(view->GetEditorDispatch(true));
            const platform::Variant tool = JavaToolForScript(debugTool);
            const platform::Variant agent(options);
            NotifyScriptFileArgs(ResolveEventScriptPath(StartScript.toString()), &editor, &tool, &agent);
        });
}

void DebugJavaFileInMSJDebugger(
    CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& java)
{
    // The path is copied now, so the callback needs no editor and still works after it is closed.
    const QString file = view.Document()->GetPathName();
    CompileJavaFile(view, compiler, LineTables::With, [file, java](bool compiled) {
        if (!compiled)
            return;
        const QString root = SourceRootOfJavaFile(file);
        const QString className = JavaClassOfFile(file);
        // Each launch holds the object until its session ends.
        const platform::DispatchRef<CXMSJDebug> debugger(new CXMSJDebug);
        // For class a.b.Foo under root /src this gives: java, its options, -cp /src a.b.Foo, then
        // the program's parameters. Options and parameters stay unquoted so that each can hold
        // several arguments.
        const QString commandLine = QStringList { QuoteCommandLineArgument(java.path), java.options, u"-cp"_s,
            QuoteCommandLineArgument(root), QuoteCommandLineArgument(className), java.parameters }
                                        .join(u' ');
        debugger->LaunchDebugger(commandLine, className, platform::Variant(root));
    });
}
