#include "documents/ControlCheckingSource.h"

namespace {

constexpr int DeleteBit = 32;

// Bits of the control bytes in a stretch, one at a time: called only on the
// rare block that holds a control byte other than TAB, LF and CR.
quint64 ControlBitsOf(const uchar* bytes, qsizetype size) noexcept
{
    quint64 bits = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (bytes[i] < 0x20)
            bits |= quint64(1) << bytes[i];
        else if (bytes[i] == 0x7F)
            bits |= quint64(1) << DeleteBit;
    }
    return bits;
}

} // namespace

bool IsBadControl(char16_t c, bool allControls) noexcept
{
    if (c == 0)
        return true;
    if (!allControls)
        return false;
    // TAB, LF, VT, FF, CR and the old end-of-file mark stay.
    if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x1A)
        return false;
    return c < 0x20 || c == 0x7F;
}

QByteArrayView CControlCheckingSource::Next()
{
    const QByteArrayView piece = m_source.Next();
    Note(piece);
    return piece;
}

void CControlCheckingSource::Note(QByteArrayView piece) noexcept
{
    // Blocks of a fixed size, each reduced without a branch, so that the
    // compiler checks many bytes an instruction: the whole file goes through
    // here, and the common block (text, TAB, LF, CR) costs a few instructions.
    constexpr qsizetype Block = 64;
    const auto* bytes = reinterpret_cast<const uchar*>(piece.data());
    const qsizetype size = piece.size();
    qsizetype at = 0;
    for (; at + Block <= size; at += Block) {
        uchar unusual = 0;
        for (qsizetype i = 0; i < Block; ++i) {
            const uchar c = bytes[at + i];
            unusual |= uchar((c < 0x20) & (c != '\t') & (c != '\n') & (c != '\r')) | uchar(c == 0x7F);
        }
        if (unusual)
            m_seen |= ControlBitsOf(bytes + at, Block);
    }
    m_seen |= ControlBitsOf(bytes + at, size - at);
}

bool CControlCheckingSource::SawBadControl(bool allControls) const noexcept
{
    for (int bit = 0; bit <= DeleteBit; ++bit) {
        if ((m_seen >> bit & 1) && IsBadControl(char16_t(bit == DeleteBit ? 0x7F : bit), allControls))
            return true;
    }
    return false;
}
