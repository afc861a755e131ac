#pragma once

#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpPacket.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class CJPDAConnection;
class CJPDASession;

// Whether a reply of ABSENT_INFORMATION is an answer (the class was
// compiled without that table) rather than an error worth a message.
enum class AbsentInformation { IsError, IsAnswer };

// The reply to a query: the whole packet, so a CJdwpReader reads its data
// from the header's end.
struct CJPDAReply {
    QByteArray packet;
    int errorCode = 0;
};

// One request whose reply a caller on the connection thread waits for
// (AskVM). An error reply is written to the session's output as every
// command's is.
class CJPDAQuery : public CJPDACommand {
public:
    CJPDAQuery(CJPDAPacket request, QString className, AbsentInformation absent);
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override { return m_className; }

    // Set once the reply is in.
    const std::optional<CJPDAReply>& Reply() const noexcept { return m_reply; }

private:
    CJPDAPacket m_request;
    QString m_className;
    AbsentInformation m_absent;
    std::optional<CJPDAReply> m_reply;
};

// A request whose data is one identifier (of a class, thread, object).
CJPDAPacket ObjectPacket(quint8 commandSet, quint8 command, const CJPDAObjectID& object);

// The one way a caller on the connection thread waits for the VM: queues
// the command on the New list and waits, nested, until the VM has answered
// it (its HandleReply has run). False when the session ended first. The
// caller holds a reference on the command.
bool AwaitAnswer(CJPDASession& session, CJPDACommand& command);

// Sends the request and waits (AwaitAnswer) for its reply. None when the
// session ended first or the VM answered with an error (ABSENT_INFORMATION
// comes back as a reply when `absent` says so).
std::optional<CJPDAReply> AskVM(CJPDASession& session, const CJPDAPacket& request, const QString& className,
    AbsentInformation absent = AbsentInformation::IsError);

// Runs the work on the session's connection thread, where the session's
// caches may be read and requests waited for. Any thread; the work runs
// when the connection thread takes its next command (after the VM started).
void RunOnConnectionThread(CJPDAConnection& connection, std::function<void(CJPDASession&)> work);
