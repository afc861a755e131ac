#include "text/TextLine.h"

#include "text/LoadTextPacker.h"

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
// with the stretch until the document lets its lines go. A new text that fits
// the slot the line has is written there instead: a loaded slot takes any
// text no longer than the one loaded, a heap slot one of its own size class
// (slots go back to the list of their size). A long line that is
// edited keeps its text as pieces (CPieceText), whose base is the text it had,
// left where it lay.

namespace {

bool FitsLatin1(QStringView text) noexcept
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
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
    if (count <= 0)
        return;
    auto* units = reinterpret_cast<char16_t*>(out);
    if (m_flags & PiecesFlag)
        return CPieceText(m_text, IsLatin1()).Copy(position, count, units);
    const char* data = CTextHeap::Instance().Data(m_text);
    if (IsLatin1())
        WidenLatin1(data + position, std::size_t(count), units);
    else
        std::memcpy(units, data + 2 * std::size_t(position), 2 * std::size_t(count));
}

CStoredRun CTextLine::StoredRunAt(int offset) const noexcept
{
    Q_ASSERT(offset >= 0 && offset < Length());
    if (m_flags & PiecesFlag)
        return CPieceText(m_text, IsLatin1()).RunAt(offset);
    return { CTextHeap::Instance().Data(m_text), 0, Length(), IsLatin1() };
}

const char* CTextLine::GatherPieces(bool latin1)
{
    CPieceText pieces(m_text, IsLatin1());
    const char* data = pieces.Gather(latin1);
    m_text = pieces.Table();
    SetFlag(Latin1Flag, latin1);
    return data;
}

QLatin1StringView CTextLine::Latin1View() const
{
    Q_ASSERT(IsLatin1());
    const int length = Length();
    if (!length)
        return QLatin1StringView();
    // Gathering changes no unit a reader sees, only where they lie.
    if (m_flags & PiecesFlag)
        return QLatin1StringView(const_cast<CTextLine*>(this)->GatherPieces(true), length);
    return QLatin1StringView(CTextHeap::Instance().Data(m_text), length);
}

QStringView CTextLine::Utf16View() const
{
    Q_ASSERT(!IsLatin1());
    const char* data = (m_flags & PiecesFlag) ? const_cast<CTextLine*>(this)->GatherPieces(false)
                                              : CTextHeap::Instance().Data(m_text);
    return QStringView(reinterpret_cast<const char16_t*>(data), Length());
}

void CTextLine::ReleaseText() noexcept
{
    if (m_flags & PiecesFlag)
        CPieceText(m_text, IsLatin1()).Release();
    else if (!(m_flags & LoadedTextFlag))
        CTextHeap::Instance().Release(m_text, TextBytes());
    else if (TextBytes() >= GapLength)
        CTextHeap::Instance().ForgetStretchText(m_text, TextBytes());
    m_text = 0;
    SetLength(0);
    m_flags = (m_flags | Latin1Flag) & ~(LoadedTextFlag | PiecesFlag);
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

TextRef CTextLine::ReusedSlot(std::size_t bytes, bool wide, const void* source, CLoadTextPacker* packer)
{
    // A text that views the heap may view the very units it would be written over.
    if (!bytes || CTextHeap::Instance().Holds(source))
        return 0;
    if (packer) {
        if (const std::optional<TextRef> placed = packer->Place(*this, bytes, wide))
            return *placed;
    }
    if (!m_text || (m_flags & PiecesFlag))
        return 0;
    // What is left over of a loaded slot goes back with the stretch; a heap
    // slot goes back to the list of its size, so only a text of that same
    // size may stay in it.
    const std::size_t held = TextBytes();
    // A loaded Latin-1 text may start on an odd byte, where UTF-16 may not.
    const bool fits = (m_flags & LoadedTextFlag)
        ? CTextHeap::UnitsFor(bytes) <= CTextHeap::UnitsFor(held) && (!wide || m_text % 2 == 0)
        : CTextHeap::SlotUnits(bytes) == CTextHeap::SlotUnits(held);
    return fits ? m_text : 0;
}

void CTextLine::StoreText(QStringView text, CLoadTextPacker* packer)
{
    CheckLineLength(text.size());
    const bool latin1 = FitsLatin1(text);
    CTextHeap& heap = CTextHeap::Instance();
    const std::size_t bytes = std::size_t(text.size()) * (latin1 ? 1 : 2);
    const TextRef reused = ReusedSlot(bytes, !latin1, text.utf16(), packer);
    // A new slot is taken before the old one goes, since `text` may view it.
    const TextRef slot = reused ? reused : bytes ? heap.Alloc(bytes) : 0;
    char* data = heap.Data(slot);
    if (latin1) {
        for (qsizetype i = 0; i < text.size(); ++i)
            data[i] = char(text[i].unicode());
    } else {
        std::memcpy(data, text.utf16(), bytes);
    }
    if (!reused) {
        ReleaseText();
    } else if (reused != m_text && !(m_flags & LoadedTextFlag)) {
        // A packer took the text into its load's stretch.
        ReleaseText();
        m_flags |= LoadedTextFlag;
    }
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
    const TextRef reused = ReusedSlot(bytes, false, text.data(), nullptr);
    const TextRef slot = reused ? reused : bytes ? heap.Alloc(bytes) : 0;
    if (bytes)
        std::memcpy(heap.Data(slot), text.data(), bytes);
    if (!reused)
        ReleaseText();
    m_text = slot;
    SetLength(int(text.size()));
    SetFlag(Latin1Flag, true);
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
    if (!(m_flags & PiecesFlag)) {
        // A line gets pieces once it is long, and the text it has is their base.
        if (newLength < GapLength || length == 0 || latin1 != IsLatin1()) {
            QVarLengthArray<QChar, 512> updated(newLength);
            CopyUnits(0, offset, updated.data());
            std::copy(inserted.begin(), inserted.end(), updated.data() + offset);
            CopyUnits(offset + removed, length - offset - removed, updated.data() + offset + inserted.size());
            return StoreText(QStringView(updated.data(), newLength));
        }
        MakePieces();
    }
    if (latin1 != IsLatin1())
        GatherPieces(false);
    // The pieces may move what a view of the line's own text shows.
    const QString copy = CTextHeap::Instance().Holds(inserted.utf16()) ? inserted.toString() : QString();
    CPieceText pieces(m_text, latin1);
    pieces.Replace(offset, removed, copy.isNull() ? inserted : QStringView(copy));
    m_text = pieces.Table();
    SetLength(int(newLength));
    LogChange(offset);
}

void CTextLine::MakePieces()
{
    CTextEditLog log {};
    log.before = TextStamp();
    m_text = CPieceText::Create(m_text, Length(), m_flags & LoadedTextFlag, log);
    m_flags = (m_flags | PiecesFlag) & ~LoadedTextFlag;
}

void CTextLine::LogChange(int offset) noexcept
{
    CTextEditLog& log = CPieceText(m_text, IsLatin1()).Log();
    constexpr int last = CTextEditLog::Kept - 1;
    if (log.stamps[last])
        log.before = log.stamps[last];
    std::copy_backward(log.stamps, log.stamps + last, log.stamps + last + 1);
    std::copy_backward(log.offsets, log.offsets + last, log.offsets + last + 1);
    log.stamps[0] = ++s_textClock;
    log.offsets[0] = offset;
}

quint64 CTextLine::TextStamp() const noexcept
{
    if (m_flags & PiecesFlag)
        return CPieceText(m_text, IsLatin1()).Log().stamps[0];
    return Length() >= GapLength ? s_plainStamp : 0;
}

int CTextLine::UnchangedBefore(quint64 stamp) const noexcept
{
    if (!stamp)
        return 0;
    if (!(m_flags & PiecesFlag))
        return stamp == TextStamp() ? Length() : 0;
    const CTextEditLog& log = CPieceText(m_text, IsLatin1()).Log();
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
