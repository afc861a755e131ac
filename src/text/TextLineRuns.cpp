#include "text/TextLine.h"

// The text and background colour runs of a line. A line whose lists were
// never made holds none: its text list stands for one "plain text" run of the
// line's length and its background list for one "background window" run of
// length 0. Runs are kept packed (CColorRunPool): a change takes them out as
// a list, changes the list and stores it back.

void CTextLine::StoreRuns(const CColorRunList& text, const CColorRunList& background)
{
    CColorRunPool& pool = CColorRunPool::Instance();
    const RunRef stored = pool.Store(text, background, Length());
    pool.Release(RunsRef());
    SetFlag(RunsFlag, stored != 0);
    if (stored)
        s_runs[Ref()] = stored;
}

void CTextLine::StoreColorRuns(const CColorRunList& text)
{
    StoreRuns(text, BackgroundRuns().ToList());
}

void CTextLine::StoreBackgroundRuns(const CColorRunList& background)
{
    StoreRuns(ColorRuns().ToList(), background);
}

void CTextLine::ReleaseRuns() noexcept
{
    CColorRunPool::Instance().Release(RunsRef());
    SetFlag(RunsFlag, false);
}

bool CTextLine::KeepsTextRunLengths() const noexcept
{
    const RunRef ref = RunsRef();
    return !(ref & SingleRunBit) && CColorRunPool::Instance().HasTextList(ref);
}

CRunAt CTextLine::FindRunAt(int offset) const noexcept
{
    return ColorRuns().Find(offset, true);
}

CRunAt CTextLine::FindRunContaining(int offset) const noexcept
{
    return ColorRuns().Find(offset, false);
}

CRunAt CTextLine::SplitRunAt(int offset)
{
    const CRunAt at = FindRunContaining(offset);
    if (!(at.start <= offset && offset < at.start + at.run.m_length))
        return at;
    CColorRunList runs = ColorRuns().ToList();
    const int remainder = at.start + at.run.m_length - offset;
    runs[at.index].m_length = offset - at.start;
    const std::size_t next = std::size_t(at.index) + 1;
    if (next < runs.size())
        runs[next].m_length += remainder;
    else
        runs.push_back({ PlainTextClass, 0, remainder });
    StoreColorRuns(runs);
    return { runs[next], offset, int(next) };
}

void CTextLine::TruncateBackgroundRuns(int length)
{
    CColorRunList runs = BackgroundRuns().ToList();
    if (runs[0].m_length <= 0) {
        MergeFollowingInto(runs, 0, runs.size());
        runs[0] = { BackgroundWindowClass, 0, 0 };
        StoreBackgroundRuns(runs);
        return;
    }
    int total = 0;
    for (std::size_t index = 0; index < runs.size(); ++index) {
        if (runs[index].m_length > 0)
            total += runs[index].m_length;
        if (runs[index].m_length <= 0 || total >= length) {
            MergeFollowingInto(runs, index, runs.size());
            StoreBackgroundRuns(runs);
            return;
        }
    }
}

int CTextLine::ResetRuns(int length)
{
    CColorRunList runs = BackgroundRuns().ToList();
    const int index = ResetBackgroundRuns(runs, length);
    StoreBackgroundRuns(runs);
    return index;
}

std::optional<std::pair<int, int>> CTextLine::GetPlainRunExtent(int offset) const
{
    if (offset < 0)
        return std::nullopt;
    CRunAt at = FindRunAt(offset);
    while (!(at.run.m_class == PlainTextClass && at.run.m_length > 0) && at.start > 0)
        at = FindRunAt(at.start - 1);
    if (at.run.m_length <= 0)
        return std::nullopt;
    return std::make_pair(at.start, at.start + at.run.m_length - 1);
}
