#include "text/ByteSource.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/TabConversion.h"
#include "text/TextLinePool.h"

#include <QStringDecoder>
#include <cstring>
#include <limits>
#include <new>
#include <tuple>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Building a document's lines from the bytes of a file in one pass: the breaks
// and the ASCII test come from one scan, the records from one stretch of the
// line pool and the text from one stretch of the text heap.

using platform::LineEnd;
using platform::TextEncoding;

namespace {

// Lengths are 32-bit; a longer line is refused as an allocation failure,
// never cut short (as CTextLine::SetText refuses it).
constexpr qsizetype MaxLineUnits = std::numeric_limits<qint32>::max() / 2;

// The end of the line that starts at `from` (the offset of its break, or the
// size), and whether a unit beyond ASCII (8-bit text) or beyond Latin-1
// (UTF-16 text) comes before it.
struct CLineScan {
    qsizetype end;
    bool beyond;
};

// Where the line breaks (CR, LF) and the bytes beyond ASCII are in a block of
// 64 bytes of 8-bit text, one bit per byte.
struct CBlockMasks {
    quint64 breaks;
    quint64 high;
};

CBlockMasks MasksOfTail(const char* block, qsizetype size) noexcept;

CBlockMasks MasksOf(const char* block) noexcept
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    quint64 breaks = 0;
    quint64 high = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto partBreaks = quint64(
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)))));
        breaks |= partBreaks << (16 * part);
        high |= quint64(unsigned(_mm_movemask_epi8(chunk))) << (16 * part);
    }
    return { breaks, high };
#else
    return MasksOfTail(block, 64);
#endif
}

CBlockMasks MasksOfTail(const char* block, qsizetype size) noexcept
{
    CBlockMasks masks { 0, 0 };
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = uchar(block[i]);
        if (c == '\n' || c == '\r')
            masks.breaks |= quint64(1) << i;
        if (c & 0x80)
            masks.high |= quint64(1) << i;
    }
    return masks;
}

// The bits of a mask from bit `from` (0 to 64) on.
quint64 BitsFrom(qsizetype from) noexcept
{
    return from <= 0 ? ~quint64(0) : from >= 64 ? 0 : ~quint64(0) << from;
}

CLineScan ScanLine(const char16_t* data, qsizetype from, qsizetype size) noexcept
{
    qsizetype i = from;
    char16_t wide = 0;
#if defined(__SSE2__)
    // Eight units a step: where the breaks are and which units lie beyond
    // Latin-1, one bit pair per unit.
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i highByte = _mm_set1_epi16(short(0xFF00));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int breaks
            = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, lf), _mm_cmpeq_epi16(chunk, cr)));
        const int beyond = ~_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chunk, highByte), zero)) & 0xFFFF;
        if (breaks) {
            const int at = __builtin_ctz(unsigned(breaks)); // a byte offset: twice the unit's
            return { i + at / 2, wide != 0 || (beyond & ((1 << at) - 1)) != 0 };
        }
        if (beyond)
            wide = 0x100;
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = data[i];
        if (c == u'\n' || c == u'\r')
            break;
        wide |= c & 0xFF00;
    }
    return { i, wide != 0 };
}

bool FitsLatin1(const char16_t* data, qsizetype size) noexcept
{
    char16_t wide = 0;
    for (qsizetype i = 0; i < size; ++i)
        wide |= data[i] & 0xFF00;
    return wide == 0;
}

// The break at `at` (a CR or LF): its kind and its length. CR LF and LF CR are
// one break of two units.
template <typename Unit>
std::pair<LineEnd, int> BreakAt(const Unit* data, qsizetype at, qsizetype size) noexcept
{
    const bool pair = at + 1 < size && (data[at + 1] == Unit('\n') || data[at + 1] == Unit('\r'))
        && data[at + 1] != data[at];
    if (data[at] == Unit('\r'))
        return { pair ? LineEnd::CrLf : LineEnd::Cr, pair ? 2 : 1 };
    return { LineEnd::Lf, pair ? 2 : 1 };
}

void CountBreak(platform::LineEndInfo& info, LineEnd kind) noexcept
{
    if (info.first == LineEnd::None)
        info.first = kind;
    else if (info.first != kind)
        info.mixed = true;
    switch (kind) {
    case LineEnd::CrLf:
        ++info.crLfCount;
        break;
    case LineEnd::Lf:
        ++info.lfCount;
        break;
    case LineEnd::Cr:
        ++info.crCount;
        break;
    case LineEnd::None:
        break;
    }
}

} // namespace

// Fills an emptied index line by line. Until Finish the records and text
// belong to the loader; when a load fails they go back with its stretches.
class CLineLoader {
public:
    static constexpr qsizetype ShortLine = 64;

    // Lines that follow a text's lines (`appending`) go on from its last
    // stretches.
    CLineLoader(CLineIndex& index, const CLineLoadOptions& options, quint64 maxLines, quint64 maxCharacters,
        bool appending = false)
        : m_index(index)
        , m_stream(options.foldStream)
        , m_tabWidth(options.tabWidth)
        , m_convert(options.tabs.openConversion && options.tabWidth > 1)
        , m_scope(options.tabs.convertEntireLine ? ConvertScope::WholeLine : ConvertScope::LeadingWhiteSpace)
        , m_pool(CTextLinePool::Instance())
        , m_heap(CTextHeap::Instance())
    {
        const CStretchPlace large { 0, appending && maxCharacters >= LargeAppend };
        std::tie(m_first, m_maxLines) = m_pool.BeginStretch(
            maxLines, appending ? GoingOnFrom(index.m_recordStretches, large) : CStretchPlace {});
        try {
            std::tie(m_textFirst, m_maxUnits) = m_heap.BeginStretch(CTextHeap::StretchUnitsFor(maxCharacters),
                appending ? GoingOnFrom(index.m_textStretches, large) : CStretchPlace {});
            Q_ASSERT(m_textFirst % 2 == 0);
        } catch (...) {
            m_pool.EndStretch(m_first, 0, m_maxLines);
            throw;
        }
    }

    ~CLineLoader()
    {
        if (m_finished)
            return;
        // Only the records written are cleared; the rest go back as they are.
        m_pool.EndStretch(m_first, m_count, m_maxLines);
        m_pool.ReleaseStretch(m_first, m_count);
        m_heap.ReleaseStretch(m_textFirst, m_maxUnits);
    }
    CLineLoader(const CLineLoader&) = delete;
    CLineLoader& operator=(const CLineLoader&) = delete;

    void AddUtf16(const char16_t* data, qsizetype size)
    {
        AddUtf16(data, size, !FitsLatin1(data, size), size);
    }

    // A line whose scan told whether a unit beyond Latin-1 is in it.
    // `readable` units from `data` on may be read, at least the line's.
    void AddUtf16(const char16_t* data, qsizetype size, bool beyondLatin1, qsizetype readable)
    {
        if (m_convert && QStringView(data, size).contains(u' '))
            return AddConverted(QStringView(data, size).toString());
        StoreUtf16(data, size, !beyondLatin1, readable);
    }

    // A line of UTF-8 with bytes beyond ASCII, decoded into a reused buffer.
    void AddUtf8(const char* data, qsizetype size)
    {
        if (m_scratch.size() < std::size_t(size))
            m_scratch.resize(std::size_t(size));
        // No state is carried from line to line (a sequence cannot hold a
        // break), and a byte-order mark inside the text stays text.
        QStringDecoder decoder(
            QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QChar* out = reinterpret_cast<QChar*>(m_scratch.data());
        const qsizetype units = decoder.appendToBuffer(out, QByteArrayView(data, size)) - out;
        AddUtf16(m_scratch.data(), units);
    }

    void AddBreak(LineEnd kind) noexcept
    {
        if (m_countsBreaks)
            CountBreak(m_lineEnds, kind);
    }
    // Lines appended to a document leave its line-end mode as it is: their
    // breaks need not be counted.
    void CountNoBreaks() noexcept { m_countsBreaks = false; }
    void GiveLengthsAsValues() noexcept { m_lengthsAsValues = true; }

    // A line whose bytes are its characters (ASCII, or Latin-1 read as such).
    // `readable` bytes from `data` on may be read, at least the line's.
    void AddLatin1(const char* data, qsizetype size, qsizetype readable)
    {
        if (m_convert && size > 0 && std::memchr(data, ' ', std::size_t(size)))
            return AddConverted(QString::fromLatin1(data, size));
        CTextLine& line = NextRecord(size);
        if (!size)
            return;
        const quint64 units = CTextHeap::UnitsFor(std::size_t(size));
        // A short line is copied as one fixed block, over the end of its slot,
        // when the stretch has room for the whole block.
        constexpr quint64 BlockUnits = CTextHeap::UnitsFor(ShortLine);
        const bool block
            = size <= ShortLine && readable >= ShortLine && m_textUsed + BlockUnits <= m_maxUnits;
        char* out = TakeText(line, quint64(size), block ? BlockUnits : units);
        if (block)
            std::memcpy(out, data, ShortLine);
        else
            std::memcpy(out, data, std::size_t(size));
    }

    CLineLoadResult Finish(bool endsWithLineEnd, platform::TextFormat format)
    {
        if (m_count == 0)
            StoreLatin1(nullptr, 0); // an empty text is one empty line
        Keep();
        PlaceLines();
        return { int(m_count), format, endsWithLineEnd, m_lineEnds };
    }

    // The lines follow `previous`, the index's last line, a top-level line.
    int FinishAppend(CTextLine* previous)
    {
        m_index.EnsureSlots(m_index.m_lastRow + int(m_count));
        Keep();
        if (m_lengthsAsValues)
            GiveLengthsAsValuesNow();
        CTextLine* first = CTextLine::FromRef(m_first);
        PlaceInOrder();
        first->SetPrevSibling(previous);
        previous->SetNextSibling(first);
        return int(m_count);
    }

private:
    // A piece of output this long comes from a command that writes fast, and
    // more is likely to follow: it starts past the small pages.
    static constexpr quint64 LargeAppend = 4096;

    // Right after the last of `stretches` when there is one, else as `first`.
    static CStretchPlace GoingOnFrom(const std::vector<CLineIndex::CStretch>& stretches, CStretchPlace first)
    {
        if (stretches.empty())
            return first;
        return { stretches.back().first + stretches.back().count, false };
    }

    // The records and the text become the index's, to go back when it frees
    // all its lines.
    void Keep()
    {
        m_index.m_recordStretches.reserve(m_index.m_recordStretches.size() + 1);
        m_index.m_textStretches.reserve(m_index.m_textStretches.size() + 1);
        m_pool.EndStretch(m_first, m_count, m_maxLines);
        // The next stretch starts on an even byte, as this one did.
        m_textUsed = std::min<quint64>(CTextHeap::WideStart(m_textUsed), m_maxUnits);
        m_heap.EndStretch(m_textFirst, m_textUsed, m_maxUnits);
        m_finished = true;
        CLineIndex::AddStretch(m_index.m_recordStretches, m_first, m_count);
        if (m_textUsed)
            CLineIndex::AddStretch(m_index.m_textStretches, m_textFirst, m_textUsed);
    }

    CTextLine& NextRecord(qsizetype length)
    {
        if (length > MaxLineUnits || m_count >= m_maxLines)
            throw std::bad_alloc();
        const LineRef ref = LineRef(m_first + m_count);
        m_pool.MakeStretchUsable(ref + 1);
        CTextLine& line = *CTextLine::FromRef(ref);
        ++m_count;
        line.m_text = 0;
        line.m_flags = CTextLine::LoadedRecordFlag | CTextLine::ExpandedFlag | CTextLine::Latin1Flag;
        line.SetLength(int(length));
        if (length >= CTextLine::GapLength)
            CTextLine::LongTextStored();
        if (length > m_index.m_maxLineLength)
            m_index.m_maxLineLength = int(length) + 100;
        if (m_stream) {
            int expanded = 1;
            int step = 0;
            m_stream->ReadNext(expanded, step);
            line.SetExpanded(expanded != 0);
            line.SetFoldStep(step);
            m_anySteps = m_anySteps || step != 0;
        }
        return line;
    }

    // As CTextLine::SetClientData on lines that have none yet. A pass of its
    // own over records just written: in the building of each line it would
    // keep that from being inlined, which costs more.
    void GiveLengthsAsValuesNow()
    {
        CTextLine* first = CTextLine::FromRef(m_first);
        for (quint64 i = 0; i < m_count; ++i) {
            CTextLine& line = first[i];
            const int length = line.Length();
            if (length > 0xFFFF) {
                line.SetClientData(quint32(length));
            } else if (length > 0) {
                // The rare entry of a record from a stretch reads 0, which
                // stands for the length: nothing is written there.
                Q_ASSERT(line.Rare().clientData == 0);
                line.m_flags |= CTextLine::ClientFlag;
            }
        }
    }

    // The slot for `bytes` bytes of text, with `room` units usable from its
    // start; UTF-16 text (`wide`) starts on an even byte.
    char* TakeText(CTextLine& line, quint64 bytes, quint64 room = 0, bool wide = false)
    {
        const quint64 units = CTextHeap::UnitsFor(bytes);
        const quint64 start = wide ? CTextHeap::WideStart(m_textUsed) : m_textUsed;
        if (start + units > m_maxUnits)
            throw std::bad_alloc();
        const auto ref = TextRef(m_textFirst + start);
        m_heap.MakeStretchUsable(ref + std::max(units, room));
        m_textUsed = start + units;
        line.m_text = ref;
        line.m_flags |= CTextLine::LoadedTextFlag;
        return m_heap.Data(ref);
    }

    void StoreLatin1(const char* data, qsizetype size)
    {
        CTextLine& line = NextRecord(size);
        if (size)
            std::memcpy(TakeText(line, quint64(size)), data, std::size_t(size));
    }

    void StoreUtf16(const char16_t* data, qsizetype size, bool latin1, qsizetype readable)
    {
        CTextLine& line = NextRecord(size);
        if (!size)
            return;
        if (latin1) {
#if defined(__SSE2__)
            // Eight units a step, read and written over the ends of the line
            // and of its slot when the text and the stretch have room: the
            // next line's text overwrites what was written beyond.
            const qsizetype steps = (size + 7) >> 3;
            const quint64 room = CTextHeap::UnitsFor(std::size_t(steps) * 8);
            if (readable >= steps * 8 && m_textUsed + room <= m_maxUnits) {
                char* out = TakeText(line, quint64(size), room);
                const __m128i zero = _mm_setzero_si128();
                for (qsizetype step = 0; step < steps; ++step) {
                    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 8 * step));
                    _mm_storel_epi64(
                        reinterpret_cast<__m128i*>(out + 8 * step), _mm_packus_epi16(units, zero));
                }
                return;
            }
#endif
            char* out = TakeText(line, quint64(size));
            for (qsizetype i = 0; i < size; ++i)
                out[i] = char(data[i]);
            return;
        }
        line.m_flags &= ~CTextLine::Latin1Flag;
        std::memcpy(TakeText(line, quint64(size) * 2, 0, true), data, std::size_t(size) * 2);
    }

    void AddConverted(const QString& text)
    {
        const QString converted = SpacesToTabs(text, m_tabWidth, m_scope);
        const auto* data = reinterpret_cast<const char16_t*>(converted.utf16());
        StoreUtf16(data, converted.size(), FitsLatin1(data, converted.size()), converted.size());
    }

    // Rows and links: a flat text is one chain of neighbouring records whose
    // numbers are their rows; fold steps link the lines as appending would.
    void PlaceLines()
    {
        const auto count = std::size_t(m_count);
        // The rows of a flat text are its records in order: no slot is
        // written until the first change out of that order. Room for a
        // sixteenth more rows: growing the array copies all of it, which the
        // first Enter in a long document would otherwise pay (tens of
        // milliseconds at a few million lines).
        m_index.m_rows = CRowSlots(std::max<std::size_t>(count + count / 16, 100));
        CTextLine* first = CTextLine::FromRef(m_first);
        if (!m_anySteps) {
            PlaceInOrder();
            return;
        }
        for (std::size_t i = 1; i < count; ++i)
            CLineIndex::LinkAfter(&first[i - 1], first[i].FoldStep(), &first[i]);
        m_index.m_rows.Append(m_first);
        m_index.m_lastRow = 0;
        m_index.RebuildRowsFrom(first);
    }

    // The records as top-level lines in a row after every line the index
    // has, each shown: the numbers and rows after the last ones, the records
    // beside one another siblings.
    void PlaceInOrder()
    {
        const int count = int(m_count);
        const int firstRow = m_index.m_lastRow + 1;
        // With lines hidden above, a row differs from its line's number and
        // the record keeps the gap; else the gap is the zero a free record has.
        const bool gaps = m_index.m_lastRow != m_index.m_lastLine;
        CTextLine* first = CTextLine::FromRef(m_first);
        m_index.m_rows.Insert(firstRow, count);
        m_index.NumberRecordsAtEnd(first, count);
        // Every record has both neighbours but the first and the last.
        for (int i = 0; i < count; ++i)
            first[i].m_flags |= CTextLine::PrevAdjacentFlag | CTextLine::NextAdjacentFlag;
        if (count > 0) {
            first[0].m_flags &= ~CTextLine::PrevAdjacentFlag;
            first[count - 1].m_flags &= ~CTextLine::NextAdjacentFlag;
        }
        if (gaps) {
            for (int i = 0; i < count; ++i)
                first[i].SetRow(firstRow + i);
        }
        m_index.m_rows.SetRecords(firstRow, m_first, count);
        m_index.m_lastLine += count;
        m_index.m_lastRow += count;
    }

    CLineIndex& m_index;
    CLineFoldStream* m_stream;
    int m_tabWidth;
    bool m_convert;
    ConvertScope m_scope;
    CTextLinePool& m_pool;
    CTextHeap& m_heap;
    quint64 m_maxLines = 0; // granted
    quint64 m_maxUnits = 0; // granted
    LineRef m_first = 0;
    TextRef m_textFirst = 0;
    quint64 m_count = 0;
    quint64 m_textUsed = 0;
    bool m_anySteps = false;
    bool m_finished = false;
    bool m_countsBreaks = true;
    bool m_lengthsAsValues = false;
    platform::LineEndInfo m_lineEnds;
    std::vector<char16_t> m_scratch;
};

namespace {

// Splits the text at its breaks and hands each line to `add`, which may stop
// the split by returning false. Whether the text ended right after a break;
// nothing when `add` stopped it.
template <typename Unit, typename AddLine>
std::optional<bool> SplitLines(const Unit* data, qsizetype size, CLineLoader& loader, AddLine add)
{
    qsizetype start = 0;
    for (;;) {
        const CLineScan scan = ScanLine(data, start, size);
        if (!add(data + start, scan.end - start, scan.beyond))
            return std::nullopt;
        if (scan.end == size)
            return false;
        const auto [kind, length] = BreakAt(data, scan.end, size);
        loader.AddBreak(kind);
        start = scan.end + length;
        if (start == size)
            return true;
    }
}

// Hands every line of a UTF-16 text to the loader. Whether the text ended
// right after a break.
bool AddUtf16Lines(const char16_t* data, qsizetype size, CLineLoader& loader)
{
    const char16_t* const end = data + size;
    return *SplitLines(
        data, size, loader, [&loader, end](const char16_t* line, qsizetype length, bool beyond) {
            loader.AddUtf16(line, length, beyond, end - line);
            return true;
        });
}

// How far SplitBytes got through a buffer.
struct CByteSplit {
    qsizetype consumed = 0; // bytes of the lines handed on, with their breaks
    bool stopped = false; // `addBeyond` stopped the split
    bool ended = false; // the final buffer ended right after a break
};

// SplitLines for 8-bit text, 64 bytes at a time: lines of ASCII go to the
// loader at once, the others to `addBeyond`, which may stop the split by
// returning false. Unless the buffer is the final one, the line it ends in
// and a break on its last byte (which may pair with the next byte) are left
// for the caller to join with what follows.
template <typename AddBeyond>
CByteSplit SplitBytes(const char* data, qsizetype size, bool final, CLineLoader& loader, AddBeyond addBeyond)
{
    qsizetype start = 0; // of the line being read
    bool pendingHigh = false; // a byte beyond ASCII in the line before this block
    for (qsizetype block = 0; block < size; block += 64) {
        const qsizetype blockSize = std::min<qsizetype>(64, size - block);
        CBlockMasks masks = blockSize == 64 ? MasksOf(data + block) : MasksOfTail(data + block, blockSize);
        while (masks.breaks) {
            const int bit = __builtin_ctzll(masks.breaks);
            masks.breaks &= masks.breaks - 1;
            const qsizetype at = block + bit;
            if (at < start)
                continue; // the second half of a CR LF or LF CR
            if (!final && at + 1 == size)
                return { start };
            const quint64 lineBits = BitsFrom(start - block) & ~BitsFrom(bit);
            const bool high = pendingHigh || (masks.high & lineBits) != 0;
            pendingHigh = false;
            const char* line = data + start;
            if (!high)
                loader.AddLatin1(line, at - start, size - start);
            else if (!addBeyond(line, at - start))
                return { start, true };
            const auto [kind, length] = BreakAt(data, at, size);
            loader.AddBreak(kind);
            start = at + length;
        }
        pendingHigh = pendingHigh || (masks.high & BitsFrom(start - block)) != 0;
    }
    if (!final)
        return { start };
    if (start == size && size > 0)
        return { size, false, true };
    const char* line = data + start;
    if (!pendingHigh)
        loader.AddLatin1(line, size - start, size - start);
    else if (!addBeyond(line, size - start))
        return { start, true };
    return { size };
}

// The bytes of a piece that finish a line begun in the pieces before: up to
// its first break and the byte after it, which may pair with the break.
qsizetype JoinLength(QByteArrayView piece) noexcept
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] == '\n' || piece[i] == '\r')
            return std::min(i + 2, piece.size());
    }
    return piece.size();
}

// SplitBytes over the pieces of a source, after its first `skip` bytes (a
// byte-order mark). A line that runs over the end of a piece is copied and
// completed from the pieces after it. Whether the text ended right after a
// break; nothing when `addBeyond` stopped the split.
template <typename AddBeyond>
std::optional<bool> SplitPieces(CByteSource& source, qsizetype skip, CLineLoader& loader, AddBeyond addBeyond)
{
    QByteArray carry; // the start of a line whose end is in a later piece
    bool any = false;
    for (;;) {
        QByteArrayView piece = source.Next();
        const bool end = piece.isEmpty();
        const qsizetype skipped = std::min(skip, piece.size());
        piece = piece.sliced(skipped);
        skip -= skipped;
        if (piece.isEmpty() && !end)
            continue;
        any = any || !end;
        if (!carry.isEmpty()) {
            const qsizetype take = JoinLength(piece);
            carry.append(piece.first(take));
            const CByteSplit split = SplitBytes(carry.constData(), carry.size(), end, loader, addBeyond);
            if (split.stopped)
                return std::nullopt;
            if (end)
                return split.ended;
            // What the split left is the start of the next line. When it lies
            // in the bytes just taken, the piece goes on from there, so that
            // the carry never holds more than a line: copying the rest of the
            // piece into it would copy the whole text once more and keep a
            // piece's worth of memory until the load ends.
            const qsizetype left = carry.size() - split.consumed;
            if (left > take) {
                Q_ASSERT(take == piece.size()); // no break in the piece: the line goes on
                carry.remove(0, split.consumed);
                continue;
            }
            carry.clear();
            piece = piece.sliced(take - left);
        }
        if (end)
            return any; // an empty text is one empty line; any other ended with its last break
        const CByteSplit split = SplitBytes(piece.data(), piece.size(), false, loader, addBeyond);
        if (split.stopped)
            return std::nullopt;
        carry = piece.sliced(split.consumed).toByteArray();
    }
}

bool HasWindows1252Specials(const char* data, qsizetype size) noexcept
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = uchar(data[i]);
        if (c >= 0x80 && c < 0xA0)
            return true;
    }
    return false;
}

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF", 3);

// The format as far as the first bytes and the size tell it: a UTF-16 mark
// (an odd size cannot be UTF-16), else UTF-8 with or without its mark, which
// the load confirms line by line.
platform::TextFormat FormatFromTheStart(QByteArrayView head, qint64 size)
{
    if (!head.startsWith(Utf8Bom) && size % 2 == 0) {
        if (head.startsWith("\xFF\xFE"))
            return { TextEncoding::Utf16LE, platform::ByteOrderMark::Present };
        if (head.startsWith("\xFE\xFF"))
            return { TextEncoding::Utf16BE, platform::ByteOrderMark::Present };
    }
    return { TextEncoding::Utf8,
        head.startsWith(Utf8Bom) ? platform::ByteOrderMark::Present : platform::ByteOrderMark::Absent };
}

// The first bytes of the source (up to a byte-order mark's length), the source rewound.
QByteArray HeadOf(CByteSource& source)
{
    QByteArray head;
    while (head.size() < Utf8Bom.size()) {
        const QByteArrayView piece = source.Next();
        if (piece.isEmpty())
            break;
        head.append(piece.first(std::min(piece.size(), Utf8Bom.size() - head.size())));
    }
    source.Rewind();
    return head;
}

QByteArray ReadWhole(CByteSource& source)
{
    QByteArray bytes;
    bytes.reserve(source.Size());
    for (QByteArrayView piece = source.Next(); !piece.isEmpty(); piece = source.Next())
        bytes.append(piece);
    return bytes;
}

} // namespace

std::optional<CLineLoadResult> CLineIndex::LoadBytes(
    CByteSource& source, platform::TextFormat format, const CLineLoadOptions& options, bool confirmUtf8)
{
    source.Rewind();
    const TextEncoding encoding = format.encoding;
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        const QString text = platform::TextCodec::Decode(ReadWhole(source), format);
        const auto* data = reinterpret_cast<const char16_t*>(text.utf16());
        const qsizetype size = text.size();
        CLineLoader loader(*this, options, quint64(size) + 1, quint64(size) + 1);
        return loader.Finish(AddUtf16Lines(data, size, loader), format);
    }
    qsizetype skip = 0;
    if (encoding == TextEncoding::Utf8 && format.bom == platform::ByteOrderMark::Present
        && HeadOf(source).startsWith(Utf8Bom))
        skip = Utf8Bom.size();
    const quint64 size = quint64(std::max<qint64>(source.Size(), 0));
    CLineLoader loader(*this, options, size + 1, size + 1);
    std::optional<bool> ended;
    if (encoding == TextEncoding::Utf8) {
        ended = SplitPieces(source, skip, loader, [&](const char* line, qsizetype length) {
            // A sequence cannot hold a break, so the text is UTF-8 exactly
            // when each of its lines is.
            if (confirmUtf8 && !platform::TextCodec::IsValidUtf8(QByteArrayView(line, length)))
                return false;
            loader.AddUtf8(line, length);
            return true;
        });
    } else {
        // Windows-1252 is Latin-1 except for 0x80 to 0x9F.
        ended = SplitPieces(source, skip, loader, [&](const char* line, qsizetype length) {
            if (HasWindows1252Specials(line, length)) {
                const QString text = platform::TextCodec::DecodeWindows1252(QByteArrayView(line, length));
                loader.AddUtf16(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
            } else {
                loader.AddLatin1(line, length, length);
            }
            return true;
        });
    }
    if (!ended)
        return std::nullopt;
    return loader.Finish(*ended, format);
}

CLineLoadResult CLineIndex::LoadText(QByteArrayView bytes, const CLineLoadOptions& options)
{
    CMemoryByteSource source(bytes);
    return LoadText(source, options);
}

CLineLoadResult CLineIndex::LoadText(CByteSource& source, const CLineLoadOptions& options)
{
    FreeAllLines();
    if (options.format)
        return *LoadBytes(source, *options.format, options, false);
    const platform::TextFormat format = FormatFromTheStart(HeadOf(source), source.Size());
    if (format.encoding != TextEncoding::Utf8)
        return *LoadBytes(source, format, options, false);
    // A text that is not UTF-8 after all is read again from the start, with
    // the fold stream and the horizontal extent as they were.
    const int maxLineLength = m_maxLineLength;
    std::optional<CLineFoldStream> stream;
    if (options.foldStream)
        stream = *options.foldStream;
    if (auto result = LoadBytes(source, format, options, true))
        return *result;
    m_maxLineLength = maxLineLength;
    if (stream)
        *options.foldStream = *stream;
    return *LoadBytes(source, { TextEncoding::Windows1252, platform::ByteOrderMark::Absent }, options, false);
}

bool CLineIndex::AppendsAsLoaded() const
{
    const CTextLine* last = GetLine(m_lastLine);
    return last && !last->Parent();
}

int CLineIndex::AppendLines(QStringView text, AppendedLineValue value)
{
    Q_ASSERT(AppendsAsLoaded());
    CTextLine* last = GetLine(m_lastLine);
    // A line takes no more units than its characters, nor more than one record.
    const quint64 room = quint64(text.size()) + 1;
    CLineLoader loader(*this, CLineLoadOptions(), room, room, true);
    loader.CountNoBreaks();
    if (value == AppendedLineValue::Length)
        loader.GiveLengthsAsValues();
    const auto* data = reinterpret_cast<const char16_t*>(text.utf16());
    if (AddUtf16Lines(data, text.size(), loader))
        loader.AddUtf16(data, 0, false, 0); // the empty line after the last break
    return loader.FinishAppend(last);
}

void CLineIndex::AddStretch(std::vector<CStretch>& stretches, quint32 first, quint64 count)
{
    if (!stretches.empty() && stretches.back().first + stretches.back().count == first) {
        stretches.back().count += count;
        return;
    }
    stretches.push_back({ first, count });
}
