#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"
#include "debuggers/msj/VmDebugServer.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CChildProcess;

// The script object `MSJDebug` (Host.newTool("MSJDebug")): runs a Java
// program under the VM debug server with the program's sources in the
// folders it is given. launchDebugger starts the command line with the
// server's VM options, its output in the output panel (or in a terminal
// window of its own with showCommandWindow), and asks the server for the
// VM's creation event; each VM the server reports gets a session
// (CXMSJDebugProcess) with its "MSJ Debugger" window. Each launch holds a
// reference on the object until its session ends, or until its program
// ends without a VM to debug. Script members run on the script's thread;
// the launch, the server's callbacks and the session end run on the
// user-interface thread.
class CXMSJDebug final : public platform::AutomationObject, public IVmDebugManagerCallback {
public:
    static const platform::RuntimeClass classCXMSJDebug;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXMSJDebug; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { } // nothing to store

    CXMSJDebug() = default;
    ~CXMSJDebug() override;

    // Script members.
    QString GetType() const;
    bool GetShowCommandWindow() const;
    void SetShowCommandWindow(bool on);
    QString GetName() const;
    void SetName(QString name);
    bool GetVerbose() const;
    void SetVerbose(bool on);
    void LaunchDebugger(QString commandLine, QString processName, platform::Variant sourceDirectory);
    bool AddSourceDirectory(QString directory);
    platform::Variant GetEnvironmentVariable(QString variable);
    platform::Variant SetEnvironmentVariable(QString variable, QString value);
    void RunDebugger(QString className, platform::Variant, platform::Variant);

    // The folders searched for a class's source, in the order added. Any thread.
    QStringList SourceDirectories() const;

    // The programs of this object's launches that have not ended. UI thread.
    std::size_t RunningPrograms() const noexcept { return m_launches.size(); }

    // The server reports a VM it was asked for. UI thread.
    void OnProcessCreated(
        const std::shared_ptr<IVmProcess>& process, const std::shared_ptr<IVmProcess>& parent) override;
    // A session of this object ended; with terminate its program is killed
    // when it still runs. UI thread.
    void EndSession(bool terminate, pid_t processId);

private:
    struct CLaunch {
        std::shared_ptr<CChildProcess> child;
        bool vmReported = false;
        QString endMessage; // written when the program ends before its VM was reported
    };

    void Launch(const QString& commandLine, const QString& processName);
    // The debug manager of the scope, made and given this callback at first use.
    bool EnsureDebugManager();
    void DetachDebugManager();
    // The program of a launch ended: a launch whose VM never reached the
    // server gives its session reference back.
    void OnProgramEnded(pid_t processId);
    void ReleaseSessionReference();
    void FailLaunch(const QString& message);

    mutable std::mutex m_mutex;
    QStringList m_sourceDirectories; // guarded by m_mutex; duplicates kept
    bool m_showCommandWindow = false; // guarded by m_mutex
    QString m_name; // guarded by m_mutex
    bool m_verbose = false; // guarded by m_mutex
    // The rest is the user-interface thread's.
    std::shared_ptr<IVmDebugManager> m_debugManager;
    std::map<pid_t, CLaunch> m_launches; // the programs started and still running
    // One per launch whose session has not ended: the object stays alive
    // while the server may still report its VM.
    std::vector<platform::DispatchRef<CXMSJDebug>> m_sessionReferences;
};
