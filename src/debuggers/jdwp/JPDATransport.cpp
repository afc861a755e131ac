#include "debuggers/jdwp/JPDATransport.h"

#include "debuggers/jdwp/JPDACompositeEvent.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JdwpErrors.h"
#include "debuggers/jdwp/JdwpPacket.h"

#include <QtEndian>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype InitialBufferSize = 5000;
constexpr qsizetype LengthWordSize = 4;
// Far above any packet a VM sends for what the debugger asks (a page of an
// array, a long string, the frames of a deep recursion), yet a bound on what
// a broken peer can make the debugger allocate.
constexpr qint64 MaxPacketLength = 64 * 1024 * 1024;

} // namespace

CJPDATransport::CJPDATransport(CJPDASession& session)
    : m_session(session)
    , m_receive(InitialBufferSize, '\0')
{
}

void CJPDATransport::Reset() noexcept
{
    m_haveRead = 0;
    m_expected = 0;
}

void CJPDATransport::Write(const CJPDAPacket& packet, int id)
{
    m_session.QueueBytes(packet.Frame(id));
}

void CJPDATransport::OnSend()
{
    if (m_session.HasUnsentBytes()) {
        if (!m_session.WriteSome() || m_session.HasUnsentBytes())
            return;
    }
    if (Receiving())
        return;
    CJPDANotice notice;
    if (m_session.TakeNotice(notice)) {
        // The command may leave the map inside its handler: hold it meanwhile.
        const platform::CountedRef<CJPDACommand> target = m_session.FindDeferred(notice.targetID);
        if (target && target->HandleNotice(*this, notice) == JdwpDisposition::Sent)
            m_session.RemoveFromDeferred(notice.targetID);
        if (m_session.HasNotices())
            m_session.Connection().WorkEvent().Set();
        return;
    }
    const platform::CountedRef<CJPDACommand> command = m_session.Connection().TakeNext(
        [this] { return m_session.SentCount() == 0 && m_session.DeferredWorkAccountedFor(*this); });
    if (!command)
        return;
    // More may be waiting: the event that woke this step said so only once.
    m_session.Connection().WorkEvent().Set();
    if (!command->CanSend(*this))
        return;
    switch (command->Send(*this)) {
    case JdwpDisposition::Sent:
        m_session.AddToSent(command.get());
        if (m_session.HasUnsentBytes())
            OnSend();
        break;
    case JdwpDisposition::Deferred:
        m_session.AddToDeferred(command.get());
        break;
    case JdwpDisposition::SentResume:
    case JdwpDisposition::SentStepResume:
        m_session.AddToSent(command.get());
        break;
    default:
        command->MarkAnswered();
        break;
    }
}

void CJPDATransport::OnReceive()
{
    if (m_expected == 0) {
        m_expected = LengthWordSize;
        m_haveRead = 0;
    }
    const qsizetype received = m_session.ReadSome(m_receive.data() + m_haveRead, m_expected - m_haveRead);
    if (received == 0)
        return;
    m_haveRead += received;
    if (m_haveRead < m_expected)
        return;
    if (m_expected == LengthWordSize) {
        TakeLengthWord();
        return;
    }
    Dispatch();
    Reset();
    // Work held back while the packet was coming in may go now.
    m_session.Connection().WorkEvent().Set();
}

bool CJPDATransport::TakeLengthWord()
{
    const qint64 length = qFromBigEndian<qint32>(m_receive.constData());
    if (length == LengthWordSize) {
        // A packet of nothing but its length: skipped, the next one follows.
        Reset();
        return false;
    }
    if (length < JdwpHeaderSize || length > MaxPacketLength) {
        ReportFatalLength();
        return false;
    }
    if (m_receive.size() < length)
        m_receive.resize(length);
    m_expected = length;
    return true;
}

void CJPDATransport::ReportFatalLength()
{
    // The two words as they lie in the buffer, unswapped, for whoever
    // compares them with a capture of the stream.
    quint32 words[2] = { 0, 0 };
    std::memcpy(words, m_receive.constData(), sizeof words);
    m_session.WriteMessage(
        QString::asprintf("Fatal internal error - 1100: 0x%8x 0x%8x\r\n", words[0], words[1]));
    Reset();
    // Nothing after a broken length can be read in step again.
    m_session.Connection().EndEvent().Set();
    m_session.End();
}

void CJPDATransport::Dispatch()
{
    const QByteArray packet = m_receive.left(m_expected);
    const CJdwpHeader header = CJdwpHeader::Read(packet);
    if (header.IsReply()) {
        const platform::CountedRef<CJPDACommand> command = m_session.FindSent(header.id);
        if (!command)
            return;
        CJdwpReader reader(packet);
        command->MarkAnswered();
        switch (command->HandleReply(*this, header, reader)) {
        case JdwpDisposition::Deferred:
            m_session.AddToDeferred(command.get());
            break;
        case JdwpDisposition::RegisterEvent:
            m_session.AddToEvents(static_cast<CJPDAEventCommand*>(command.get()));
            break;
        case JdwpDisposition::RegisterEventAndStepResume:
            m_session.AddToEvents(static_cast<CJPDAEventCommand*>(command.get()));
            QueueStepResume(m_session);
            break;
        case JdwpDisposition::Error:
            m_session.WriteMessage(u"VM error %1 for commandID %2 - %3\r\n"_s.arg(header.errorCode)
                                       .arg(header.id)
                                       .arg(GetErrorName(header.errorCode)));
            break;
        default:
            break;
        }
        m_session.RemoveFromSent(header.id);
    } else if (header.commandSet == JdwpEventCommandSet && header.command == JdwpCompositeCommand) {
        ReadCompositeEvent(*this, packet);
    }
}
