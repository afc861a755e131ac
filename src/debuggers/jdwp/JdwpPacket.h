#pragma once

#include "java/classes/BigEndianReader.h"
#include "java/classes/ModifiedUtf8.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The JDWP packet frame: a big-endian length of the whole packet, an id, a
// flags byte (0x80 marks a reply), then command set and command for a
// command or a two-byte error code for a reply, then the data.
inline constexpr int JdwpHeaderSize = 11;
inline constexpr quint8 JdwpReplyFlag = 0x80;
inline constexpr int JdwpEventCommandSet = 64;
inline constexpr int JdwpCompositeCommand = 100;

// Reads the data of one received packet, bounded by the packet (see
// CBigEndianReader): a handler reads what it needs and checks Failed() once.
class CJdwpReader : public CBigEndianReader {
public:
    CJdwpReader(const QByteArray& packet, qsizetype position = JdwpHeaderSize) noexcept
        : CBigEndianReader(packet, position)
        , m_packet(packet)
    {
    }

    // A JDWP string: a 32-bit length and that many bytes of modified UTF-8.
    QString String();
    QByteArray StringBytes();

    const QByteArray& Packet() const noexcept { return m_packet; }

private:
    const QByteArray& m_packet;
};

// Builds the data of a request, big-endian.
class CJdwpWriter {
public:
    void U8(quint8 value) { m_data.append(char(value)); }
    void I32(qint32 value);
    void U64(quint64 value);
    void Bytes(const QByteArray& bytes) { m_data.append(bytes); }
    void String(const QString& text);
    void StringBytes(const QByteArray& bytes);
    const QByteArray& Data() const noexcept { return m_data; }

private:
    QByteArray m_data;
};

// A request packet: command set, command and data; the header comes from
// the id it is framed with.
struct CJPDAPacket {
    quint8 commandSet = 0;
    quint8 command = 0;
    QByteArray data;

    int GetSize() const noexcept { return JdwpHeaderSize + int(data.size()); }
    QByteArray Frame(qint32 id) const;
};

// The header of a received packet, read from its first eleven bytes.
struct CJdwpHeader {
    qint32 length = 0;
    qint32 id = 0;
    quint8 flags = 0;
    quint16 errorCode = 0; // replies
    quint8 commandSet = 0; // commands from the VM
    quint8 command = 0;

    bool IsReply() const noexcept { return (flags & JdwpReplyFlag) != 0; }
    static CJdwpHeader Read(const QByteArray& packet);
};
