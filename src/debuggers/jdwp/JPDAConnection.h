#pragma once

#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/PollableEvent.h"

#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>

class CJPDADebuggerLink;
class COutputEdit;

enum class DuplicateTest { Skip, Check };

// One JDWP connection of a debugger object: where to reach the VM, and the
// two command lists from which the connection thread takes its work. The New
// list (commands of the engine itself, the first two of every session, tree
// expansions) always drains before the Queued list (script commands). While
// the hold count is above 0 nothing is taken: the VM's start event lowers it,
// its death raises it. The lists and the hold count are guarded by m_lock;
// any thread may add commands, only the connection thread takes them.
class CJPDAConnection {
public:
    CJPDAConnection();
    ~CJPDAConnection();
    CJPDAConnection(const CJPDAConnection&) = delete;
    CJPDAConnection& operator=(const CJPDAConnection&) = delete;

    // Appends the command to the New list and wakes the connection thread.
    void AddNew(CJPDACommand* command);
    // Appends the command to the Queued list; with the duplicate test a
    // command whose class name is already queued is refused (false) and the
    // duplicate event set.
    bool AddQueued(CJPDACommand* command, DuplicateTest test);
    // The next command to send: the New list's head, else the Queued list's
    // head when queuedMayGo agrees; none while the hold count is above 0.
    platform::CountedRef<CJPDACommand> TakeNext(const std::function<bool()>& queuedMayGo);
    // The VM started (lowers the hold, not below 0) or died (raises it).
    void LowerHold();
    void RaiseHold();
    int HoldCount() const;

    CPollableEvent& WorkEvent() noexcept { return m_workEvent; }
    CPollableEvent& DuplicateEvent() noexcept { return m_duplicateEvent; }
    // Ends the session from any thread (stopping its job, a fatal error).
    CPollableEvent& EndEvent() noexcept { return m_endEvent; }

    // Writes a message of the session to the output target.
    void WriteMessage(const QString& text) const;
    // Tests collect the messages instead of the output panel.
    void SetMessageWriter(std::function<void(const QString&)> writer) { m_messageWriter = std::move(writer); }

    // Where the VM is: the debugger listens on port (the VM connects) or
    // connects to host:port; an empty host is "localhost" for connecting
    // and the loopback address for listening.
    bool listen = false;
    int port = 0;
    QString host;
    COutputEdit* outputTarget = nullptr;
    // Run when the session ends, when it has no debuggee process of its own.
    QString cleanupScript;
    // The debuggee process; 0 when the session has none (the end then comes
    // from the VM's death or the end event).
    pid_t processId = 0;
    CJPDADebuggerLink* debugger = nullptr;
    // The pause between connects refused while the VM is still starting.
    std::chrono::milliseconds connectRetryDelay { 500 };
    // How long after the handshake a missing VM start event holds commands
    // back (a VM attached to late never sends one).
    std::chrono::milliseconds vmStartWait { 2000 };

    // Binds the listening socket now, before the debuggee starts, so that a
    // VM connecting at its start finds it; false (with the system's reason
    // in the output) when the port cannot be had.
    bool ListenNow();
    // The socket ListenNow bound, handed over once; -1 when there is none.
    int TakeListeningSocket() noexcept;
    // The port ListenNow bound (the system's choice for port 0); 0 when
    // there is no listening socket.
    int ListeningPort() const noexcept;

    // Set by the connection thread: its result (0 ended normally, -1 the
    // socket could not be set up) once it has torn the session down.
    void Finish(int result);
    bool WaitFinished(std::chrono::milliseconds timeout);
    int Result() const;

private:
    mutable std::mutex m_lock;
    std::deque<platform::CountedRef<CJPDACommand>> m_newCommands; // guarded by m_lock
    std::deque<platform::CountedRef<CJPDACommand>> m_queuedCommands; // guarded by m_lock
    int m_holdCount = 1; // guarded by m_lock
    bool m_ended = false; // guarded by m_lock; set by Finish
    CPollableEvent m_workEvent { platform::EventReset::Auto };
    CPollableEvent m_duplicateEvent { platform::EventReset::Manual };
    CPollableEvent m_endEvent { platform::EventReset::Manual };
    std::function<void(const QString&)> m_messageWriter;
    platform::Event m_finished { platform::EventReset::Manual };
    std::atomic<int> m_result = 0;
    std::atomic<int> m_listeningSocket = -1;
};
