#pragma once

#include <QByteArray>
#include <QtGlobal>

class CJPDASession;
struct CJPDAPacket;

// One reader of the session's socket: the receive buffer in which a packet
// is assembled across receive steps, and the send step that writes the
// session's next piece of work. The connection thread has one; nested waits
// take more from the session's pool, so that a handler waiting for another
// command's reply never disturbs the packet its caller is reading. Requests
// of all transports go into the session's one outgoing stream, so packets
// never interleave on the socket. Connection thread only.
class CJPDATransport {
public:
    explicit CJPDATransport(CJPDASession& session);

    CJPDASession& Session() const noexcept { return m_session; }
    // Frames the request with the id and queues it for the socket.
    void Write(const CJPDAPacket& packet, int id);
    // One piece of work: the unsent rest of a request, or one notice, or
    // the next command from the connection's lists.
    void OnSend();
    // One read from the socket; a packet completed by it goes to the command
    // that owns its id or to the event reader.
    void OnReceive();
    void Reset() noexcept;
    // A packet is partly read: its rest must come to this transport, so no
    // handler that waits nested may run on it now.
    bool Receiving() const noexcept { return m_haveRead != 0; }

private:
    bool TakeLengthWord();
    void Dispatch();
    void DispatchReply();
    void ReportFatalLength();

    CJPDASession& m_session;
    QByteArray m_receive; // the current packet; its size only grows
    qsizetype m_haveRead = 0; // bytes of the current unit in m_receive
    qsizetype m_expected = 0; // 0 between packets, 4 for the length word, else the packet's length
};
