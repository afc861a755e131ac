#include "text/LineIndex.h"

#include "text/FoldTreeWalker.h"
#include "text/SyntaxTag.h"
#include "text/TextLinePool.h"

#include <algorithm>

CLineIndex::CLineIndex()
    : m_rows(100)
{
}

CLineIndex::~CLineIndex()
{
    FreeAllLines();
    m_firstTag.reset();
}

void CLineIndex::SetFirstTag(std::unique_ptr<CSyntaxTag> tag)
{
    m_firstTag = std::move(tag);
}

void CLineIndex::Reserve(int growStep, int capacity)
{
    if (growStep > 0)
        m_growBy = growStep;
    if (capacity > 0)
        m_rows.Reserve(std::size_t(capacity));
}

void CLineIndex::Grow()
{
    m_rows.Reserve(m_rows.Capacity() + std::size_t(m_growBy));
}

void CLineIndex::EnsureSlots(int lastRowNeeded)
{
    // Growing by the fixed step alone would make appending line by line
    // quadratic; the array grows by at least an eighth of its size, which
    // keeps that linear without leaving a loaded document much spare room.
    if (lastRowNeeded <= LastSlot())
        return;
    const std::size_t capacity = m_rows.Capacity();
    m_rows.Reserve(std::max<std::size_t>(
        { std::size_t(lastRowNeeded) + 1, capacity + std::size_t(m_growBy), capacity + capacity / 8 }));
}

void CLineIndex::SetSlot(int row, CTextLine* line) noexcept
{
    m_rows.Set(row, CTextLine::RefOf(line));
    if (line)
        line->SetRow(row);
}

void CLineIndex::FreeAllLines()
{
    // Every line goes, so none is cut out of the tree first: each gives back
    // what it holds, and the records of a load wait for their stretch, which
    // goes back whole at the end. The hidden lines below a folded row are
    // gathered before any of them is released.
    CTextLinePool& pool = CTextLinePool::Instance();
    std::vector<CTextLine*> hidden;
    for (int row = m_lastRow; row >= 0; --row) {
        CTextLine* line = LineAtRow(row);
        if (line->HasChildren() && !line->IsExpanded()) {
            hidden.clear();
            CFoldTreeWalker walker(line);
            while (CTextLine* descendant = walker.Next())
                hidden.push_back(descendant);
            for (CTextLine* descendant : hidden)
                pool.ReleaseWithItsTree(descendant);
        }
        pool.ReleaseWithItsTree(line);
    }
    m_rows.Clear();
    m_lastRow = m_lastLine = -1;
    ReleaseBlocks();
    ReleaseStretches();
}

void CLineIndex::ReleaseStretches() noexcept
{
    CTextLinePool& pool = CTextLinePool::Instance();
    for (const CStretch& stretch : m_recordStretches)
        pool.ReleaseStretch(stretch.first, stretch.count);
    m_recordStretches.clear();
    CTextHeap& heap = CTextHeap::Instance();
    for (const CStretch& stretch : m_textStretches)
        heap.ReleaseStretch(stretch.first, stretch.count);
    m_textStretches.clear();
}

int CLineIndex::FindRow(int lineNumber, bool* found) const
{
    // The last row whose line number is at most lineNumber (-1 when none).
    int low = 0;
    int high = m_lastRow;
    int below = -1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const CTextLine* line = LineAtRow(middle);
        const int number = line ? line->LineNumber() : -1;
        if (number == lineNumber) {
            *found = true;
            return middle;
        }
        if (number < lineNumber) {
            below = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    *found = false;
    return below;
}

CTextLine* CLineIndex::GetLine(int lineNumber) const
{
    if (m_lastRow == m_lastLine)
        return LineAtRow(lineNumber);
    if (lineNumber == 0)
        return LineAtRow(0);
    if (lineNumber < 0 || lineNumber > m_lastLine)
        return nullptr;
    bool found = false;
    const int row = FindRow(lineNumber, &found);
    if (found)
        return LineAtRow(row);
    if (row < 0)
        return nullptr;
    // Hidden: walk the folded row above it, counting line numbers.
    const CTextLine* folded = LineAtRow(row);
    int number = folded->LineNumber();
    CFoldTreeWalker walker(folded);
    while (CTextLine* line = walker.Next()) {
        if (++number == lineNumber)
            return line;
    }
    return nullptr;
}

int CLineIndex::RowToLine(int row) const
{
    if (row >= 0 && row <= m_lastRow)
        return LineAtRow(row)->LineNumber();
    if (m_lastRow < 0)
        return row;
    const CTextLine* last = LineAtRow(m_lastRow);
    if (last->HasChildren() && !last->IsExpanded())
        return row + m_lastLine - m_lastRow - 1;
    return row + (last->LineNumber() - m_lastRow);
}

int CLineIndex::LineToRow(int lineNumber) const
{
    if (m_lastRow == m_lastLine)
        return lineNumber >= 0 && lineNumber <= m_lastRow ? lineNumber : -1;
    if (lineNumber == 0)
        return 0;
    bool found = false;
    const int row = FindRow(lineNumber, &found);
    return found ? row : -1;
}

int CLineIndex::LineToNearestRow(int lineNumber) const
{
    if (lineNumber < 0 || lineNumber > m_lastLine)
        return -1;
    if (m_lastRow == m_lastLine || lineNumber == 0)
        return lineNumber;
    bool found = false;
    return FindRow(lineNumber, &found);
}

int CLineIndex::VisibleRowOf(const CTextLine* line) const
{
    const CTextLine* shown = line;
    for (const CTextLine* ancestor = line->Parent(); ancestor; ancestor = ancestor->Parent()) {
        if (!ancestor->IsExpanded())
            shown = ancestor;
    }
    return shown->Row();
}

int CLineIndex::VisitAllLines() const
{
    // Every line once, in row order with the subtree of each folded row, so
    // that a document folded into a few rows is not walked once per line.
    int visited = 0;
    for (int row = 0; row <= m_lastRow; ++row) {
        const CTextLine* line = LineAtRow(row);
        ++visited;
        if (line->HasChildren() && !line->IsExpanded()) {
            CFoldTreeWalker walker(line);
            while (walker.Next())
                ++visited;
        }
    }
    Q_ASSERT(visited == m_lastLine + 1);
    return m_lastRow;
}

int CLineIndex::CountShownDescendants(const CTextLine* line) const
{
    int count = 0;
    CFoldTreeWalker walker(line, WalkInto::ExpandedOnly);
    while (walker.Next())
        ++count;
    return count;
}
