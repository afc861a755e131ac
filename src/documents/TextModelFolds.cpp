#include "documents/TextModel.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

// Changes of the fold shape that no count of rows describes: a fold made
// over a range of lines, a fold taken away, every fold gone, a kept shape
// set again. The clients hear before and after, so that each keeps its
// selection on its lines.

void CTextModel::ReportReshapedFolds(int row)
{
    for (CSourceDocClient* client : Clients())
        client->DocumentDidReshapeFolds(row);
}

void CTextModel::ReshapeFolds(const std::function<int()>& change)
{
    for (CSourceDocClient* client : Clients())
        client->DocumentWillReshapeFolds();
    ReportReshapedFolds(std::max(0, change()));
}

std::unique_ptr<CLineFoldStream> CTextModel::CreateFold(int firstLine, int lastLine, bool collapse)
{
    CTextLine* first = GetLine(firstLine);
    CTextLine* last = GetLine(lastLine);
    if (!first || !last || lastLine - firstLine < 2)
        return nullptr;
    // The line after the first must be its first child or its next sibling.
    CTextLine* next = first->NextInDocument();
    if (!next || (next != first->FirstChild() && next != first->NextSibling()))
        return nullptr;
    // The lines in between lie under the same parent and show as it does.
    const CTextLine* parent = next->Parent();
    const bool parentShown = !parent || parent->AllAncestorsExpanded();
    for (const CTextLine* line = next; line && line->LineNumber() < lastLine; line = line->NextInDocument()) {
        if (parent && line != parent && !line->IsDescendantOf(parent))
            return nullptr;
        if (line->AllAncestorsExpanded() != parentShown)
            return nullptr;
    }
    auto stream = std::make_unique<CLineFoldStream>();
    GetFoldShape(firstLine, lastLine, *stream);
    const bool hadChildren = first->HasChildren();
    ReshapeFolds([&] {
        m_lineIndex.CollectLines(first, last);
        return m_lineIndex.LineToNearestRow(firstLine);
    });
    const int row = m_lineIndex.LineToRow(firstLine);
    if (row >= 0 && !hadChildren && collapse)
        CollapseRow(row);
    return stream;
}

int CTextModel::RemoveFold(int lineNumber)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line || !line->HasChildren())
        return lineNumber;
    const int row = m_lineIndex.LineToRow(lineNumber);
    if (row >= 0 && !line->IsExpanded())
        ExpandRow(row);
    const int lastChild = line->LastChild()->LineNumber();
    ReshapeFolds([&] {
        line->FlattenChildren();
        m_lineIndex.RebuildRows();
        return m_lineIndex.LineToNearestRow(lineNumber);
    });
    return lastChild;
}

std::unique_ptr<CLineFoldStream> CTextModel::RemoveAllFolds()
{
    auto stream = std::make_unique<CLineFoldStream>();
    GetFoldShape(0, m_lineIndex.LastLine(), *stream);
    ReshapeFolds([&] {
        m_lineIndex.RemoveFolding();
        return 0;
    });
    return stream;
}

void CTextModel::SetFoldShape(int firstLine, int lastLine, const CLineFoldStream& shape)
{
    CTextLine* first = GetLine(firstLine);
    CTextLine* last = GetLine(lastLine);
    if (!first || !last)
        return;
    CLineFoldStream copy;
    copy.CopyFrom(shape);
    ReshapeFolds([&] {
        m_lineIndex.ApplyFoldStream(first, last, copy);
        return 0;
    });
}
