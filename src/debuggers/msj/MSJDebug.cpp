/*
 * Starts Java programs under the VM debug server for scripts and keeps account of them until they
 * end. Script calls store settings under the mutex or queue work; the launch itself runs on the
 * user-interface thread, where the debug manager, the launch map and the session references are
 * used without a lock. A launch takes a session reference, starts the process, has a thread follow
 * it and asks the server for the VM's creation event. The reference goes back when the launch
 * fails, when the session ends, or when the program ends with its VM unreported.
 */
#include "debuggers/msj/MSJDebug.h"

#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJLaunchCommand.h"
#include "debuggers/msj/MSJMessages.h"
#include "debuggers/msj/VmDebugMode.h"
#include "java/classes/ExtraClassPaths.h"
#include "java/classes/JdkLocation.h"
#include "scripthost/BreakpointTable.h"
#include "tools/CommandLine.h"
#include "tools/ProcessRunner.h"

#include <QCoreApplication>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXMSJDebug::classCXMSJDebug { "CXMSJDebug", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXMSJDebug> };
static const RegisterRuntimeClass registerMSJDebug(CXMSJDebug::classCXMSJDebug);

namespace {

// Runs the work on the user-interface thread later, keeping the object alive
// until then.
void PostToUiThread(DispatchRef<CXMSJDebug> object, std::function<void(CXMSJDebug&)> work)
{
    // The queued connection runs the work from the event loop even when the caller is already on
    // that thread, so the caller goes on before its work starts.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [object = std::move(object), work = std::move(work)] { work(*object); },
        Qt::QueuedConnection);
}

} // namespace

CXMSJDebug::~CXMSJDebug()
{
    // The manager holds this object as a plain callback pointer, so it has to be detached before
    // the object goes.
    DetachDebugManager();
}

const MemberTable& CXMSJDebug::DispatchMembers() const
{
    using T = CXMSJDebug;
    static const MemberTable table {
        ReadOnlyProperty<&T::GetType>(u"type"), // 1
        Property<&T::GetShowCommandWindow, &T::SetShowCommandWindow>(u"showCommandWindow"), // 2
        Property<&T::GetName, &T::SetName>(u"name"), // 3
        Property<&T::GetVerbose, &T::SetVerbose>(u"verbose"), // 4
        Method<&T::LaunchDebugger>(u"launchDebugger"), // 5
        Method<&T::AddSourceDirectory>(u"addSourceDirectory"), // 6
        Method<&T::GetEnvironmentVariable>(u"getEnvironmentVariable"), // 7
        Method<&T::SetEnvironmentVariable>(u"setEnvironmentVariable"), // 8
        Method<&T::RunDebugger>(u"runDebugger"), // 9
    };
    return table;
}

QString CXMSJDebug::GetType() const
{
    return u"MSJDebug"_s;
}

bool CXMSJDebug::GetShowCommandWindow() const
{
    // Scripts set this on their own thread while Launch reads it on the user-interface thread.
    std::lock_guard lock(m_mutex);
    return m_showCommandWindow;
}

void CXMSJDebug::SetShowCommandWindow(bool on)
{
    std::lock_guard lock(m_mutex);
    m_showCommandWindow = on;
}

QString CXMSJDebug::GetName() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXMSJDebug::SetName(QString name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

bool CXMSJDebug::GetVerbose() const
{
    std::lock_guard lock(m_mutex);
    return m_verbose;
}

void CXMSJDebug::SetVerbose(bool on)
{
    std::lock_guard lock(m_mutex);
    m_verbose = on;
}

void CXMSJDebug::LaunchDebugger(QString commandLine, QString processName, Variant sourceDirectory)
{
    RegisterVmDebugMode(); // without a JDK it says so; the launch then reports what fails
    // The folder is added before the launch is queued, so it is in the list by the time a session
    // looks for sources.
    if (const QString folder = VariantToText(QString(), sourceDirectory); !folder.isEmpty())
        AddSourceDirectory(folder);
    ResetAllBreakpoints();
    PostToUiThread(DispatchRef<CXMSJDebug>(this), [commandLine, processName](CXMSJDebug& self) {
        // Taken before Launch, because each failing path in there gives one reference back through
        // FailLaunch.
        self.m_sessionReferences.emplace_back(&self);
        self.Launch(commandLine, processName);
    });
}

bool CXMSJDebug::AddSourceDirectory(QString directory)
{
    std::lock_guard lock(m_mutex);
    m_sourceDirectories.append(std::move(directory));
    return true;
}

QStringList CXMSJDebug::SourceDirectories() const
{
    // The copy made under the lock lets a session search the folders while a script adds more.
    std::lock_guard lock(m_mutex);
    return m_sourceDirectories;
}

Variant CXMSJDebug::GetEnvironmentVariable(QString variable)
{
    QString value;
    // A failed lookup gives the script an empty Variant, not an empty text.
    return GetEnvironmentText(value, variable) ? Variant(value) : Variant();
}

Variant CXMSJDebug::SetEnvironmentVariable(QString variable, QString value)
{
    const std::optional<QString> previous = ReplaceEnvironmentText(variable, value);
    return previous ? Variant(*previous) : Variant();
}

void CXMSJDebug::RunDebugger(QString className, Variant, Variant)
{
    // The program's own VM serves completion and scripts, and a breakpoint
    // must never stop it: the class runs in a VM of its own under the same
    // debug server, as a launch does.
    const QString home = FindJdkHome();
    const QString java = home.isEmpty() ? u"java"_s : home + u"/bin/java"_s;
    // The source folders double as the class path, so classes compiled beside their sources are
    // found. With no JDK home, no extra paths, the folder /src and the class Main, the command is
    // java -cp /src Main, apart from any quoting.
    const QString classPath = WithExtraClassPaths(SourceDirectories()).join(u':');
    const QString commandLine = QStringList { QuoteCommandLineArgument(java), u"-cp"_s,
        QuoteCommandLineArgument(classPath), QuoteCommandLineArgument(className) }
                                    .join(u' ');
    LaunchDebugger(commandLine, className, Variant());
}

bool CXMSJDebug::EnsureDebugManager()
{
    if (!m_debugManager) {
        m_debugManager = CreateVmDebugManager();
        // A manager that refuses the callback is dropped again, so a later launch tries a new one.
        // A manager that is set has therefore accepted this object.
        if (m_debugManager && !m_debugManager->RegisterCallback(this))
            m_debugManager.reset();
    }
    return m_debugManager != nullptr;
}

void CXMSJDebug::DetachDebugManager()
{
    // The member is emptied before Detach runs, so a second or nested call finds nothing to do,
    // while the local pointer keeps the manager alive through the call.
    if (const std::shared_ptr<IVmDebugManager> manager = std::exchange(m_debugManager, nullptr))
        manager->Detach();
}

void CXMSJDebug::FailLaunch(const QString& message)
{
    // An empty message means the cause has been told already; the session reference goes back
    // either way.
    if (!message.isEmpty())
        WriteOutputText(message, OUTPUT_APPEND_FRESH_LINE, nullptr, 1);
    ReleaseSessionReference();
}

void CXMSJDebug::Launch(const QString& commandLine, const QString& processName)
{
    if (!EnsureDebugManager())
        return FailLaunch(MSJMessages::NoServer);
    const std::optional<QStringList> vmOptions = m_debugManager->LaunchOptions();
    if (!vmOptions)
        return FailLaunch(MSJMessages::NoServer);
    QString problem;
    const std::optional<QString> command
        = DebuggedCommandLine(commandLine, *vmOptions, GetShowCommandWindow(), &problem);
    if (!command)
        return FailLaunch(problem);
    std::optional<CLaunchedProcess> process = LaunchProcess(QString(), *command, ChildInput::None, nullptr);
    if (!process)
        return FailLaunch(QString()); // the runner has said why
    const pid_t processId = process->child->Pid();
    // Entered before the server is asked, so that its report can find the launch by process id.
    // The message stands unless the request below fails.
    m_launches[processId] = CLaunch { process->child, false, MSJMessages::EndedUndebugged };
    CProcessJob* job = TrackChild(*process, CRunProcessRequest());
    // The thread has its own reference to the object, so it can be detached and still has
    // somewhere to report the end. It leaves the launch map to the posted work, which runs on the
    // user-interface thread.
    std::thread([process = *process, owner = DispatchRef<CXMSJDebug>(this), processId, job] {
        FollowChild(process, CRunProcessRequest(), job);
        PostToUiThread(owner, [processId](CXMSJDebug& self) { self.OnProgramEnded(processId); });
    }).detach();
    // Nothing is released here: the kill ends the program, the follower posts OnProgramEnded, and
    // that writes the message and gives the reference back once.
    if (!m_debugManager->RequestCreateEvent(processName, processId)) {
        m_launches[processId].endMessage = MSJMessages::NotWatched;
        process->child->Kill();
    }
}

void CXMSJDebug::OnProgramEnded(pid_t processId)
{
    const auto launch = m_launches.find(processId);
    if (launch == m_launches.end())
        return;
    // Copied out because erasing destroys the entry, and its flag and message are still needed.
    const CLaunch ended = launch->second;
    m_launches.erase(launch);
    // A reported VM has a session whose end gives the reference back; releasing here too would
    // take one that belongs to another launch.
    if (!ended.vmReported)
        FailLaunch(ended.endMessage);
}

void CXMSJDebug::OnProcessCreated(
    const std::shared_ptr<IVmProcess>& process, const std::shared_ptr<IVmProcess>& parent)
{
    if (!m_debugManager || !process)
        return;
    // OnProgramEnded reads this mark to decide who gives the session reference back. A process id
    // that matches no launch still gets a session.
    if (const auto launch = m_launches.find(process->ProcessId()); launch != m_launches.end())
        launch->second.vmReported = true;
    CXMSJDebugProcess::Start(process, m_debugManager, parent, DispatchRef<CXMSJDebug>(this));
}

void CXMSJDebug::ReleaseSessionReference()
{
    // The references all point to this object, so it does not matter which one goes; with none
    // left the call does nothing.
    if (!m_sessionReferences.empty()) {
        // Moved out first: it may be the last reference to this object.
        const DispatchRef<CXMSJDebug> last = std::move(m_sessionReferences.back());
        m_sessionReferences.pop_back();
    }
}

void CXMSJDebug::EndSession(bool terminate, pid_t processId)
{
    const DispatchRef<CXMSJDebug> keepAlive(this);
    // The next launch makes and registers a new manager through EnsureDebugManager.
    DetachDebugManager();
    if (terminate) {
        // The entry may be gone: OnProgramEnded removes it when the program ends, and the session
        // passes 0 when it had no process.
        if (const auto launch = m_launches.find(processId); launch != m_launches.end())
            launch->second.child->Kill();
    }
    ReleaseSessionReference();
}
