/*
 * Decodes big-endian numbers and byte runs; each read first asks Take whether all its bytes are
 * there, so a failed one consumes nothing.
 */
#include "java/classes/BigEndianReader.h"

bool CBigEndianReader::Take(qsizetype count) noexcept
{
    // The count is compared with what is left, not added to the position, so a huge one cannot
    // overflow.
    if (m_failed || count < 0 || count > Remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

quint64 CBigEndianReader::Number(int size) noexcept
{
    if (!Take(size))
        return 0;
    quint64 value = 0;
    // Bytes 12 34 (hex) give 0x12, then 0x1234; the cast to quint8 keeps a byte such as 0xFF from
    // sign-extending over the rest.
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(m_bytes[m_position + i]);
    m_position += size;
    return value;
}

quint8 CBigEndianReader::U8() noexcept
{
    return quint8(Number(1));
}

quint16 CBigEndianReader::U16() noexcept
{
    return quint16(Number(2));
}

quint32 CBigEndianReader::U32() noexcept
{
    return quint32(Number(4));
}

quint64 CBigEndianReader::U64() noexcept
{
    return Number(8);
}

QByteArray CBigEndianReader::Bytes(qsizetype count)
{
    if (!Take(count))
        return {};
    QByteArray bytes = m_bytes.sliced(m_position, count).toByteArray();
    m_position += count;
    return bytes;
}

void CBigEndianReader::Skip(qsizetype count) noexcept
{
    if (Take(count))
        m_position += count;
}
