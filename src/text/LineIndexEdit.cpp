#include "text/FoldTreeWalker.h"
#include "text/LineEditSite.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/TextLinePool.h"

#include <algorithm>

// Linking lines into the fold tree and keeping rows and numbers in step.

namespace {

// Makes `line` the next sibling of `anchor`, before the anchor's former next sibling.
void LinkAsNextSibling(CTextLine* anchor, CTextLine* line)
{
    CTextLine* former = anchor->NextSibling();
    line->SetParent(anchor->Parent());
    line->SetPrevSibling(anchor);
    line->SetNextSibling(former);
    if (former)
        former->SetPrevSibling(line);
    anchor->SetNextSibling(line);
}

// Cuts the siblings after `line` off its chain and appends them to the
// children of `parent`, after `lastChild` (null: as its first children).
CTextLine* AdoptFollowingSiblings(CTextLine* line, CTextLine* parent, CTextLine* lastChild)
{
    CTextLine* first = line->NextSibling();
    if (!first)
        return lastChild;
    line->SetNextSibling(nullptr);
    first->SetPrevSibling(lastChild);
    if (lastChild)
        lastChild->SetNextSibling(first);
    else
        parent->SetFirstChild(first);
    CTextLine* last = first;
    for (CTextLine* sibling = first; sibling; sibling = sibling->NextSibling()) {
        sibling->SetParent(parent);
        last = sibling;
    }
    return last;
}

// Whether every ancestor is expanded, read from the parent alone: a parent has
// a row exactly when its own ancestors are expanded. Keeps appending to deeply
// nested text linear.
bool ShowsUnderItsParent(const CTextLine* line)
{
    const CTextLine* parent = line->Parent();
    return !parent || (parent->Row() != -1 && parent->IsExpanded());
}

} // namespace

void CLineIndex::LinkAfter(CTextLine* previous, int step, CTextLine* line)
{
    if (step == 1) {
        // A previous line that already has children keeps them, after the new one.
        CTextLine* former = previous->FirstChild();
        line->SetParent(previous);
        line->SetPrevSibling(nullptr);
        line->SetNextSibling(former);
        if (former)
            former->SetPrevSibling(line);
        previous->SetFirstChild(line);
        return;
    }
    CTextLine* anchor = previous;
    for (int level = 0; level < -step && anchor->Parent(); ++level)
        anchor = anchor->Parent();
    LinkAsNextSibling(anchor, line);
}

void CLineIndex::LinkIntoTree(CTextLine* previous, CTextLine* line, CTextLine* next, int step)
{
    if (!previous) {
        line->SetParent(nullptr);
        line->SetPrevSibling(nullptr);
        line->SetNextSibling(nullptr);
        if (next && !next->PrevSibling()) {
            line->SetNextSibling(next);
            next->SetPrevSibling(line);
        }
        return;
    }
    const bool nextIsFirstChild = next && previous->FirstChild() == next;
    if (nextIsFirstChild || step == 1) {
        LinkAfter(previous, 1, line);
        return;
    }
    if (step == 0) {
        LinkAsNextSibling(previous, line);
        return;
    }
    // The new line is shallower (or claims to be deeper than one level): the
    // lines that follow the previous line at every level it climbs out of
    // become the new line's children, so that document order is kept.
    CTextLine* anchor = previous;
    CTextLine* lastChild = AdoptFollowingSiblings(anchor, line, nullptr);
    for (int level = 0; level < -step && anchor->Parent(); ++level) {
        anchor = anchor->Parent();
        if (level + 1 < -step && anchor->Parent())
            lastChild = AdoptFollowingSiblings(anchor, line, lastChild);
    }
    LinkAsNextSibling(anchor, line);
}

int CLineIndex::AppendLine(CTextLine* line, CTextLine* previous)
{
    EnsureSlots(m_lastRow + 1);
    if (m_lastLine >= 0)
        previous = previous ? previous : GetLine(m_lastLine);
    NumberAtEnd(line);
    if (previous)
        LinkAfter(previous, line->FoldStep(), line);
    ++m_lastLine;
    if (ShowsUnderItsParent(line)) {
        ++m_lastRow;
        line->SetRow(m_lastRow);
        m_rows.Append(line->Ref());
    } else {
        line->SetRow(-1);
    }
    return m_lastRow;
}

void CLineIndex::InsertRows(int row, int count)
{
    EnsureSlots(m_lastRow + count);
    m_rows.Insert(row, count);
    m_lastRow += count;
    for (int moved = row + count; moved <= m_lastRow; ++moved)
        CTextLine::FromRef(m_rows[moved])->SetRow(moved);
}

void CLineIndex::OpenRowsFor(int row, int count)
{
    if (m_lastRow == m_lastLine - count) {
        OpenRowsWhileNothingHidden(row, count);
        return;
    }
    InsertRows(row, count);
}

void CLineIndex::OpenRowsWhileNothingHidden(int row, int count)
{
    // Row and number are one and the same for every line and no row gap is
    // stored: the numbers have moved on with their blocks, so no line is
    // written, and the slots move only between the gap and the row.
    EnsureSlots(m_lastRow + count);
    m_rows.Insert(row, count);
    m_lastRow += count;
}

void CLineIndex::CloseRowsFor(int row, int count)
{
    if (m_lastRow != m_lastLine) {
        RemoveRows(row, count);
        return;
    }
    // Nothing hidden: as in OpenRowsWhileNothingHidden, no line is written.
    m_rows.Remove(row, count);
    m_lastRow -= count;
}

void CLineIndex::RemoveRows(int row, int count)
{
    m_rows.Remove(row, count);
    m_lastRow -= count;
    for (int moved = row; moved <= m_lastRow; ++moved)
        CTextLine::FromRef(m_rows[moved])->SetRow(moved);
}

void CLineIndex::PlaceLinkedLine(CTextLine* line)
{
    // The number and row follow from where the line ended up in the tree.
    CTextLine* previous = line->PrevInDocument();
    NumberInsertedRun(previous, std::span(&line, 1));
    ++m_lastLine;
    if (line->HasChildren()) {
        // It adopted lines whose visibility may have changed with it.
        RebuildRows();
        return;
    }
    if (!ShowsUnderItsParent(line)) {
        // The rows after a hidden line stay where they are, their numbers
        // moved on.
        line->SetRow(-1);
        for (int row = VisibleRowOf(line) + 1; row <= m_lastRow; ++row)
            ++LineAtRow(row)->Rare().rowGap;
        return;
    }
    const int row = previous ? VisibleRowOf(previous) + 1 : 0;
    OpenRowsFor(row, 1);
    SetSlot(row, line);
}

void CLineIndex::InsertLineAt(int lineNumber, CTextLine* line)
{
    lineNumber = qBound(0, lineNumber, m_lastLine + 1);
    EnsureSlots(m_lastRow + 1);
    CTextLine* previous = lineNumber > 0 ? GetLine(lineNumber - 1) : nullptr;
    LinkIntoTree(previous, line, GetLine(lineNumber), previous ? line->FoldStep() : 0);
    PlaceLinkedLine(line);
}

void CLineIndex::InsertLinesAt(
    int lineNumber, const std::vector<CTextLine*>& lines, std::optional<int> lastDepth)
{
    if (lines.empty())
        return;
    lineNumber = qBound(0, lineNumber, m_lastLine + 1);
    CTextLine* previous = lineNumber > 0 ? GetLine(lineNumber - 1) : nullptr;
    CTextLine* next = GetLine(lineNumber);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CTextLine* line = lines[i];
        if (lastDepth && i + 1 == lines.size() && previous) {
            line->SetFoldStep(*lastDepth - previous->GetDepth());
            if (line->FoldStep() == 0 && next && previous->FirstChild() == next) {
                // Between a parent and its first child at the parent's own
                // depth: the new line takes the children, so a fold parent
                // split by a line break keeps its fold on the part after it.
                LinkAsNextSibling(previous, line);
                CTextLine* child = previous->FirstChild();
                previous->SetFirstChild(nullptr);
                previous->SetExpanded(true);
                line->SetFirstChild(child);
                for (; child; child = child->NextSibling())
                    child->SetParent(line);
                break;
            }
        }
        // Each new line goes right after the one before it in document order.
        LinkIntoTree(previous, line, next, previous ? line->FoldStep() : 0);
        previous = line;
        next = line->NextInDocument();
    }
    m_lastLine += int(lines.size());
    // A new line in a large document (an Enter, a short paste) costs the
    // lines after it, not the whole document.
    if (!PlaceLinkedRun(lines))
        RebuildRows();
}

bool CLineIndex::PlaceLinkedRun(const std::vector<CTextLine*>& lines)
{
    for (const CTextLine* line : lines) {
        if (line->HasChildren() || !ShowsUnderItsParent(line))
            return false;
    }
    const int count = int(lines.size());
    CTextLine* previous = lines.front()->PrevInDocument();
    const int row = previous ? VisibleRowOf(previous) + 1 : 0;
    NumberInsertedRun(previous, lines);
    OpenRowsFor(row, count);
    for (int i = 0; i < count; ++i) {
        lines[std::size_t(i)]->SetRow(row + i);
        m_rows.Set(row + i, lines[std::size_t(i)]->Ref());
    }
    return true;
}

void CLineIndex::InsertLineAtRow(CTextLine* line, int row)
{
    row = qBound(0, row, m_lastRow + 1);
    EnsureSlots(m_lastRow + 1);
    CTextLine* previous = row > 0 ? LineAtRow(row - 1) : nullptr;
    LinkIntoTree(previous, line, LineAtRow(row), previous ? line->FoldStep() : 0);
    PlaceLinkedLine(line);
}

CTextLine* CLineIndex::FirstLineFrom(CTextLine* anyLine) const noexcept
{
    if (!anyLine)
        return nullptr;
    CTextLine* line = anyLine;
    while (line->Parent())
        line = line->Parent();
    while (line->PrevSibling())
        line = line->PrevSibling();
    return line;
}

void CLineIndex::RebuildRows()
{
    RebuildRowsFrom(FirstLineFrom(LineAtRow(0)));
}

void CLineIndex::RebuildRowsFrom(CTextLine* first)
{
    int number = 0;
    ReleaseBlocks();
    m_rows.Clear();
    m_lastRow = -1;
    for (CTextLine* line = first; line; line = line->NextInDocument()) {
        NumberAtEnd(line);
        ++number;
        if (ShowsUnderItsParent(line)) {
            EnsureSlots(m_lastRow + 1);
            line->SetRow(++m_lastRow);
            m_rows.Append(line->Ref());
        } else {
            line->SetRow(-1);
        }
    }
    m_lastLine = number - 1;
}

void CLineIndex::CollectLines(CTextLine* line, CTextLine* last)
{
    if (!line || !last)
        return;
    const int lastNumber = last->LineNumber();
    CTextLine* lastChild = nullptr;
    CTextLine* item = line->NextInDocument();
    while (item && item->LineNumber() <= lastNumber) {
        CTextLine* following = item->NextAfterSubtree();
        if (item->Parent() != line && !item->IsDescendantOf(line)) {
            item->Unlink(CTextLine::Promote::No);
            item->SetParent(line);
            item->SetPrevSibling(lastChild);
            if (lastChild)
                lastChild->SetNextSibling(item);
            else
                line->SetFirstChild(item);
        }
        if (item->Parent() == line)
            lastChild = item;
        item = following;
    }
    // Collected lines below a folded or hidden line lose their rows.
    if (line->Row() == -1 || !line->IsExpanded())
        RebuildRows();
}

void CLineIndex::ApplyFoldStream(CTextLine* first, CTextLine* last, CLineFoldStream& stream)
{
    if (!first || !last)
        return;
    CTextLine* previous = first->PrevInDocument();
    const int lastNumber = last->LineNumber();
    for (CTextLine* line = first; line && line->LineNumber() <= lastNumber;) {
        CTextLine* next = line->NextInDocument();
        stream.ReadNext(*line);
        const bool promote = next && line->FirstChild() == next;
        line->Unlink(promote ? CTextLine::Promote::Yes : CTextLine::Promote::No);
        LinkIntoTree(previous, line, next, previous ? line->FoldStep() : 0);
        previous = line;
        line = next;
    }
}
