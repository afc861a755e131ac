#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Big-endian numbers and byte runs read from the front of bytes that came
// from outside the program: class files and JDWP packets. Every read is
// bounded by the bytes left: a read past the end gives 0 (or nothing), does
// not move and marks the reader failed for good, so that a caller reads a
// whole record and checks Failed() once. The bytes must outlive the reader.
// One thread.
class CBigEndianReader {
public:
    explicit CBigEndianReader(QByteArrayView bytes, qsizetype position = 0) noexcept
        : m_bytes(bytes)
        , m_position(position)
    {
    }

    quint8 U8() noexcept;
    quint16 U16() noexcept;
    quint32 U32() noexcept;
    qint32 I32() noexcept { return qint32(U32()); }
    quint64 U64() noexcept;
    QByteArray Bytes(qsizetype count);
    void Skip(qsizetype count) noexcept;

    bool Failed() const noexcept { return m_failed; }
    bool AtEnd() const noexcept { return m_position >= m_bytes.size(); }
    qsizetype Position() const noexcept { return m_position; }
    qsizetype Remaining() const noexcept { return m_bytes.size() - m_position; }

private:
    // Whether `count` more bytes are there; marks the reader failed when not.
    bool Take(qsizetype count) noexcept;
    quint64 Number(int size) noexcept;

    QByteArrayView m_bytes;
    qsizetype m_position; // 0 <= m_position; may stand past the end only when the caller started it there
    bool m_failed = false;
};
