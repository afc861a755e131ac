#pragma once

#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpLocation.h"
#include "debuggers/jdwp/JdwpValue.h"
#include "debuggers/msj/VmDebugInterfaces.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CJPDAConnection;
class CJPDASession;
class CJdwpVmClass;
class CJdwpVmMethod;

// Runs the work on the user-interface thread later. Any thread.
void PostToUiThread(std::function<void()> work);

// One JDWP event as the VM debug server passes it to the session.
struct CJdwpVmEvent {
    enum Kind { Step, Breakpoint, LoadComplete, ClassPrepare, ClassUnload, ThreadStart, ThreadDeath, Break };
    Kind kind = Step;
    bool suspended = false; // the event stopped every thread of the VM
    CJPDAObjectID thread;
    CJPDALocation location; // steps and breakpoints
    CJPDAObjectID classID; // class prepare
    QString classSignature; // class prepare and unload
    int requestID = -1;
};

// A line step or a step out under way on one thread. Connection thread.
struct CJdwpVmStep {
    CJPDAObjectID thread;
    CJPDAObjectID classID;
    CJPDAMethodID methodID;
    quint64 start = 0;
    quint64 end = 0;
    int frameCount = 0;
    bool range = false; // false: a step out
    int requestID = -1;
};

// One Java VM under the debug server, over its JDWP connection: the calls
// the server's objects make (run on the connection thread while the caller
// waits), the events the VM sends (grouped by the packet that brought them
// and handed to the process callback on the user-interface thread), and the
// objects that stand for the VM's threads, groups, classes and methods, one
// per VM entity while anyone holds it. Steps over a range of code positions
// are single steps that the connection thread resumes while they stay in
// the range. Created by the debug manager; user-interface thread unless a
// member says otherwise.
class CJdwpVm : public std::enable_shared_from_this<CJdwpVm> {
public:
    CJdwpVm(std::shared_ptr<CJPDAConnection> connection, pid_t processId);
    ~CJdwpVm();

    pid_t ProcessId() const noexcept { return m_processId; }
    CJPDAConnection& Connection() const noexcept { return *m_connection; }

    // Runs the work on the connection thread and waits for it; false when
    // the VM died or the connection ended first. The work owns what it
    // captures: it may run after the wait gave up.
    bool Run(std::function<void(CJPDASession&)> work);
    template <class R> std::optional<R> Call(std::function<std::optional<R>(CJPDASession&)> work)
    {
        auto result = std::make_shared<std::optional<R>>();
        if (!Run([result, work = std::move(work)](CJPDASession& session) { *result = work(session); }))
            return std::nullopt;
        return *result;
    }
    // Runs the work on the connection thread later, in order with every call.
    void Post(std::function<void(CJPDASession&)> work);

    // The session's callback; null while none is registered.
    void SetCallback(std::shared_ptr<IVmProcessCallback> callback) { m_callback = std::move(callback); }
    // Cancels every request and lets the VM run on without the debugger.
    void Dispose();

    // Thread control: every thread resumes (Go), with a step request first.
    void Resume();
    bool Suspend(const CJPDAObjectID& thread);
    // A step of the thread: depth 0 into, 1 over, 2 out; a range step
    // stops at the first position outside [start, end] of the current frame.
    bool Step(const CJPDAObjectID& thread, int depth, std::optional<std::pair<quint64, quint64>> range);
    // Stops every thread and reports a break event on the program's thread.
    bool Break();
    // A breakpoint at the code index of the method; false when the VM refused.
    bool SetBreakpoint(const CJPDAObjectID& classID, const CJPDAMethodID& methodID, quint64 index);

    // The server's objects for the VM's entities.
    VmThreadPtr ThreadOf(const CJPDAObjectID& id);
    VmGroupPtr GroupOf(const CJPDAObjectID& id);
    std::shared_ptr<CJdwpVmClass> ClassOf(const CJPDAObjectID& id, const QString& signature);
    std::shared_ptr<CJdwpVmMethod> MethodOf(const CJPDAObjectID& classID, const CJPDAMethodID& methodID);
    // The type of a JDWP signature: a primitive type, an array type or a class.
    VmFieldPtr TypeOfSignature(const QString& signature);
    // The value as an object of the server: a value object for a primitive,
    // nothing for a null reference.
    VmObjectPtr ObjectOf(const CJPDAValue& value);

    // Connection thread: the VM's start (event requests set, the VM still
    // suspended), and an event read from a packet.
    bool SetUp(CJPDASession& session);
    void QueueEvent(CJdwpVmEvent event);
    // The connection ended: the session hears that the process is gone. UI thread.
    void OnConnectionEnded();
    bool HasEnded() const noexcept;

private:
    void Flush(CJPDASession& session);
    bool StaysInStep(CJPDASession& session, const CJdwpVmEvent& event);
    void Deliver(const std::vector<CJdwpVmEvent>& events, bool suspended);
    VmEventAnswer Dispatch(IVmProcessCallback& callback, const CJdwpVmEvent& event);
    void ArmLoadComplete(const CJPDAObjectID& classID);
    template <class T, class Make>
    std::shared_ptr<T> Cached(
        std::map<QByteArray, std::weak_ptr<T>>& cache, const QByteArray& key, Make make);

    std::shared_ptr<CJPDAConnection> m_connection;
    pid_t m_processId;
    std::shared_ptr<IVmProcessCallback> m_callback;
    bool m_loadCompleteArmed = false;
    bool m_disposed = false;
    bool m_ended = false;
    std::map<QByteArray, std::weak_ptr<IVmThread>> m_threads;
    std::map<QByteArray, std::weak_ptr<IVmThreadGroup>> m_groups;
    std::map<QByteArray, std::weak_ptr<CJdwpVmClass>> m_classes; // by class id
    std::map<QByteArray, std::weak_ptr<CJdwpVmMethod>> m_methods; // by class and method id
    std::map<QByteArray, std::weak_ptr<IVmField>> m_types; // by signature: primitives and arrays
    // Connection thread only.
    std::vector<CJdwpVmEvent> m_pending; // events of the packet being read
    bool m_flushQueued = false;
    std::optional<CJdwpVmStep> m_step;
    int m_loadCompleteRequest = -1;
};
