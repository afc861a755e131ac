#include "debuggers/jdwp/JdwpPacket.h"

#include <QtEndian>

bool CJdwpReader::Take(qsizetype count) noexcept
{
    if (m_failed || count < 0 || count > Remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

quint8 CJdwpReader::U8() noexcept
{
    if (!Take(1))
        return 0;
    return quint8(m_packet[m_position++]);
}

quint16 CJdwpReader::U16() noexcept
{
    if (!Take(2))
        return 0;
    const quint16 value = qFromBigEndian<quint16>(m_packet.constData() + m_position);
    m_position += 2;
    return value;
}

qint32 CJdwpReader::I32() noexcept
{
    if (!Take(4))
        return 0;
    const qint32 value = qFromBigEndian<qint32>(m_packet.constData() + m_position);
    m_position += 4;
    return value;
}

quint64 CJdwpReader::U64() noexcept
{
    if (!Take(8))
        return 0;
    const quint64 value = qFromBigEndian<quint64>(m_packet.constData() + m_position);
    m_position += 8;
    return value;
}

QByteArray CJdwpReader::Bytes(qsizetype count)
{
    if (!Take(count))
        return {};
    const QByteArray bytes = m_packet.mid(m_position, count);
    m_position += count;
    return bytes;
}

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

QString FromModifiedUtf8(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto at = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0u; };
    const auto isContinuation = [](quint32 byte) { return (byte & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < bytes.size();) {
        const quint32 first = at(i);
        if (first < 0x80) {
            text += QChar(char16_t(first));
            i += 1;
        } else if ((first & 0xE0) == 0xC0 && isContinuation(at(i + 1))) {
            text += QChar(char16_t(((first & 0x1F) << 6) | (at(i + 1) & 0x3F)));
            i += 2;
        } else if ((first & 0xF0) == 0xE0 && isContinuation(at(i + 1)) && isContinuation(at(i + 2))) {
            text += QChar(char16_t(((first & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F)));
            i += 3;
        } else {
            text += QChar::ReplacementCharacter;
            i += 1;
        }
    }
    return text;
}

QByteArray ToModifiedUtf8(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit != 0 && unit < 0x80) {
            bytes.append(char(unit));
        } else if (unit < 0x800) {
            bytes.append(char(0xC0 | (unit >> 6)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        } else {
            bytes.append(char(0xE0 | (unit >> 12)));
            bytes.append(char(0x80 | ((unit >> 6) & 0x3F)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}
