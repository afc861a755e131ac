#include "app/JavaDebugStart.h"

#include "base/OutputWriter.h"
#include "debuggers/msj/MSJDebug.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "java/lookup/JavaSourcePaths.h"
#include "java/parser/JavaPackageStatement.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/stores/Map.h"
#include "tools/CommandLine.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView StartScript = u"Java/JDK/Debugger/startDebugging.script";

// The agent options of a program that connects to the debugger on a free
// loopback port; the debugger binds it again before the program starts.
QString LoopbackAgentOptions()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    return u"-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:%1"_s.arg(
        probe.serverPort());
}

// Runs javac with the user's options on the file with line and variable
// tables, its classes going into the source root, while the user-interface
// thread goes on serving events. The compiler's lines go to the output panel.
bool CompileWithDebugTables(const CJavaToolCommand& javac, const QString& file, const QString& root)
{
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.setWorkingDirectory(root);
    QEventLoop loop;
    QObject::connect(&compiler, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&compiler, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    compiler.start(javac.path,
        SplitCommandLine(javac.options)
            + QStringList { u"-g"_s, u"-sourcepath"_s, root, u"-d"_s, root, file });
    if (compiler.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QString messages = QString::fromLocal8Bit(compiler.readAll());
    if (!messages.isEmpty())
        WriteCommandOutput(messages, root);
    if (compiler.error() == QProcess::FailedToStart) {
        WriteOutputText(u"Cannot run the Java compiler \"%1\": %2"_s.arg(javac.path, compiler.errorString()));
        return false;
    }
    return compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0;
}

// The tool as the start script takes it: a map of its "path", "options"
// and "parameters".
platform::Variant ToolForScript(const CJavaToolCommand& tool)
{
    auto* map = new CXMap;
    const platform::DispatchPtr held(map);
    map->Add(u"path"_s, platform::Variant(tool.path));
    map->Add(u"options"_s, platform::Variant(tool.options));
    map->Add(u"parameters"_s, platform::Variant(tool.parameters));
    return platform::Variant(held);
}

} // namespace

bool CompileForDebugging(CSourceEdit& view, const CJavaToolCommand& compiler)
{
    static bool compiling = false; // Debug again while the compiler runs does nothing
    CSourceDoc* document = view.Document();
    if (compiling || !CanDebugJavaFile(&view) || (document->IsModified() && !document->DoFileSave()))
        return false;
    const QString file = document->GetPathName();
    compiling = true;
    const bool compiled = CompileWithDebugTables(compiler, file, SourceRootOfJavaFile(file));
    compiling = false;
    return compiled;
}

bool CanDebugJavaFile(const CSourceEdit* view)
{
    const CSourceDoc* document = view ? view->Document() : nullptr;
    return document && !document->GetPathName().isEmpty()
        && document->GetPathName().endsWith(u".java"_s, Qt::CaseInsensitive);
}

void DebugJavaFile(CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& debugTool,
    JavaDebugMode mode)
{
    if (!CompileForDebugging(view, compiler))
        return;
    // Empty agent options tell the start script to drive jdb.
    const QString options = mode == JavaDebugMode::Jdwp ? LoopbackAgentOptions() : QString();
    if (mode == JavaDebugMode::Jdwp && options.isEmpty())
        return;
    const platform::Variant editor(view.GetEditorDispatch(true));
    const platform::Variant tool = ToolForScript(debugTool);
    const platform::Variant agent(options);
    NotifyScriptFileArgs(ResolveEventScriptPath(StartScript.toString()), &editor, &tool, &agent);
}

void DebugJavaFileInMSJDebugger(
    CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& java)
{
    if (!CompileForDebugging(view, compiler))
        return;
    const QString file = view.Document()->GetPathName();
    const QString root = SourceRootOfJavaFile(file);
    const QString package = ReadJavaPackageName(file).value_or(QString());
    const QString className
        = (package.isEmpty() ? QString() : package + u'.') + QFileInfo(file).completeBaseName();
    // Each launch holds the object until its session ends.
    const platform::DispatchRef<CXMSJDebug> debugger(new CXMSJDebug);
    const QString commandLine = QStringList { QuoteCommandLineArgument(java.path), java.options, u"-cp"_s,
        QuoteCommandLineArgument(root), QuoteCommandLineArgument(className), java.parameters }
                                    .join(u' ');
    debugger->LaunchDebugger(commandLine, className, platform::Variant(root));
}
