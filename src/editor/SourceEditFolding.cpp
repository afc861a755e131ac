#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

// Folding and unfolding rows of the document's fold index from this view.
// The selection stays on the same lines: its ends are noted as lines before
// the index changes and turned back into rows after. The index is the
// document's, so the other views of the document are told to redraw.

void CSourceEdit::FoldDidChange(int row, bool repaint)
{
    if (repaint && isVisible()) {
        RecalcLayout();
        viewport()->update(QRect(2, RowOrigin(row).y(), m_textRect.right(), viewport()->height()));
        UpdateCaretPos();
    }
    if (CSourceDoc* document = Document())
        document->NotifyOtherViews(this, 0);
}

int CSourceEdit::CollapseRow(int row, bool repaint)
{
    CLineIndex* index = Index();
    CTextLine* line = index ? index->LineAtRow(row) : nullptr;
    if (!line || !line->HasChildren() || !line->IsExpanded())
        return row;
    const int startLine = RowToLine(m_selStart.m_row);
    const int endLine = RowToLine(m_selEnd.m_row);
    const int result = index->CollapseRow(row);
    auto remap = [&](int lineNumber, int character) {
        const int shown = index->LineToRow(lineNumber);
        if (shown >= 0)
            return CRowPos(shown, character);
        return CRowPos(std::max(0, index->LineToNearestRow(lineNumber)), 0);
    };
    const CRowPos oldStart = m_selStart;
    const CRowPos oldEnd = m_selEnd;
    const CRowPos newStart = remap(startLine, m_selStart.m_char);
    const CRowPos newEnd = remap(endLine, m_selEnd.m_char);
    if (newStart < newEnd) {
        if (newStart != oldStart || newEnd != oldEnd) {
            m_selStart = newStart;
            m_selEnd = newEnd;
        }
    } else {
        m_selStart = m_selEnd = newStart;
    }
    if (m_firstRow > index->LastRow())
        m_firstRow = std::max(0, index->LastRow());
    FoldDidChange(row, repaint);
    return result;
}

int CSourceEdit::ExpandFoldRow(int row, bool repaint)
{
    CLineIndex* index = Index();
    CTextLine* line = index ? index->LineAtRow(row) : nullptr;
    if (!line || line->IsExpanded())
        return row;
    const int result = index->ExpandRow(row);
    const int added = result - row;
    if (m_selStart.m_row > row) {
        m_selStart.m_row += added;
        m_selEnd.m_row += added;
    } else if (m_selEnd.m_row > row) {
        m_selEnd.m_row += added;
    }
    FoldDidChange(row, repaint);
    return result;
}

void CSourceEdit::ExpandFold(int line)
{
    const int row = LineToRow(line);
    if (row >= 0)
        ExpandFoldRow(row, true);
}

bool CSourceEdit::MarginClick(int row, int x)
{
    CTextLine* line = GetVisibleLine(row);
    if (!line)
        return false;
    if (x <= FoldColumnRight) {
        if (!line->HasChildren() || !DocumentSettings().codeFolding)
            return false;
        // Folding from the margin is an undo step (it leaves the text as it is).
        FoldRowUndoable(row);
        return true;
    }
    // A breakpoint marker opens its dialog once the debuggers exist.
    return false;
}
