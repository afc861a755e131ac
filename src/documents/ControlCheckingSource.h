#pragma once

#include "text/ByteSource.h"

#include <QtGlobal>

// Whether a character is one the open repairs: NUL always; with every
// control checked, any control character but TAB, LF, VT, FF, CR and the
// old end-of-file mark (0x1A), and DEL.
bool IsBadControl(char16_t c, bool allControls) noexcept;

// A byte source that passes another's pieces on unchanged and notes which
// control bytes (0x00 to 0x1F and DEL) went by. In UTF-8 and Windows-1252 a
// control character is the byte of its own value and no other byte; in
// UTF-16 it has a zero byte, and NUL always counts. So when no bad one went
// by, the loaded text holds no character to repair and the open need not read
// every line again to look for one. Used by one thread at a time, like the
// source it wraps, which must outlive it.
class CControlCheckingSource final : public CByteSource {
public:
    explicit CControlCheckingSource(CByteSource& source) noexcept
        : m_source(source)
    {
    }
    qint64 Size() const override { return m_source.Size(); }
    QByteArrayView Next() override;
    void Rewind() override { m_source.Rewind(); }

    // A byte that went by is a bad control character (IsBadControl) where a
    // byte is a character of its own value.
    bool SawBadControl(bool allControls) const noexcept;

private:
    void Note(QByteArrayView piece) noexcept;

    CByteSource& m_source;
    // Bit b for each control byte b seen (bits 0 to 31), bit 32 for DEL.
    quint64 m_seen = 0;
};
