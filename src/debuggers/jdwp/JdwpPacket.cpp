/*
 * Encodes and decodes the pieces of a JDWP packet. The writer appends big-endian values to a byte
 * array, a request uses it to put its header before its data, and the header reader takes a
 * received packet apart from its first byte.
 */
#include "debuggers/jdwp/JdwpPacket.h"

#include <QtEndian>

QByteArray CJdwpReader::StringBytes()
{
    const qint32 length = I32();
    return Bytes(length);
}

QString CJdwpReader::String()
{
    return FromModifiedUtf8(StringBytes());
}

void CJdwpWriter::I32(qint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    m_data.append(bytes, 4);
}

void CJdwpWriter::U64(quint64 value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    m_data.append(bytes, 8);
}

void CJdwpWriter::StringBytes(const QByteArray& bytes)
{
    I32(qint32(bytes.size()));
    m_data.append(bytes);
}

void CJdwpWriter::String(const QString& text)
{
    StringBytes(ToModifiedUtf8(text));
}

QByteArray CJPDAPacket::Frame(qint32 id) const
{
    CJdwpWriter writer;
    // The length counts the header as well: 4 bytes of data give 15.
    writer.I32(GetSize());
    writer.I32(id);
    writer.U8(0);
    writer.U8(commandSet);
    writer.U8(command);
    writer.Bytes(data);
    return writer.Data();
}

CJdwpHeader CJdwpHeader::Read(const QByteArray& packet)
{
    // Position 0 is needed because the reader by default starts behind the header.
    CJdwpReader reader(packet, 0);
    CJdwpHeader header;
    header.length = reader.I32();
    header.id = reader.I32();
    header.flags = reader.U8();
    if (header.IsReply()) {
        header.errorCode = reader.U16();
    } else {
        header.commandSet = reader.U8();
        header.command = reader.U8();
    }
    return header;
}
