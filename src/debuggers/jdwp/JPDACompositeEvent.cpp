/*
 * Takes apart a packet of VM events and routes each event by its request id. A known request
 * handles its own data, and its disposition decides whether the request is cleared, deferred or
 * kept. Events without a request are start, death or data to step over. The events lie back to
 * back with no length, so each path must consume exactly its event's data or the next one is
 * misread.
 */
#include "debuggers/jdwp/JPDACompositeEvent.h"

#include "debuggers/jdwp/JPDAClearEventCommand.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpPacket.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int SuspendNone = 0;

void SkipLocation(CJdwpReader& reader)
{
    reader.U8();
    reader.Bytes(JdwpIdSize(JdwpIdKind::Object));
    reader.Bytes(JdwpIdSize(JdwpIdKind::Method));
    reader.U64();
}

void HandleVmStart(CJPDASession& session, CJdwpReader& reader)
{
    SkipEventData(reader, JdwpEventKind::VmStart);
    // The start wait in the connection thread makes the same test before it lowers the hold.
    if (session.MarkVmStarted())
        session.Connection().LowerHold();
}

void HandleVmDeath(CJPDATransport& transport)
{
    CJPDASession& session = transport.Session();
    CJPDAConnection& connection = session.Connection();
    // The hold goes up first, so that no further command is taken for the dying VM.
    connection.RaiseHold();
    DisposeOfDyingVm(transport);
    // A session with a debuggee process does not set the end event here.
    if (connection.processId == 0)
        connection.EndEvent().Set();
    session.WriteMessage(u"The Java VM has died\r\n"_s);
}

// Acts on what a request's handler made of its event; true when the VM is
// to be resumed after the packet.
bool ApplyEventDisposition(CJPDATransport& transport, CJPDAEventCommand& command, JdwpDisposition disposition)
{
    CJPDASession& session = transport.Session();
    switch (disposition) {
    case JdwpDisposition::Sent:
    case JdwpDisposition::Deferred:
        // The request leaves both the events and the deferred map; the caller's counted reference
        // keeps the command alive meanwhile.
        ClearRequest(transport, command);
        session.RemoveFromDeferred(command.CommandID());
        return disposition == JdwpDisposition::Deferred;
    case JdwpDisposition::RegisterEvent:
        session.AddToDeferred(&command);
        return false;
    default:
        return false;
    }
}

} // namespace

bool SkipEventData(CJdwpReader& reader, JdwpEventKind eventKind)
{
    const int objectSize = JdwpIdSize(JdwpIdKind::Object);
    switch (eventKind) {
    case JdwpEventKind::VmStart:
        reader.Bytes(objectSize);
        return true;
    case JdwpEventKind::VmDeath:
        return true;
    case JdwpEventKind::SingleStep:
    case JdwpEventKind::Breakpoint:
        reader.Bytes(objectSize);
        SkipLocation(reader);
        return true;
    case JdwpEventKind::ClassPrepare:
        reader.Bytes(objectSize);
        reader.U8();
        reader.Bytes(JdwpIdSize(JdwpIdKind::ReferenceType));
        reader.StringBytes();
        reader.I32();
        return true;
    // Nothing was read and the length of the data is unknown, so the caller has to stop.
    default:
        return false;
    }
}

void ReadCompositeEvent(CJPDATransport& transport, const QByteArray& packet)
{
    CJPDASession& session = transport.Session();
    CJdwpReader reader(packet);
    const int suspendPolicy = reader.U8();
    const int count = reader.I32();
    // Only a running program sends events: a resume whose reply has not
    // come yet has taken effect.
    if (const platform::CountedRef<CJPDAResumeVMCommand> resume = session.TakeResumeAwaitingReply())
        resume->Settle(session);
    // Read after the pending resume is settled and before the loop, where VmSuspended may change
    // the answer.
    const bool wasRunning = session.VmRunning();
    bool resumeWanted = false;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        const auto eventKind = JdwpEventKind(reader.U8());
        const int requestID = reader.I32();
        if (reader.Failed())
            break;
        const platform::CountedRef<CJPDAEventCommand> request = session.FindEvent(requestID);
        if (request) {
            // The session is marked suspended before the handler runs, so the handler already sees
            // that state.
            if (suspendPolicy != SuspendNone)
                session.VmSuspended();
            const JdwpDisposition disposition = request->HandleEvent(transport, reader, requestID, eventKind);
            // The call stands left of the || so that it runs for each handled event; the other way
            // round, an earlier resume wish would skip the clearing.
            resumeWanted = ApplyEventDisposition(transport, *request.get(), disposition) || resumeWanted;
        } else if (eventKind == JdwpEventKind::VmStart) {
            HandleVmStart(session, reader);
        } else if (eventKind == JdwpEventKind::VmDeath) {
            HandleVmDeath(transport);
        } else if (!SkipEventData(reader, eventKind)) {
            break;
        }
    }
    // One resume is queued for the whole packet, however many of its events asked for it.
    if (wasRunning && !session.VmRunning() && resumeWanted)
        QueueStepResume(session);
}
