/*
 * Builds JDWP event requests, sends them and turns the events they bring into CJdwpVmEvent records
 * for the VM object's queue. SetEventRequest wraps a kind, a suspend policy and ready-encoded
 * modifiers in a command and waits for the VM's answer; the request id from that answer is what
 * ClearEventRequest later needs. The modifier functions only encode bytes, so a caller joins their
 * results and passes the matching total count.
 */
#include "debuggers/msj/JdwpVmRequests.h"

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JdwpLocation.h"
#include "debuggers/msj/JdwpVm.h"

using namespace Qt::StringLiterals;

namespace JdwpVmRequest {

namespace {

constexpr quint8 EventRequestSet = 15;
constexpr quint8 SetCommand = 1;
constexpr quint8 ClearCommand = 2;
enum : quint8 { ClassExclude = 6, LocationOnly = 7, StepKind = 10 };

// An event request of the server: the VM's request id once it answered,
// and each event it reports read into a CJdwpVmEvent for the VM object.
class CVmEventRequest final : public CJPDAEventCommand {
public:
    // The VM is held weakly, so a request that stays registered does not keep the VM object alive.
    CVmEventRequest(std::weak_ptr<CJdwpVm> vm, JdwpEventKind eventKind, quint8 suspendPolicy,
        int modifierCount, QByteArray modifiers)
        : m_vm(std::move(vm))
        , m_eventKind(eventKind)
        , m_suspendPolicy(suspendPolicy)
        , m_modifierCount(modifierCount)
        , m_modifiers(std::move(modifiers))
    {
    }
    JdwpEventKind GetEventKind() const override { return m_eventKind; }
    JdwpDisposition Send(CJPDATransport& transport) override
    {
        CJdwpWriter request;
        request.U8(quint8(m_eventKind));
        request.U8(m_suspendPolicy);
        // The modifier bytes carry no overall length: the VM parses as many modifiers as this
        // count says, so the two must agree.
        request.I32(m_modifierCount);
        request.Bytes(m_modifiers);
        transport.Write(CJPDAPacket { EventRequestSet, SetCommand, request.Data() }, CommandID());
        return JdwpDisposition::Sent;
    }
    JdwpDisposition HandleReply(CJPDATransport&, const CJdwpHeader& header, CJdwpReader& reader) override
    {
        if (header.errorCode != 0)
            return JdwpDisposition::Error;
        const int requestID = reader.I32();
        if (reader.Failed())
            return JdwpDisposition::Error;
        // The id is stored before RegisterEvent is returned, so it is in place when the caller
        // acts on that result. A refused or truncated reply leaves it unset.
        SetRequestID(requestID);
        return JdwpDisposition::RegisterEvent;
    }
    JdwpDisposition HandleEvent(
        CJPDATransport&, CJdwpReader& reader, int requestID, JdwpEventKind eventKind) override;
    QString GetClassName() const override { return u"CVmEventRequest"_s; }

private:
    std::weak_ptr<CJdwpVm> m_vm;
    JdwpEventKind m_eventKind;
    quint8 m_suspendPolicy;
    int m_modifierCount;
    QByteArray m_modifiers;
};

JdwpDisposition CVmEventRequest::HandleEvent(
    CJPDATransport&, CJdwpReader& reader, int requestID, JdwpEventKind eventKind)
{
    CJdwpVmEvent event;
    event.requestID = requestID;
    // The event data does not repeat the suspend policy, so this is derived from the policy the
    // request was made with.
    event.suspended = m_suspendPolicy != SuspendNone;
    switch (eventKind) {
    case JdwpEventKind::SingleStep:
    case JdwpEventKind::Breakpoint:
        event.kind = eventKind == JdwpEventKind::SingleStep ? CJdwpVmEvent::Step : CJdwpVmEvent::Breakpoint;
        // The reads follow the order of the fields in the packet and cannot be swapped.
        event.thread.ReadFrom(reader);
        event.location.ReadFrom(reader);
        break;
    case JdwpEventKind::ThreadStart:
    case JdwpEventKind::ThreadDeath:
        event.kind
            = eventKind == JdwpEventKind::ThreadStart ? CJdwpVmEvent::ThreadStart : CJdwpVmEvent::ThreadDeath;
        event.thread.ReadFrom(reader);
        break;
    case JdwpEventKind::ClassPrepare:
        event.kind = CJdwpVmEvent::ClassPrepare;
        event.thread.ReadFrom(reader);
        // The type tag is not kept, but it must be consumed or the class id would be read one byte
        // off.
        reader.U8();
        event.classID.ReadFrom(reader);
        event.classSignature = reader.String();
        // The class status is read and dropped, which leaves the reader at the end of this event,
        // where another one of the same packet may start.
        reader.I32();
        break;
    case JdwpEventKind::ClassUnload:
        event.kind = CJdwpVmEvent::ClassUnload;
        event.classSignature = reader.String();
        break;
    default:
        return JdwpDisposition::KeepSuspended;
    }
    // An event cut short is dropped rather than queued half filled, and so is one that arrives
    // after the VM object is gone. The disposition is the same either way.
    if (!reader.Failed()) {
        if (const std::shared_ptr<CJdwpVm> vm = m_vm.lock())
            vm->QueueEvent(std::move(event));
    }
    return JdwpDisposition::KeepSuspended;
}

} // namespace

std::optional<CJPDAReply> Ask(CJPDASession& session, const CJPDAPacket& request)
{
    return AskVM(session, request, u"CVmServerQuery"_s);
}

int SetEventRequest(CJPDASession& session, std::weak_ptr<CJdwpVm> vm, JdwpEventKind eventKind,
    quint8 suspendPolicy, int modifierCount, const QByteArray& modifiers)
{
    const platform::CountedRef<CVmEventRequest> request(
        new CVmEventRequest(std::move(vm), eventKind, suspendPolicy, modifierCount, modifiers));
    if (!AwaitAnswer(session, *request))
        return -1;
    // -1 when the VM refused.
    return request->GetRequestID();
}

void ClearEventRequest(CJPDASession& session, JdwpEventKind eventKind, int requestID)
{
    // A negative id is what SetEventRequest returns on failure, so its result can be passed here
    // unchecked.
    if (requestID < 0)
        return;
    CJdwpWriter body;
    body.U8(quint8(eventKind));
    body.I32(requestID);
    // JDWP identifies a request by kind and id together. The answer is ignored, and the local
    // registration goes only after the wait, so it is still there for events that arrive in the
    // meantime.
    Ask(session, CJPDAPacket { EventRequestSet, ClearCommand, body.Data() });
    session.RemoveFromEvents(requestID);
}

// The result counts as one modifier: the kind byte, then the location.
QByteArray LocationModifier(const CJPDAObjectID& classID, const CJPDAMethodID& methodID, quint64 index)
{
    CJdwpWriter writer;
    writer.U8(LocationOnly);
    CJPDALocation location;
    location.classID = classID;
    location.methodID = methodID;
    location.index = index;
    location.WriteTo(writer);
    return writer.Data();
}

// Also one modifier. Size and depth go out unchecked as JDWP's step constants; 1 and 1, for
// example, step over a source line.
QByteArray StepModifier(const CJPDAObjectID& thread, int size, int depth)
{
    CJdwpWriter writer;
    writer.U8(StepKind);
    thread.WriteTo(writer);
    writer.I32(size);
    writer.I32(depth);
    return writer.Data();
}

// Writes one modifier per pattern and sets count to their number, here 5. Joined with a
// StepModifier, the request's modifierCount is 6.
QByteArray RuntimeClassExclusions(int& count)
{
    // A pattern matches from the start of the class name, so "sun.*" does not cover "com.sun.*",
    // which needs its own entry.
    static const QStringList patterns { u"java.*"_s, u"javax.*"_s, u"jdk.*"_s, u"sun.*"_s, u"com.sun.*"_s };
    CJdwpWriter writer;
    for (const QString& pattern : patterns) {
        writer.U8(ClassExclude);
        writer.String(pattern);
    }
    count = int(patterns.size());
    return writer.Data();
}

} // namespace JdwpVmRequest
