#pragma once

#include <QByteArrayView>

// The bytes of a file as the line loader takes them: a piece at a time, so
// that a document's lines are built without the whole file in memory beside
// them. Used by one thread at a time.
class CByteSource {
public:
    virtual ~CByteSource() = default;

    // How many bytes the source holds at most: the load reserves room for
    // that many and the source gives no more.
    virtual qint64 Size() const = 0;
    // The next piece; empty at the end (and after a failure, which the owner
    // of the source reports). Valid until the next call.
    virtual QByteArrayView Next() = 0;
    // Back to the first byte: a text that is not UTF-8 after all is read again.
    virtual void Rewind() = 0;
};

// A block of memory as a source of one piece.
class CMemoryByteSource final : public CByteSource {
public:
    explicit CMemoryByteSource(QByteArrayView bytes) noexcept
        : m_bytes(bytes)
    {
    }
    qint64 Size() const override { return m_bytes.size(); }
    QByteArrayView Next() override
    {
        const bool first = !m_given;
        m_given = true;
        return first ? m_bytes : QByteArrayView();
    }
    void Rewind() override { m_given = false; }

private:
    QByteArrayView m_bytes;
    bool m_given = false;
};
