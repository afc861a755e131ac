#pragma once

#include "debuggers/jdwp/JPDADebuggerLink.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class CJPDAConnection;
class COutputEdit;
class CProcessSession;

// The script object through which debugger scripts run a Java program under
// the JDK's tools. In jdb mode a hidden jdb child gets the script's command
// texts one at a time and its output goes to the output panel and to the
// handler scripts. In JPDA mode the program runs under java with the JDWP
// agent, the same command texts become JDWP requests over a loopback socket,
// and the program's console is an output tab that takes typed input. The
// mode is fixed when the object is made. Script members run on the calling
// script's thread; the connection thread calls the Fire operations, whose
// scripts run on the user-interface thread while it waits. m_lock guards the
// session and connection pointers and is taken before the session's own lock.
class CXJDKDebugger final : public platform::AutomationObject, public CJPDADebuggerLink {
public:
    static const platform::RuntimeClass classCXJDKDebugger;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXJDKDebugger; }
    const platform::MemberTable& DispatchMembers() const override;

    // The handler scripts: the eleven the editor's debug commands run, then
    // the three the session fires.
    enum class Handler {
        Step,
        StepIn,
        StepOut,
        RunTo,
        StackUp,
        StackDown,
        Dump,
        SetBreakpoint,
        ClearBreakpoint,
        UpdateBreakpoint,
        Continue,
        BreakpointHit,
        Resume,
        Context,
    };
    static constexpr int HandlerCount = int(Handler::Context) + 1;

    struct LaunchSettings {
        QString toolPath;
        QString commandLine; // its first token names the program
        QString cleanupScript; // resolved: run when the session or connection ends
        int mode = 0; // the session's echo mode (verbose)
        COutputEdit* output = nullptr; // none: the default output
        QString jpdaOptions; // empty: jdb mode
        bool queued = false; // jdb mode: one command at a time, each awaiting its answer
    };

    // An object with neither session nor connection: it only keeps handler paths.
    CXJDKDebugger() = default;
    ~CXJDKDebugger() override;
    // Starts the session (and in JPDA mode readies the connection); the
    // program does not talk to the debugger before `resume`.
    static platform::DispatchRef<CXJDKDebugger> Launch(const LaunchSettings& settings);
    // True when the launch gave a process session or a JDWP connection.
    bool IsStarted() const;
    // Ends the session as the Stop command ends its job: jdb is told to exit
    // (and ended when it does not), a program under the JDWP agent is ended,
    // and a connection without a program of its own ends its session. The
    // cleanup script then runs as at any end. Any thread.
    void StopSession();
    QString HandlerPath(Handler handler) const;

    // Script members.
    template <Handler H> QString GetHandler() const { return HandlerPath(H); }
    template <Handler H> void SetHandler(QString path) { StoreHandler(H, path); }
    QString GetNothing() const { return {}; }
    void SetDebugPrompt(QString path);
    void SetOutputHandler(QString path);
    QString GetExitCommand() const;
    void SetExitCommand(QString text);
    std::int32_t GetVerbose() const;
    void SetVerbose(std::int32_t mode);
    bool GetUseJPDA() const { return m_useJPDA; }
    bool AddHandler(QString text, QString script);
    bool RemoveHandler(QString text);
    void Unfreeze();
    void SendCommand(
        QString text, platform::Variant echo, platform::Variant callback, platform::Variant data);
    void SendData(QString text);
    void Resume();
    void PostStackFrameRequest(std::int32_t frame);
    bool SendNodeCommand(QString command, platform::Variant node, platform::Variant output);

    // What the JDWP session tells the debugger (connection thread).
    void NotifyHandler(const QString& name, const QString& text) override;
    void FireResume(bool step) override;
    void FireBreakpointHit(const QString& className, int line) override;
    bool ShowsVariables() const override { return !HandlerPath(Handler::Context).isEmpty(); }
    void FireContext(const QStringList& frames, CXRootTreeNode* variables) override;

private:
    void StoreHandler(Handler handler, const QString& path);
    std::shared_ptr<CProcessSession> Session() const;
    std::shared_ptr<CJPDAConnection> Connection() const;
    bool LaunchJdb(const LaunchSettings& settings);
    bool LaunchJPDA(const LaunchSettings& settings);
    void ConnectionEnded();

    mutable std::mutex m_lock;
    std::array<QString, HandlerCount> m_handlers; // guarded by m_lock; resolved paths
    std::shared_ptr<CProcessSession> m_session; // guarded by m_lock
    std::shared_ptr<CJPDAConnection> m_connection; // guarded by m_lock: none once its thread ended
    COutputEdit* m_output = nullptr;
    bool m_useJPDA = false;
    bool m_frozen = true; // guarded by m_lock: until the first resume
    bool m_threadStarted = false; // guarded by m_lock: one connection thread per object
};
