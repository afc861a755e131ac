/*
 * Starts external commands for scripts and reads or changes environment variables. Script calls
 * arrive through the member table, and the properties set beforehand decide how Run behaves: it
 * either opens a terminal or fills a request for RunProcess with the async flag, callback, output
 * tab and capture file. RunStandAlone and RunBatch ignore those properties and start a QProcess
 * directly. Settings stay in the object between runs, so a callback or output path must be set
 * before the run it is meant for.
 */
#include "scripting/ui/Tool.h"

#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "scripting/ui/Output.h"
#include "scripting/ui/UiThread.h"
#include "tools/CommandLine.h"
#include "tools/ProcessRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXTool::classCXTool { "CXTool", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXTool> };
static const RegisterRuntimeClass registerTool(CXTool::classCXTool);

const MemberTable& CXTool::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXTool::GetAsync, &CXTool::SetAsync>(u"async"),
        Property<&CXTool::GetShowCommandWindow, &CXTool::SetShowCommandWindow>(u"showCommandWindow"),
        Property<&CXTool::GetOutputPath, &CXTool::SetOutputPath>(u"outputPath"),
        Property<&CXTool::GetOutput, &CXTool::SetOutput>(u"output"),
        ReadOnlyProperty<&CXTool::GetType>(u"type"),
        Method<&CXTool::GetEnvironmentVariable>(u"getEnvironmentVariable"),
        Method<&CXTool::SetEnvironmentVariable>(u"setEnvironmentVariable"),
        Method<&CXTool::RunStandAlone>(u"runStandAlone"),
        Method<&CXTool::RunBatch>(u"runBatch"),
        Method<&CXTool::Run>(u"run"),
        Method<&CXTool::SetCallback>(u"setCallback"),
    };
    return table;
}

namespace {

// A program and its arguments from a command line that normally begins with
// the program's own name, which is then not passed again.
QStringList ProgramArguments(const QString& program, const QString& commandLine)
{
    // For program "/usr/bin/gcc", the line "gcc -c a.c" gives "-c" and "a.c". The line "-c a.c"
    // gives the same list, because its first word is not the program's name. File names are
    // compared without their directories, and case counts.
    QStringList arguments = SplitCommandLine(commandLine);
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).fileName() == QFileInfo(program).fileName())
        arguments.removeFirst();
    return arguments;
}

} // namespace

QString CXTool::GetType() const
{
    return u"Tool"_s;
}

COutputEdit* CXTool::OutputEdit() const
{
    // Anything in m_output that is not a CXOutput, including a value never set, gives null here,
    // and Run then passes a null edit in its request.
    auto* output = VariantToObjectOf<CXOutput>(m_output, CXOutput::classCXOutput);
    if (!output)
        return nullptr;
    COutputEdit* edit = nullptr;
    OnUi([&] { edit = output->Tab(); });
    return edit;
}

Variant CXTool::GetEnvironmentVariable(QString name)
{
    QString value;
    // A failed lookup returns an empty Variant instead of an empty string, so a script can tell
    // the two apart.
    if (!GetEnvironmentText(value, name))
        return Variant();
    return Variant(value);
}

Variant CXTool::SetEnvironmentVariable(QString name, QString value)
{
    // The script gets the value that was replaced, or an empty Variant when there was none, which
    // lets it put the old value back later.
    const std::optional<QString> previous = ReplaceEnvironmentText(name, value);
    return previous ? Variant(*previous) : Variant();
}

bool CXTool::RunStandAlone(QString program, QString commandLine, Variant processFlag, Variant consoleFlag)
{
    // Without processFlag, the program argument names the executable and the command line supplies
    // only its arguments. With it, the program argument is not used at all.
    if (!VariantToBool(processFlag, false))
        return QProcess::startDetached(program, ProgramArguments(program, commandLine));
    // The command line alone names what runs; a console asks for a terminal.
    QStringList arguments = SplitCommandLine(commandLine);
    if (arguments.isEmpty())
        return false;
    // The terminal gets the unsplit command line because a shell will parse it. The split list
    // above then serves only to reject an empty command.
    if (VariantToBool(consoleFlag, false))
        return RunInTerminal(commandLine) == 0;
    const QString first = arguments.takeFirst();
    return QProcess::startDetached(first, arguments);
}

std::int32_t CXTool::RunBatch(QString program, QString commandLine, Variant wait)
{
    const QStringList arguments = ProgramArguments(program, commandLine);
    // Without waiting, 0 means only that the program was started. With waiting, the result is the
    // program's own exit code. In both cases -1 reports a failed start.
    if (VariantToInt(wait, 0) == 0)
        return QProcess::startDetached(program, arguments) ? 0 : -1;
    QProcess process;
    // Forwarding sends the child's output to this program's own standard output and error, so
    // nothing piles up in the QProcess during the wait.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    // The argument -1 removes QProcess's default time limit, so a long batch is waited for until
    // it ends. A crashed program then yields -1, since its exit code has no meaning.
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::int32_t CXTool::RunInTerminal(const QString& commandLine) const
{
    // The terminal runs the user's shell on the command and keeps it open afterwards.
    const QString terminal = QStandardPaths::findExecutable(u"x-terminal-emulator"_s);
    QString shell = qEnvironmentVariable("SHELL");
    if (shell.isEmpty())
        shell = u"/bin/sh"_s;
    if (terminal.isEmpty())
        return -1;
    // With SHELL set to /bin/bash, "make" becomes "make; exec /bin/bash". The second shell
    // replaces the first once the command is done, and that keeps the window open.
    const QString keepOpen = commandLine + u"; exec "_s + shell;
    return QProcess::startDetached(terminal, { u"-e"_s, shell, u"-c"_s, keepOpen }) ? 0 : -1;
}

std::int32_t CXTool::Run(QString commandLine)
{
    // Terminal mode leaves early: the async flag, callback, output tab and output path play no
    // part in it.
    if (m_showCommandWindow) {
        RunInTerminal(commandLine);
        return 0;
    }
    CRunProcessRequest request;
    request.commandLine = commandLine;
    request.asynchronous = m_async;
    request.completionScript = m_callbackScript;
    request.completionFunction = m_callbackFunction;
    request.edit = OutputEdit();
    QFile file(m_outputPath);
    // Truncate makes a new run replace the text of the previous one. If the file cannot be opened,
    // the command still runs, without a capture file.
    if (!m_outputPath.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        request.captureFile = &file;
    // RunProcess reports success as 0, while scripts get 1 for success and 0 for failure.
    return RunProcess(request) == 0 ? 1 : 0;
}

bool CXTool::SetCallback(QString scriptPath, QString functionName)
{
    // The path is resolved in place when the callback is set, not when the command ends. The
    // return value true says only that both names were stored.
    ResolveScriptPath(scriptPath);
    m_callbackScript = scriptPath;
    m_callbackFunction = functionName;
    return true;
}
