#include "text/TextLinePool.h"

#include "text/LineBlocks.h"
#include "text/LineFoldStream.h"
#include "text/LineMarker.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// 2^27 lines: 1.5 GiB of address space for the records and 5.5 GiB for the
// side arrays, made usable as the pool grows; only written pages cost memory.
constexpr quint64 MaxLines = quint64(1) << 27;
} // namespace

bool CTextLineExtras::IsEmpty() const noexcept
{
    return markers.empty() && clientData == 0 && !metadata;
}

CTextLinePool& CTextLinePool::Instance()
{
    // Never destroyed: a document released during program exit, after this
    // function's statics would go, must still find its records. The system
    // takes the address range back at exit.
    static CTextLinePool& pool = *new CTextLinePool;
    return pool;
}

CTextLinePool::CTextLinePool()
    : m_records(MaxLines * sizeof(CTextLine), CReservedMemory::Pages::Large)
    , m_links(MaxLines * sizeof(CLineLinks))
    , m_runs(MaxLines * sizeof(RunRef))
    // Rare values are written here and there (the row gap of a line after the
    // first Enter in the middle of a loaded document): a small page each, so
    // that such a write never waits for a large page to be zeroed.
    , m_rare(MaxLines * sizeof(CLineRare))
    , m_firstTags(MaxLines * sizeof(CTagLink<CSyntaxTag>))
    , m_space(1, MaxLines)
    , m_extrasOf(MaxLines * sizeof(quint32))
    , m_extras(MaxLines * sizeof(CTextLineExtras), CReservedMemory::Pages::Large)
{
    CTextLine::s_poolBase = reinterpret_cast<CTextLine*>(m_records.Base());
    CTextLine::s_links = reinterpret_cast<CLineLinks*>(m_links.Base());
    CTextLine::s_runs = reinterpret_cast<RunRef*>(m_runs.Base());
    CTextLine::s_rare = reinterpret_cast<CLineRare*>(m_rare.Base());
    CTextLine::s_firstTags = reinterpret_cast<CTagLink<CSyntaxTag>*>(m_firstTags.Base());
    CommitRecords(BlockRecords);
    // A record finds its number through the blocks' table.
    CLineBlocks::Instance();
}

void CTextLinePool::CommitRecords(quint64 end)
{
    if (end <= m_usable)
        return;
    if (end > MaxLines)
        throw std::bad_alloc();
    // A quarter more at a time: each step changes the protection of five
    // ranges, which stops every thread of the program to flush its address
    // cache; a million lines of output then take a dozen steps, not a hundred.
    const quint64 target
        = std::min(MaxLines, std::max({ end, m_usable + BlockRecords, m_usable + m_usable / 4 }));
    // The side arrays are made usable with the records, so that writing a
    // line's links, runs or row never has to ask the system and cannot fail.
    m_records.CommitUpTo(target * sizeof(CTextLine));
    m_links.CommitUpTo(target * sizeof(CLineLinks));
    m_runs.CommitUpTo(target * sizeof(RunRef));
    m_rare.CommitUpTo(target * sizeof(CLineRare));
    m_firstTags.CommitUpTo(target * sizeof(CTagLink<CSyntaxTag>));
    m_extrasOf.CommitUpTo(target * sizeof(quint32));
    m_usable = target;
}

CTextLine* CTextLinePool::Alloc(CLineFoldStream* stream)
{
    CTextLine* line = nullptr;
    if (m_freeHead) {
        line = CTextLine::FromRef(m_freeHead);
        m_freeHead = line->m_text;
    } else {
        const quint64 ref = m_space.TakeOne();
        CommitRecords(ref + 1);
        m_records.Reuse(ref * sizeof(CTextLine), (ref + 1) * sizeof(CTextLine));
        line = CTextLine::FromRef(LineRef(ref));
    }
    line->Init(stream);
    return line;
}

void CTextLinePool::Release(CTextLine* line) noexcept
{
    line->FreeContents();
    PutBack(line);
}

void CTextLinePool::ReleaseWithItsTree(CTextLine* line) noexcept
{
    // The common line of a load holds nothing of its own.
    constexpr quint16 Held
        = CTextLine::RunsFlag | CTextLine::ExtrasFlag | CTextLine::MarkerListFlag | CTextLine::TagsFlag;
    const quint16 flags = line->m_flags;
    if ((flags & CTextLine::LoadedRecordFlag) && !(flags & Held)
        && (flags & CTextLine::LoadedTextFlag || !line->m_text))
        return;
    line->FreeHeld();
    // A record of a stretch is zeroed with the stretch.
    if (!(line->m_flags & CTextLine::LoadedRecordFlag))
        PutBack(line);
}

void CTextLinePool::PutBack(CTextLine* line) noexcept
{
    // Free records have no row gap and no place of their own: a load or a
    // line appended takes them as they are.
    CLineRare& rare = line->Rare();
    if (rare.rowGap)
        rare.rowGap = 0;
    if (rare.place)
        rare.place = 0;
    const bool inStretch = line->m_flags & CTextLine::LoadedRecordFlag;
    std::memset(static_cast<void*>(line), 0, sizeof(CTextLine));
    if (inStretch) {
        line->m_flags = CTextLine::LoadedRecordFlag;
        return;
    }
    line->m_text = m_freeHead;
    m_freeHead = line->Ref();
}

std::pair<LineRef, quint64> CTextLinePool::BeginStretch(quint64 maxCount, const CStretchPlace& place)
{
    const auto [first, granted] = TakeStretch(m_space, m_records, maxCount, place, sizeof(CTextLine));
    return { LineRef(first), granted };
}

void CTextLinePool::EndStretch(LineRef first, quint64 used, quint64 reserved) noexcept
{
    // Clearing the unused part would touch the pages just beyond the used
    // records: an output growing by pieces, each a stretch that ends where
    // the next begins, would have its pages cleared and made again each time.
    if (used < reserved)
        m_space.Give(first + used, reserved - used);
}

void CTextLinePool::ReleaseStretch(LineRef first, quint64 count) noexcept
{
    if (count == 0)
        return;
    const quint64 end = quint64(first) + count;
    m_space.Give(first, count);
    // The records read as zeros again (a record released inside a stretch
    // kept its stretch mark), and keep their pages a while for the next
    // load; side entries are read only under a flag.
    std::memset(static_cast<void*>(CTextLine::FromRef(LineRef(first))), 0, count * sizeof(CTextLine));
    m_records.Idle(first * sizeof(CTextLine), end * sizeof(CTextLine));
    m_links.Discard(first * sizeof(CLineLinks), end * sizeof(CLineLinks));
    m_runs.Discard(first * sizeof(RunRef), end * sizeof(RunRef));
    m_firstTags.Discard(first * sizeof(CTagLink<CSyntaxTag>), end * sizeof(CTagLink<CSyntaxTag>));
    // Free records have no row gap and no place: a load takes them as they are.
    m_rare.Zero(first * sizeof(CLineRare), end * sizeof(CLineRare));
    CLineBlocks::Instance().ForgetPages(first, count);
}

CTextLineExtras* CTextLinePool::Extras(const CTextLine* line) const noexcept
{
    if (!(line->m_flags & CTextLine::ExtrasFlag))
        return nullptr;
    const quint32 entry = reinterpret_cast<const quint32*>(m_extrasOf.Base())[line->Ref()];
    return reinterpret_cast<CTextLineExtras*>(m_extras.Base()) + entry;
}

CTextLineExtras& CTextLinePool::ExtrasFor(CTextLine* line)
{
    if (CTextLineExtras* extras = Extras(line))
        return *extras;
    auto* entries = reinterpret_cast<CTextLineExtras*>(m_extras.Base());
    quint32 entry;
    if (!m_freeExtras.empty()) {
        entry = m_freeExtras.back();
        m_freeExtras.pop_back();
    } else {
        const std::size_t bytes = (std::size_t(m_extrasUsed) + 1) * sizeof(CTextLineExtras);
        if (bytes > m_extras.Committed())
            m_extras.CommitUpTo(std::min(
                m_extras.MaxBytes(), std::size_t(m_extrasUsed + ExtrasChunk) * sizeof(CTextLineExtras)));
        entry = m_extrasUsed++;
        new (entries + entry) CTextLineExtras();
    }
    reinterpret_cast<quint32*>(m_extrasOf.Base())[line->Ref()] = entry;
    line->SetFlag(CTextLine::ExtrasFlag, true);
    return entries[entry];
}

void CTextLinePool::DropExtrasIfEmpty(CTextLine* line) noexcept
{
    const CTextLineExtras* extras = Extras(line);
    if (extras && extras->IsEmpty())
        DropExtras(line);
}

void CTextLinePool::DropExtras(CTextLine* line) noexcept
{
    CTextLineExtras* extras = Extras(line);
    if (!extras)
        return;
    // The entry is left empty (its storage given back) for the next line.
    *extras = CTextLineExtras();
    m_freeExtras.push_back(reinterpret_cast<const quint32*>(m_extrasOf.Base())[line->Ref()]);
    line->SetFlag(CTextLine::ExtrasFlag, false);
}

void CTextLine::Init(CLineFoldStream* stream)
{
    // Only the stretch mark survives: the record may come from a load's stretch.
    m_flags = (m_flags & LoadedRecordFlag) | Latin1Flag;
    m_text = 0;
    m_shortLength = 0;
    m_placeInPage = 0; // a free record's rare entry holds no place
    int expanded = 1;
    int step = 0;
    if (stream)
        stream->ReadNext(expanded, step);
    SetExpanded(expanded != 0);
    SetFoldStep(step);
}

void CTextLine::FreeContents()
{
    Unlink(Promote::Yes);
    FreeHeld();
}

void CTextLine::FreeHeld() noexcept
{
    ReleaseText();
    if (m_flags & TagsFlag)
        DestroyTags();
    ReleaseRuns();
    CTextLinePool::Instance().DropExtras(this);
    SetFlag(MarkerListFlag, false);
}
