/*
 * Keeps a small cache of distance marks for the lines last asked about and lengthens each line's
 * marks only as far as a query needs. Both queries go through Entry, which finds or creates the
 * line's marks and drops stale ones, then call Extend until the wanted place is covered, and
 * finish with a binary search.
 */
#include "editor/LineCheckpoints.h"

#include "editor/LineText.h"
#include "editor/TextMetrics.h"
#include "text/TextLine.h"

#include <algorithm>

CLineCheckpoints::Line* CLineCheckpoints::Entry(const CLineText& text, int measure)
{
    const CTextLine* line = text.Line();
    const quint64 stamp = line ? line->TextStamp() : 0;
    if (!stamp)
        return nullptr;
    auto found = std::find_if(m_lines.begin(), m_lines.end(),
        [&](const Line& entry) { return entry.line == line && entry.measure == measure; });
    if (found == m_lines.end()) {
        // The last entry is the one unused for longest, since each hit is rotated to the front.
        if (m_lines.size() == KeptLines)
            m_lines.pop_back();
        m_lines.insert(m_lines.begin(), Line { line, measure, stamp, { Mark() } });
        return &m_lines.front();
    }
    std::rotate(m_lines.begin(), found, found + 1);
    Line& entry = m_lines.front();
    if (entry.stamp != stamp) {
        // A mark stands while its own unit is unchanged too: that unit decides
        // whether a cell starts there.
        const int unchanged = line->UnchangedBefore(entry.stamp);
        // The search starts past marks[0], so that {0, 0} survives any change and the vector is
        // never empty.
        const auto stale = std::find_if(entry.marks.begin() + 1, entry.marks.end(),
            [unchanged](const Mark& mark) { return mark.offset >= unchanged; });
        entry.marks.erase(stale, entry.marks.end());
        entry.stamp = stamp;
    }
    return &entry;
}

bool CLineCheckpoints::Extend(Line& entry, const CLineText& text, const Walk& walk)
{
    const Mark last = entry.marks.back();
    if (last.offset + Step >= text.Size())
        return false;
    // The target may lie inside a cell, so the mark moves to that cell's start; without progress
    // past the last mark the walk must stop.
    const int next = CTextMetrics::CellStart(text, last.offset + Step);
    if (next <= last.offset)
        return false;
    entry.marks.push_back({ next, walk(last.offset, next, last.distance) });
    return true;
}

CLineCheckpoints::Mark CLineCheckpoints::AtOrBefore(
    const CLineText& text, int offset, int measure, const Walk& walk)
{
    Line* entry = Entry(text, measure);
    if (!entry)
        return {};
    // For offset 5000, with cells starting at the multiples of Step, marks are added at 2048 and
    // 4096, and 4096 is the answer. The offset must not be negative, or no mark precedes it.
    while (entry->marks.back().offset + Step <= offset && Extend(*entry, text, walk)) { }
    const auto after = std::upper_bound(entry->marks.begin(), entry->marks.end(), offset,
        [](int wanted, const Mark& mark) { return wanted < mark.offset; });
    return *(after - 1);
}

CLineCheckpoints::Mark CLineCheckpoints::AtOrBeforeDistance(
    const CLineText& text, int distance, int measure, const Walk& walk)
{
    Line* entry = Entry(text, measure);
    if (!entry)
        return {};
    // This goes on until a mark lies beyond the distance or the text ends. The search below relies
    // on distances that do not decrease along the line.
    while (entry->marks.back().distance <= distance && Extend(*entry, text, walk)) { }
    const auto after = std::upper_bound(entry->marks.begin(), entry->marks.end(), distance,
        [](int wanted, const Mark& mark) { return wanted < mark.distance; });
    return *(after - 1);
}
