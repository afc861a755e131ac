/*
 * Withdraws an event request from the VM. ClearRequest queues the command for the connection
 * thread and takes the request out of the session's events at once, without waiting for the reply.
 */
#include "debuggers/jdwp/JPDAClearEventCommand.h"

#include "debuggers/jdwp/JPDACompositeEvent.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JdwpPacket.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint8 EventRequestSet = 15;
constexpr quint8 ClearCommand = 2;

} // namespace

JdwpDisposition CJPDAClearEventCommand::Send(CJPDATransport& transport)
{
    CJdwpWriter body;
    body.U8(quint8(m_eventKind));
    body.I32(m_requestID);
    transport.Write(CJPDAPacket { EventRequestSet, ClearCommand, body.Data() }, CommandID());
    return JdwpDisposition::Sent;
}

JdwpDisposition CJPDAClearEventCommand::HandleReply(CJPDATransport&, const CJdwpHeader& header, CJdwpReader&)
{
    return header.errorCode != 0 ? JdwpDisposition::Error : JdwpDisposition::Sent;
}

QString CJPDAClearEventCommand::GetClassName() const
{
    return u"CJPDAClearEventCommand"_s;
}

void ClearRequest(CJPDATransport& transport, CJPDAEventCommand& command)
{
    CJPDASession& session = transport.Session();
    // The command starts with a count of 0, so this reference keeps it alive through the call. If
    // the connection has ended, AddNew stores nothing and the command is destroyed on return.
    const platform::CountedRef<CJPDACommand> clear(
        new CJPDAClearEventCommand(command.GetEventKind(), command.GetRequestID()));
    session.Connection().AddNew(clear.get());
    session.RemoveFromEvents(command.GetRequestID());
}
