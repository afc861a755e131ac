#include "text/TextLine.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

// Text storage of a line: Latin-1 while every character fits, UTF-16 otherwise,
// in a heap slot of exactly the text's size (rounded to 2 bytes, at least 4).
// The text of a line that a document's load filled lies in that load's stretch
// of the heap; a change moves it to a slot of its own and the old bytes stay
// with the stretch until the document lets its lines go. A long line that is
// edited gets a slot with room to spare, headed by a CTextGap: its edits
// move the gap to where they happen and fill or widen it, and the slot is
// replaced only when the gap runs out.

namespace {

// The gap a long line gets when its slot is made: a sixteenth of the line,
// so that the copy a new slot costs is spread over many keys.
constexpr int MinGapUnits = 512;

template <typename Unit> Unit* UnitsAfterHead(char* slot) noexcept
{
    return reinterpret_cast<Unit*>(slot + GapHeadBytes);
}

bool FitsLatin1(QStringView text) noexcept
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Copies `units` stored units from `from` on, all on one side of the gap.
// Latin-1 is widened when `Out` is char16_t; UTF-16 is never narrowed.
template <typename Out> void CopyPiece(const CStoredText& stored, int from, int units, Out* out) noexcept
{
    if (units <= 0)
        return;
    if (stored.latin1) {
        const char* in = stored.data + from;
        if constexpr (std::is_same_v<Out, char>)
            std::memcpy(out, in, std::size_t(units));
        else
            std::transform(in, in + units, out, [](char c) { return char16_t(uchar(c)); });
    } else if constexpr (std::is_same_v<Out, char16_t>) {
        std::memcpy(out, stored.data + 2 * std::size_t(from), 2 * std::size_t(units));
    } else {
        Q_UNREACHABLE();
    }
}

// Copies `count` units of the text from `position` on, across the gap.
template <typename Out> void CopyStored(const CStoredText& stored, int position, int count, Out* out) noexcept
{
    const int before = std::clamp(stored.gapStart - position, 0, count);
    CopyPiece(stored, position, before, out);
    CopyPiece(stored, position + before + stored.gapUnits, count - before, out + before);
}

} // namespace

QString CTextLine::Text() const
{
    return Mid(0);
}

QString CTextLine::Mid(int position, int count) const
{
    const int length = Length();
    position = qBound(0, position, length);
    const int available = length - position;
    count = (count < 0 || count > available) ? available : count;
    QString text(count, Qt::Uninitialized);
    CopyUnits(position, count, text.data());
    return text;
}

void CTextLine::CopyUnits(int position, int count, QChar* out) const noexcept
{
    CopyStored(Stored(), position, count, reinterpret_cast<char16_t*>(out));
}

CStoredText CTextLine::Stored() const noexcept
{
    const int length = Length();
    CStoredText stored { CTextHeap::Instance().Data(m_text), length, length, 0, IsLatin1() };
    if (m_flags & GapFlag) {
        const CTextGap gap = GapOf(stored.data);
        stored.gapStart = int(gap.start);
        stored.gapUnits = int(gap.units);
        stored.data += GapHeadBytes;
    }
    return stored;
}

void CTextLine::MoveGap(int offset) const noexcept
{
    // The gap is no part of the text: moving it changes no unit a reader sees.
    char* slot = CTextHeap::Instance().Data(m_text);
    const CTextGap gap = GapOf(slot);
    const auto to = quint32(offset);
    if (to == gap.start)
        return;
    const std::size_t width = IsLatin1() ? 1 : 2;
    char* data = slot + GapHeadBytes;
    if (to < gap.start)
        std::memmove(data + (to + gap.units) * width, data + to * width, (gap.start - to) * width);
    else
        std::memmove(
            data + gap.start * width, data + (gap.start + gap.units) * width, (to - gap.start) * width);
    SetGap(slot, { to, gap.units });
}

QLatin1StringView CTextLine::Latin1View() const noexcept
{
    Q_ASSERT(IsLatin1());
    const int length = Length();
    if (!length)
        return QLatin1StringView();
    if (m_flags & GapFlag)
        MoveGap(length);
    return QLatin1StringView(Stored().data, length);
}

QStringView CTextLine::Utf16View() const noexcept
{
    Q_ASSERT(!IsLatin1());
    if (m_flags & GapFlag)
        MoveGap(Length());
    return QStringView(reinterpret_cast<const char16_t*>(Stored().data), Length());
}

std::size_t CTextLine::SlotBytes() const noexcept
{
    if (!(m_flags & GapFlag))
        return TextBytes();
    const CTextGap gap = GapOf(CTextHeap::Instance().Data(m_text));
    return GapHeadBytes + (std::size_t(Length()) + gap.units) * (IsLatin1() ? 1 : 2);
}

void CTextLine::ReleaseText() noexcept
{
    if (!(m_flags & LoadedTextFlag))
        CTextHeap::Instance().Release(m_text, SlotBytes());
    else if (TextBytes() >= GapLength)
        CTextHeap::Instance().ForgetStretchText(m_text, TextBytes());
    m_text = 0;
    SetLength(0);
    m_flags = (m_flags | Latin1Flag) & ~(LoadedTextFlag | GapFlag);
}

void CTextLine::SetLongLength(int length) noexcept
{
    m_shortLength = quint16(LongLength);
    Rare().length = length;
    SetFlag(LongFlag, true);
}

// Lengths are 32-bit; a longer line is refused as an allocation failure,
// never cut short.
static void CheckLineLength(qsizetype length)
{
    if (length > std::numeric_limits<qint32>::max() / 2)
        throw std::bad_alloc();
}

void CTextLine::StoreText(QStringView text)
{
    CheckLineLength(text.size());
    const bool latin1 = FitsLatin1(text);
    CTextHeap& heap = CTextHeap::Instance();
    const std::size_t bytes = std::size_t(text.size()) * (latin1 ? 1 : 2);
    // The new slot is taken before the old one goes, since `text` may view it.
    const TextRef slot = bytes ? heap.Alloc(bytes) : 0;
    char* data = heap.Data(slot);
    if (latin1) {
        for (qsizetype i = 0; i < text.size(); ++i)
            data[i] = char(text[i].unicode());
    } else {
        std::memcpy(data, text.utf16(), bytes);
    }
    ReleaseText();
    m_text = slot;
    SetLength(int(text.size()));
    SetFlag(Latin1Flag, latin1);
    if (text.size() >= GapLength)
        LongTextStored();
}

void CTextLine::StoreText(QLatin1StringView text)
{
    CheckLineLength(text.size());
    CTextHeap& heap = CTextHeap::Instance();
    const std::size_t bytes = std::size_t(text.size());
    const TextRef slot = bytes ? heap.Alloc(bytes) : 0;
    if (bytes)
        std::memcpy(heap.Data(slot), text.data(), bytes);
    ReleaseText();
    m_text = slot;
    SetLength(int(text.size()));
    if (text.size() >= GapLength)
        LongTextStored();
}

void CTextLine::ReplaceUnits(int offset, int removed, QStringView inserted)
{
    const int length = Length();
    Q_ASSERT(offset >= 0 && removed >= 0 && offset + removed <= length);
    const qsizetype newLength = length - removed + inserted.size();
    CheckLineLength(newLength);
    const bool latin1 = IsLatin1() && FitsLatin1(inserted);
    if (newLength == 0)
        return ReleaseText();
    if (!(m_flags & GapFlag)) {
        if (newLength >= GapLength)
            return StoreWithGap(offset, removed, inserted, latin1);
        // A short line's new text is made on the stack and stored whole.
        QVarLengthArray<QChar, 512> updated(newLength);
        CopyUnits(0, offset, updated.data());
        std::copy(inserted.begin(), inserted.end(), updated.data() + offset);
        CopyUnits(offset + removed, length - offset - removed, updated.data() + offset + inserted.size());
        return StoreText(QStringView(updated.data(), newLength));
    }
    char* slot = CTextHeap::Instance().Data(m_text);
    const auto* insertedBytes = reinterpret_cast<const char*>(inserted.utf16());
    const bool viewsItself = insertedBytes >= slot && insertedBytes < slot + SlotBytes();
    if (latin1 != IsLatin1() || viewsItself
        || GapOf(slot).units + quint32(removed) < quint32(inserted.size()))
        return StoreWithGap(offset, removed, inserted, latin1);
    // The removed units follow the gap once it starts at the offset.
    MoveGap(offset);
    char* data = slot + GapHeadBytes;
    if (latin1) {
        std::transform(
            inserted.begin(), inserted.end(), data + offset, [](QChar c) { return char(c.unicode()); });
    } else {
        std::copy(
            inserted.utf16(), inserted.utf16() + inserted.size(), reinterpret_cast<char16_t*>(data) + offset);
    }
    const CTextGap gap = GapOf(slot);
    SetGap(slot,
        { gap.start + quint32(inserted.size()), gap.units + quint32(removed) - quint32(inserted.size()) });
    SetLength(int(newLength));
    LogChange(offset);
}

void CTextLine::StoreWithGap(int offset, int removed, QStringView inserted, bool latin1)
{
    const int length = Length();
    const int newLength = length - removed + int(inserted.size());
    const std::size_t width = latin1 ? 1 : 2;
    const int wanted = std::max(newLength / 16, MinGapUnits);
    CTextHeap& heap = CTextHeap::Instance();
    const std::size_t asked = GapHeadBytes + (std::size_t(newLength) + std::size_t(wanted)) * width;
    // The slot's own rounding goes to the gap too; it is given back with
    // the size it was taken with, which the head and the length then say.
    const std::size_t bytes = std::size_t(CTextHeap::SlotUnits(asked)) * CTextHeap::Unit;
    const TextRef slot = heap.Alloc(bytes);
    char* data = heap.Data(slot) + GapHeadBytes;
    const auto gapUnits = quint32((bytes - GapHeadBytes) / width - std::size_t(newLength));
    const CStoredText old = Stored();
    CTextEditLog log {};
    if (m_flags & GapFlag)
        std::memcpy(&log, heap.Data(m_text) + sizeof(CTextGap), sizeof(log));
    else
        log.before = TextStamp();
    const int after = offset + int(inserted.size());
    if (latin1) {
        CopyStored(old, 0, offset, data);
        std::transform(
            inserted.begin(), inserted.end(), data + offset, [](QChar c) { return char(c.unicode()); });
        CopyStored(old, offset + removed, length - offset - removed, data + after + gapUnits);
    } else {
        auto* units = reinterpret_cast<char16_t*>(data);
        CopyStored(old, 0, offset, units);
        std::copy(inserted.utf16(), inserted.utf16() + inserted.size(), units + offset);
        CopyStored(old, offset + removed, length - offset - removed, units + after + gapUnits);
    }
    ReleaseText();
    m_text = slot;
    SetGap(heap.Data(slot), { quint32(after), gapUnits });
    std::memcpy(heap.Data(slot) + sizeof(CTextGap), &log, sizeof(log));
    SetLength(newLength);
    SetFlag(Latin1Flag, latin1);
    SetFlag(GapFlag, true);
    LogChange(offset);
}

void CTextLine::LogChange(int offset) noexcept
{
    char* head = CTextHeap::Instance().Data(m_text) + sizeof(CTextGap);
    CTextEditLog log;
    std::memcpy(&log, head, sizeof(log));
    constexpr int last = CTextEditLog::Kept - 1;
    if (log.stamps[last])
        log.before = log.stamps[last];
    std::copy_backward(log.stamps, log.stamps + last, log.stamps + last + 1);
    std::copy_backward(log.offsets, log.offsets + last, log.offsets + last + 1);
    log.stamps[0] = ++s_textClock;
    log.offsets[0] = offset;
    std::memcpy(head, &log, sizeof(log));
}

quint64 CTextLine::TextStamp() const noexcept
{
    if (m_flags & GapFlag) {
        quint64 stamp;
        std::memcpy(&stamp, CTextHeap::Instance().Data(m_text) + sizeof(CTextGap), sizeof(stamp));
        return stamp;
    }
    return Length() >= GapLength ? s_plainStamp : 0;
}

int CTextLine::UnchangedBefore(quint64 stamp) const noexcept
{
    if (!stamp)
        return 0;
    if (!(m_flags & GapFlag))
        return stamp == TextStamp() ? Length() : 0;
    CTextEditLog log;
    std::memcpy(&log, CTextHeap::Instance().Data(m_text) + sizeof(CTextGap), sizeof(log));
    int unchanged = Length();
    for (int i = 0; i < CTextEditLog::Kept && log.stamps[i]; ++i) {
        if (log.stamps[i] == stamp)
            return unchanged;
        if (log.stamps[i] < stamp)
            return 0;
        unchanged = std::min(unchanged, int(log.offsets[i]));
    }
    return log.before == stamp ? unchanged : 0;
}
