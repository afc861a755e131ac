#include "text/FoldTreeWalker.h"
#include "text/LineEditSite.h"
#include "text/LineIndex.h"
#include "text/TextLinePool.h"

#include <algorithm>
#include <unordered_set>

// Folding and unfolding rows, and deleting lines.

int CLineIndex::CollapseRow(int row)
{
    CTextLine* line = LineAtRow(row);
    if (!line || !line->HasChildren() || !line->IsExpanded())
        return row;
    // Descendants are exactly the lines numbered up to the last descendant's number.
    const int lastNumber = line->LastDescendant()->LineNumber();
    int end = row + 1;
    for (; end <= m_lastRow; ++end) {
        CTextLine* hidden = CTextLine::FromRef(m_rows[end]);
        if (hidden->LineNumber() > lastNumber)
            break;
        hidden->SetRow(-1);
    }
    RemoveRows(row + 1, end - row - 1);
    line->SetExpanded(false);
    return end;
}

int CLineIndex::ExpandRow(int row)
{
    CTextLine* line = LineAtRow(row);
    if (!line || line->IsExpanded())
        return row;
    const int count = CountShownDescendants(line);
    InsertRows(row + 1, count);
    CFoldTreeWalker walker(line, WalkInto::ExpandedOnly);
    int next = row + 1;
    while (CTextLine* shown = walker.Next())
        SetSlot(next++, shown);
    line->SetExpanded(true);
    return row + count;
}

void CLineIndex::ExpandAll()
{
    for (int row = 0; row <= m_lastRow; ++row) {
        CTextLine* line = LineAtRow(row);
        if (line->HasChildren() && !line->IsExpanded())
            ExpandRow(row);
    }
}

bool CLineIndex::RemoveFolding()
{
    ExpandAll();
    bool hadChildren = false;
    for (int row = m_lastRow; row >= 0; --row) {
        CTextLine* line = LineAtRow(row);
        if (line->HasChildren()) {
            line->FlattenChildren();
            hadChildren = true;
        }
    }
    return hadChildren;
}

std::unique_ptr<CLinesPromotedList> CLineIndex::PromoteRange(int first, int last, CLineEditSite* site)
{
    CTextLine* firstLine = GetLine(first);
    if (!firstLine || !GetLine(last) || last < first)
        return nullptr;
    CTextLine* before = firstLine->PrevInDocument();
    std::vector<CTextLine*> doomed;
    doomed.reserve(std::size_t(last - first + 1));
    for (CTextLine* line = firstLine; line && int(doomed.size()) < last - first + 1;
         line = line->NextInDocument())
        doomed.push_back(line);
    const std::unordered_set<CTextLine*> doomedSet(doomed.begin(), doomed.end());

    // Lines below a removed line that were hidden may show once it is gone.
    std::vector<CTextLine*> wereHidden;
    std::unique_ptr<CLinesPromotedList> promoted;
    for (CTextLine* line : doomed) {
        if (!line->HasChildren())
            continue;
        if (!promoted)
            promoted = std::make_unique<CLinesPromotedList>();
        promoted->Append(
            { qint16(line->IsExpanded() ? 1 : 0), line->LineNumber(), line->LastChild()->LineNumber() });
        CFoldTreeWalker walker(line);
        while (CTextLine* descendant = walker.Next()) {
            if (descendant->Row() == -1 && !doomedSet.count(descendant))
                wereHidden.push_back(descendant);
        }
        line->FlattenChildren();
    }
    CTextLine* after = doomed.back()->NextInDocument();
    // Shown lines without folds (an Enter undone, a few lines deleted) leave
    // the rows of the other lines as they were, the lines after them moved up:
    // that costs the lines after the range, not the whole document.
    const bool allShownFlat = !promoted
        && std::all_of(doomed.begin(), doomed.end(), [](const CTextLine* line) { return line->Row() != -1; });
    const int firstRow = allShownFlat ? doomed.front()->Row() : -1;
    const quint32 firstPlace = doomed.front()->Place();
    CTextLinePool& pool = CTextLinePool::Instance();
    for (CTextLine* line : doomed)
        pool.Release(line);
    if (allShownFlat) {
        const int count = int(doomed.size());
        NumberAfterRemoval(firstPlace, count, after);
        CloseRowsFor(firstRow, count);
        m_lastLine -= count;
        JoinBlocksAround(first);
    } else {
        // Rows are rebuilt from the tree: cheaper to get right than patching
        // rows for every line a removed fold uncovered.
        RebuildRowsFrom(FirstLineFrom(before ? before : after));
    }
    if (site) {
        for (CTextLine* line : wereHidden) {
            if (line->Row() != -1)
                site->LineNeedsScan(line->LineNumber());
        }
    }
    return promoted;
}
