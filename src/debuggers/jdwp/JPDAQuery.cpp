/*
 * Sends single requests to the VM from the connection thread and waits there for the reply, and
 * carries work over from other threads. AskVM wraps a packet in a CJPDAQuery; AwaitAnswer queues
 * it and keeps the session running, nested, until HandleReply has stored the reply.
 * RunOnConnectionThread uses the same queue with a command that writes nothing.
 */
#include "debuggers/jdwp/JPDAQuery.h"

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int AbsentInformationCode = 101;

// Code 101 with IsAnswer counts as an answer, 101 with IsError does not, and no other nonzero code
// does.
bool IsAnswer(int errorCode, AbsentInformation absent) noexcept
{
    return errorCode == 0 || (errorCode == AbsentInformationCode && absent == AbsentInformation::IsAnswer);
}

// Work handed to the connection thread by another thread.
class CJPDARunCommand : public CJPDACommand {
public:
    explicit CJPDARunCommand(std::function<void(CJPDASession&)> work)
        : m_work(std::move(work))
    {
    }
    JdwpDisposition Send(CJPDATransport& transport) override
    {
        m_work(transport.Session());
        // Nothing was written, so there is no reply to wait for.
        return JdwpDisposition::Done;
    }
    QString GetClassName() const override { return u"CJPDARunCommand"_s; }

private:
    std::function<void(CJPDASession&)> m_work;
};

} // namespace

CJPDAQuery::CJPDAQuery(CJPDAPacket request, QString className, AbsentInformation absent)
    : m_request(std::move(request))
    , m_className(std::move(className))
    , m_absent(absent)
{
}

JdwpDisposition CJPDAQuery::Send(CJPDATransport& transport)
{
    transport.Write(m_request, CommandID());
    return JdwpDisposition::Sent;
}

JdwpDisposition CJPDAQuery::HandleReply(CJPDATransport&, const CJdwpHeader& header, CJdwpReader& reader)
{
    // Stored before the code is judged, so an error reply is kept too and AskVM has to test the
    // code again.
    m_reply = CJPDAReply { reader.Packet(), header.errorCode };
    return IsAnswer(header.errorCode, m_absent) ? JdwpDisposition::Sent : JdwpDisposition::Error;
}

CJPDAPacket ObjectPacket(quint8 commandSet, quint8 command, const CJPDAObjectID& object)
{
    CJdwpWriter writer;
    object.WriteTo(writer);
    return CJPDAPacket { commandSet, command, writer.Data() };
}

bool AwaitAnswer(CJPDASession& session, CJPDACommand& command)
{
    session.Connection().AddNew(&command);
    return session.WaitUntil([&] { return command.Answered(); });
}

std::optional<CJPDAReply> AskVM(
    CJPDASession& session, const CJPDAPacket& request, const QString& className, AbsentInformation absent)
{
    const platform::CountedRef<CJPDAQuery> query(new CJPDAQuery(request, className, absent));
    AwaitAnswer(session, *query);
    // A reference into the query: `query` must live until the return has copied the reply.
    const std::optional<CJPDAReply>& reply = query->Reply();
    if (!reply || !IsAnswer(reply->errorCode, absent))
        return std::nullopt;
    return reply;
}

void RunOnConnectionThread(CJPDAConnection& connection, std::function<void(CJPDASession&)> work)
{
    const platform::CountedRef<CJPDACommand> run(new CJPDARunCommand(std::move(work)));
    connection.AddNew(run.get());
}
