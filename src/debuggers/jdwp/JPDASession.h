#pragma once

#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "debuggers/jdwp/JdwpLocation.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CJPDAConnection;
class CJPDAVariableTree;
class CJPDADebuggerLink;
class CJPDAResumeVMCommand;
class CJPDATransport;

// Why a wait on the session came back.
enum class SessionWait { GoOn, Ended };

// The state of one JDWP session over its connected socket: the commands sent
// and awaiting replies, the event requests the VM holds, the commands
// deferred until a notice wakes them, the notices, the outgoing byte stream
// and the transports for nested waits. Created and used only on the
// connection thread (handlers run there, nested inside waits); other threads
// reach the session through the connection's lists.
class CJPDASession {
public:
    CJPDASession(CJPDAConnection& connection, int socket, int processFd);
    ~CJPDASession();
    CJPDASession(const CJPDASession&) = delete;
    CJPDASession& operator=(const CJPDASession&) = delete;

    CJPDAConnection& Connection() const noexcept { return m_connection; }
    CJPDADebuggerLink* Debugger() const noexcept;
    void WriteMessage(const QString& text) const;
    // The variables tree the scripts show at a stop, made on first use.
    CJPDAVariableTree& VariableTree();

    void AddToSent(CJPDACommand* command);
    void RemoveFromSent(int id);
    CJPDACommand* FindSent(int id) const;
    void AddToEvents(CJPDAEventCommand* command);
    void RemoveFromEvents(int requestID);
    CJPDAEventCommand* FindEvent(int requestID) const;
    void AddToDeferred(CJPDACommand* command);
    void RemoveFromDeferred(int id);
    CJPDACommand* FindDeferred(int id) const;
    int SentCount() const noexcept { return int(m_sentCommands.size()); }

    // Nothing for a negative target.
    void PostNotice(const CJPDANotice& notice);
    bool TakeNotice(CJPDANotice& notice);
    bool HasNotices() const noexcept { return !m_notices.empty(); }

    // True when the Queued list may be served: every deferred command is
    // accounted for by an event request that will wake it.
    bool DeferredWorkAccountedFor(CJPDATransport& transport);

    // The outgoing stream: requests are appended whole and written as the
    // socket takes them.
    void QueueBytes(const QByteArray& bytes);
    bool HasUnsentBytes() const noexcept { return m_unsentFrom < m_outgoing.size(); }
    // Writes what the socket takes now; false when nothing could be written.
    bool WriteSome();
    // One read of at most `length` bytes; 0 when none are there yet. A
    // closed or failed socket ends the session.
    qsizetype ReadSome(char* buffer, qsizetype length);

    CJPDATransport& MainTransport() noexcept { return *m_mainTransport; }
    // A transport for a nested wait, to be given back when the wait is over.
    std::unique_ptr<CJPDATransport> AcquireTransport();
    void ReleaseTransport(std::unique_ptr<CJPDATransport> transport);

    // Waits up to `timeout` for the socket, the connection's events or the
    // end of the debuggee, and runs the step that is due on the transport.
    SessionWait PollOnce(CJPDATransport& transport, std::chrono::milliseconds timeout);
    // The nested wait of a handler: one 10 ms pass; done is set once the
    // session has ended, and stays set for every later pass.
    void WaitForSessionEvents(bool& done, CJPDATransport& transport);

    // Waits nested, on a transport of the pool, until the condition holds or
    // the session ends; false for the end.
    bool WaitUntil(const std::function<bool()>& condition);

    // The classes the session knows, by dotted name and by identifier.
    CJPDAClassReference* FindClassByName(const QString& name) const;
    CJPDAClassReference* FindClassByID(const CJPDAObjectID& classID) const;
    // Keeps the class and writes that it is known.
    CJPDAClassReference& RegisterClass(std::unique_ptr<CJPDAClassReference> classReference);
    // The loads of classes by name under way, so two requesters share one.
    CJPDACommand* FindClassLoad(const QString& className) const;
    void AddClassLoad(const QString& className, CJPDACommand* loader);
    void RemoveClassLoad(const QString& className);

    // The registered breakpoint at the class and line (for a breakpoint on
    // a method not hit yet, line -1, the method's name tells them apart).
    CJPDAEventCommand* FindBreakpointRequest(
        const QString& className, int line, const QString& methodName = {}) const;

    // The frames last reported for the thread, made empty when there are none.
    CJPDAFrameList& ThreadFrames(const CJPDAObjectID& thread);

    // Where the last breakpoint or step stopped, and its thread.
    const CJPDAObjectID& CurrentThread() const noexcept { return m_currentThread; }
    const CJPDALocation& CurrentLocation() const noexcept { return m_currentLocation; }
    void SetStop(const CJPDAObjectID& thread, const CJPDALocation& location);

    // Ends the session: the connection loop leaves at its next pass.
    void End() noexcept { m_ended = true; }
    bool HasEnded() const noexcept { return m_ended; }
    // The peer closed the socket.
    bool PeerClosed() const noexcept { return m_peerClosed; }

    bool VmRunning() const noexcept { return m_vmRunning; }
    void VmResumed() noexcept { m_vmRunning = true; }
    // The VM stopped for an event: values read before are out of date.
    void VmSuspended() noexcept;
    // Counts the stops, so that values read at one stop are known stale later.
    int SuspendCount() const noexcept { return m_suspendCount; }

    // The resume written last, until its reply. The VM may send an event of
    // the resumed program before that reply; the resume is then settled
    // first, so that the debugger hears it before the stop and a late reply
    // does not mark the stopped VM as running.
    void AwaitResumeReply(CJPDAResumeVMCommand* resume);
    // The resume awaiting its reply, no longer awaited.
    platform::CountedRef<CJPDAResumeVMCommand> TakeResumeAwaitingReply();
    // The reply of the resume came: it is no longer awaited.
    void ResumeReplied(const CJPDAResumeVMCommand* resume);

    // The VM started: by its start event, or by the connection thread when
    // none came in time. False when it had started before (a later start
    // event then changes nothing).
    bool MarkVmStarted() noexcept { return !std::exchange(m_vmStarted, true); }

private:
    CJPDAConnection& m_connection;
    int m_socket;
    int m_processFd; // -1: the session has no debuggee process of its own
    std::map<int, platform::CountedRef<CJPDACommand>> m_sentCommands; // by commandID
    std::map<int, platform::CountedRef<CJPDAEventCommand>> m_eventRequests; // by the VM's request id
    std::map<int, platform::CountedRef<CJPDACommand>> m_deferredCommands; // by commandID
    std::deque<CJPDANotice> m_notices; // oldest first
    QByteArray m_outgoing;
    qsizetype m_unsentFrom = 0; // m_outgoing before it is written
    std::vector<std::unique_ptr<CJPDAClassReference>> m_classes; // the caches below point into these
    std::map<QString, CJPDAClassReference*> m_classesByName;
    std::map<QByteArray, CJPDAClassReference*> m_classesByID;
    std::map<QByteArray, CJPDAFrameList> m_framesByThread;
    std::unique_ptr<CJPDATransport> m_mainTransport;
    std::vector<std::unique_ptr<CJPDATransport>> m_transportPool; // spare ones, most recent last
    std::unique_ptr<CJPDAVariableTree> m_variableTree;
    std::map<QString, platform::CountedRef<CJPDACommand>> m_classLoads; // by class name
    CJPDAObjectID m_currentThread;
    CJPDALocation m_currentLocation;
    bool m_vmRunning = false;
    int m_suspendCount = 0;
    platform::CountedRef<CJPDAResumeVMCommand> m_resumeAwaitingReply;
    bool m_vmStarted = false;
    bool m_ended = false;
    bool m_peerClosed = false;
};
