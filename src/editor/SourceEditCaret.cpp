/*
 * Converts between row and character positions and view pixels, and keeps the on-screen caret in
 * step with the selection start. Both conversions read m_geometry, so a pixel result holds only
 * until the view scrolls or its metrics change. Gaining the focus creates the caret and losing it
 * destroys it; in between, SetCaret and UpdateCaretPos hide it, move it and show it again.
 * NotifyCaretMoved reports the position to the main frame.
 */
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QFocusEvent>
#include <QTimer>

// Pixels and positions, the caret and the caret notice. The caret stands at
// the selection start and shows only while nothing is selected; it never
// stands inside a surrogate pair or before a combining mark.

QPoint CSourceEdit::RowOrigin(int row) const
{
    return QPoint(m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth,
        m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight);
}

// Corrects pos in place: a row without a line becomes the last row, and a character past the line
// end becomes the line length. Callers that pass m_sel.start thus get the selection start repaired
// as well; the const overload works on a copy. A negative character is measured as 0 but stays in
// pos.
QPoint CSourceEdit::RowCharToPoint(CRowPos& pos) const
{
    const CLineIndex* index = Index();
    CTextLine* line = index ? index->LineAtRow(pos.m_row) : nullptr;
    if (!line && index && index->LastRow() >= 0) {
        pos.m_row = index->LastRow();
        line = index->LineAtRow(pos.m_row);
    }
    if (!line)
        return RowOrigin(pos.m_row);
    if (pos.m_char > line->Length())
        pos.m_char = line->Length();
    const CLineText text(line);
    const int width = m_metrics->XOfOffset(text, std::max(0, pos.m_char), m_geometry.tabPixels);
    return QPoint(m_geometry.marginWidth + width - m_geometry.firstColumn * m_geometry.charWidth,
        m_geometry.topMargin + (pos.m_row - m_geometry.firstRow) * m_geometry.lineHeight);
}

QPoint CSourceEdit::RowCharToPoint(const CRowPos& pos) const
{
    CRowPos copy = pos;
    return RowCharToPoint(copy);
}

CRowPos CSourceEdit::PointToRowChar(QPoint point) const
{
    const int lastRow = LastRow();
    // With a top margin of 2, a line height of 16 and firstRow 10, y = 40 gives 10 + 38 / 16 = row
    // 12. The max keeps a line height of 0 from becoming a division by zero.
    const int row
        = m_geometry.firstRow + (point.y() - m_geometry.topMargin) / std::max(1, m_geometry.lineHeight);
    if (row < 0)
        return CRowPos(0, 0);
    // A point below the text means the end of the last line. Without rows lastRow is negative, and
    // the answer is the origin.
    if (row > lastRow) {
        if (lastRow < 0)
            return CRowPos(0, 0);
        const CTextLine* line = GetVisibleLine(lastRow);
        return CRowPos(lastRow, line ? line->Length() : 0);
    }
    const CLineText text = RowText(row);
    // Undoes the margin and the horizontal scroll that RowCharToPoint applies.
    const int h = point.x() + m_geometry.firstColumn * m_geometry.charWidth - m_geometry.marginWidth;
    return CRowPos(row, m_metrics->OffsetAtX(text, h, m_geometry.tabPixels));
}

// ---- caret ----

void CSourceEdit::CreateCaretAtSelection()
{
    // The caret is shown from the start; painting leaves it out while text is selected.
    m_caret.Create(m_geometry.lineHeight);
    m_caretShown = true;
    m_caret.SetPos(RowCharToPoint(m_sel.start));
    m_caret.Show();
    if (HasSelection())
        InvalidateRows(m_sel.start.m_row, m_sel.end.m_row);
}

void CSourceEdit::UpdateCaretPos()
{
    if (!m_caret.Exists() || !isVisible())
        return;
    m_caret.Hide();
    // Has to run before SetPos, which measures from m_sel.start.
    ValidateSelection();
    m_caret.SetPos(RowCharToPoint(m_sel.start));
    m_caret.Show();
}

bool CSourceEdit::IsCaretDrawn() const noexcept
{
    return m_caret.IsDrawn() && !HasSelection() && !m_mouse.autoScrolling;
}

void CSourceEdit::SetCaret(int row, int character, CaretScroll scroll)
{
    const int lastRow = LastRow();
    // The max matters when there are no rows: std::clamp must not get an upper bound below the
    // lower one.
    row = std::clamp(row, 0, std::max(0, lastRow));
    const CTextLine* line = GetVisibleLine(row);
    const CLineText text(line);
    character = CTextMetrics::CellStart(text, std::clamp(character, 0, line ? line->Length() : 0));
    // The old range must be invalidated before m_sel is overwritten below, when its extent is
    // lost.
    if (HasSelection())
        InvalidateRange(m_sel.start, m_sel.end);
    if (EditorSettings().highlightCurrentLine && row != m_sel.currentLineRow) {
        InvalidateRows(m_sel.currentLineRow, m_sel.currentLineRow);
        InvalidateRows(row, row);
        m_sel.currentLineRow = row;
    }
    m_sel.start = m_sel.end = CRowPos(row, character);
    if (m_caret.Exists() && isVisible()) {
        m_caret.Hide();
        // Scrolling comes before SetPos because RowCharToPoint depends on the first visible row
        // and column.
        if (scroll == CaretScroll::IntoView)
            EnsurePosVisible(m_sel.start);
        m_caret.SetPos(RowCharToPoint(m_sel.start));
        NotifyCaretMoved(true);
        m_caret.Show();
    }
}

void CSourceEdit::SetCaretLine(int line, int character, CaretScroll scroll)
{
    // For a line number that does not exist only the selection is dropped; SetCaret is not
    // reached.
    if (!GetLine(line)) {
        ClearSelection();
        return;
    }
    const int row = RevealLineRow(line);
    if (HasSelection())
        ClearSelection();
    SetCaret(row, character, scroll);
}

void CSourceEdit::NotifyCaretMoved(bool force)
{
    // force makes up for a missing caret, but not for a hidden view.
    if (!isVisible() || !(m_caret.Exists() || force))
        return;
    const CTextLine* line = GetVisibleLine(m_sel.start.m_row);
    const int column = CharToColumn(CLineText(line), m_sel.start.m_char, m_tabs.tabWidth);
    const int lineNumber = RowToLine(m_sel.start.m_row);
    // Both values are counted from 0 here and sent counted from 1, so the start of the document is
    // reported as 1, 1.
    PostMainFrameMessage(
        WM_IDE_SHOW_CARET_POSITION, platform::WParam(column + 1), platform::LParam(lineNumber + 1));
}

void CSourceEdit::focusInEvent(QFocusEvent* event)
{
    CEditorsView::focusInEvent(event);
    // A click into a view that did not have the focus gives it first: the
    // press handler can still tell, until the events queued now have run.
    m_mouse.focusCameWithPress = true;
    // With this as the context object, Qt drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] { m_mouse.focusCameWithPress = false; });
    if (CSourceDoc* document = Document())
        ShowLineEndMode(*document, true);
    m_mouse.selecting = false;
    CreateCaretAtSelection();
    NotifyCaretMoved(true);
}

void CSourceEdit::focusOutEvent(QFocusEvent* event)
{
    CEditorsView::focusOutEvent(event);
    if (!m_caret.Exists())
        return;
    // One more row is repainted on each side: a selection in rows 3 to 5 invalidates 2 to 6, while
    // a start in row 0 stays at 0.
    if (HasSelection()) {
        // The selection turns into its unfocused outline.
        InvalidateRows(m_sel.start.m_row > 0 ? m_sel.start.m_row - 1 : 0, m_sel.end.m_row + 1);
    }
    m_caret.Destroy();
    m_caretShown = false;
}
