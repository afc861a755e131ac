/*
 * Holds the selection in m_sel as an ordered pair of row positions, with endIsMoving telling which
 * end the next extension moves. Requests by document line or column are turned into rows and meet
 * in SetSelectionRows, while stepwise extension runs through MoveSelectionEnd and ExtendSelection.
 * Old bounds have to be invalidated before they are overwritten, or their highlight would stay on
 * screen. ValidateSelection fits the bounds to the text again after it has changed.
 */
#include "documents/SourceDoc.h"
#include "editor/EditScope.h"
#include "editor/EditorKeys.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "editor/ViewUndo.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

// Setting, clamping, extending and clearing the selection. A change repaints
// only the pieces whose look changes: from the old to the new position of the
// end that moved (whole rows, one above and below, while the selection shows
// as an unfocused outline).

namespace {

CRowPos Earlier(CRowPos a, CRowPos b)
{
    return a < b ? a : b;
}

CRowPos Later(CRowPos a, CRowPos b)
{
    return a < b ? b : a;
}

} // namespace

// Takes the two positions in either order; equal ones repaint nothing. With the focus look it
// builds one rectangle per row on screen, cut on the left at the first position and on the right
// just past the second.
void CSourceEdit::InvalidateRange(CRowPos from, CRowPos to)
{
    if (from == to)
        return;
    if (to < from)
        std::swap(from, to);
    if (!HasFocusLook()) {
        InvalidateRows(std::max(0, from.m_row - 1), to.m_row + 1);
        return;
    }
    const int blank = m_metrics->Advance(u' ');
    for (int row = std::max(from.m_row, m_geometry.firstRow);
         row <= to.m_row && row <= m_geometry.firstRow + m_geometry.pageRows + 1; ++row) {
        // With a top margin of 4, firstRow 10 and 16 pixels a line, row 12 starts at 4 + 2 * 16 =
        // 36.
        const int top = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
        int left = m_geometry.textRect.left();
        int right = m_geometry.textRect.right() + 1;
        if (row == from.m_row)
            left = std::max(left, RowCharToPoint(from).x());
        // Goes a blank's width and one pixel past the end position, but not beyond the text area.
        if (row == to.m_row)
            right = std::min(right, RowCharToPoint(to).x() + blank + 1);
        // When scrolled sideways, a row's part can lie wholly outside the text area, which leaves
        // nothing to repaint.
        if (left < right)
            viewport()->update(QRect(left, top, right - left, m_geometry.lineHeight));
    }
}

// Moves the current line highlight to the row of the selection's start, whichever end is moving.
// The old row is repainted before currentLineRow forgets it.
void CSourceEdit::UpdateCurrentLineRow()
{
    if (!EditorSettings().highlightCurrentLine || m_sel.start.m_row == m_sel.currentLineRow)
        return;
    InvalidateRows(m_sel.currentLineRow, m_sel.currentLineRow);
    InvalidateRows(m_sel.start.m_row, m_sel.start.m_row);
    m_sel.currentLineRow = m_sel.start.m_row;
}

// Forces a position into the shown text and returns its line, or null with pos untouched when
// there are no rows. A negative row gives the very start of the text, but a row past the end keeps
// its character: (12, 4) with 9 as the last row becomes (9, 4), or less if that row is shorter.
CTextLine* CSourceEdit::ClampRowPos(CRowPos& pos) const
{
    const int lastRow = LastRow();
    if (lastRow < 0)
        return nullptr;
    if (pos.m_row < 0)
        pos = CRowPos(0, 0);
    if (pos.m_row > lastRow)
        pos.m_row = lastRow;
    CTextLine* line = GetVisibleLine(pos.m_row);
    pos.m_char = std::clamp(pos.m_char, 0, line->Length());
    return line;
}

// Returns true if nothing had to be changed. Characters past the end of a row are trimmed, and a
// missing row is replaced by the last one. With no rows at all the bounds stay as they are.
bool CSourceEdit::ValidateSelection()
{
    const int lastRow = LastRow();
    const CTextLine* startLine = GetVisibleLine(m_sel.start.m_row);
    const CTextLine* endLine = GetVisibleLine(m_sel.end.m_row);
    bool valid = true;
    if (!HasSelection()) {
        if (startLine) {
            if (m_sel.start.m_char > startLine->Length()) {
                m_sel.start.m_char = m_sel.end.m_char = startLine->Length();
                valid = false;
            }
        } else if (lastRow >= 0) {
            const CTextLine* last = GetVisibleLine(lastRow);
            m_sel.start = m_sel.end = CRowPos(lastRow, last->Length());
            valid = false;
        }
        if (!valid)
            UpdateCaretPos();
        return valid;
    }
    if (startLine && m_sel.start.m_char > startLine->Length()) {
        m_sel.start.m_char = startLine->Length();
        InvalidateRows(m_sel.start.m_row, m_sel.start.m_row);
        valid = false;
    }
    if (endLine && m_sel.end.m_char > endLine->Length()) {
        m_sel.end.m_char = endLine->Length();
        InvalidateRows(m_sel.end.m_row, m_sel.end.m_row);
        valid = false;
    }
    if (startLine && !endLine && lastRow >= 0) {
        m_sel.end = CRowPos(lastRow, GetVisibleLine(lastRow)->Length());
        viewport()->update();
        // Once the start row is gone nothing of the old selection can be kept, so the whole last
        // row is selected instead.
        valid = false;
    } else if (!startLine && lastRow >= 0) {
        m_sel.start = CRowPos(lastRow, 0);
        m_sel.end = CRowPos(lastRow, GetVisibleLine(lastRow)->Length());
        viewport()->update();
        valid = false;
    }
    // Trimming can close the selection: (3, 5) to (3, 9) on a row of length 4 becomes (3, 4)
    // twice, and then the caret has to be placed.
    if (!valid && !HasSelection())
        UpdateCaretPos();
    return valid;
}

void CSourceEdit::SetSelectionRows(CRowPos from, CRowPos to)
{
    // A reversed or empty range is not swapped; it drops the selection and puts the caret at from.
    if (!(from < to)) {
        if (HasSelection())
            ClearSelection();
        SetCaret(from.m_row, from.m_char, CaretScroll::IntoView);
        return;
    }
    InvalidateRange(m_sel.start, m_sel.end);
    viewport()->update(m_caret.Rect());
    const CLineText fromText = RowText(from.m_row);
    const CLineText toText = RowText(to.m_row);
    m_sel.start = CRowPos(from.m_row, CTextMetrics::CellStart(fromText, from.m_char));
    m_sel.end = CRowPos(to.m_row, CTextMetrics::CellStart(toText, to.m_char));
    // Runs before the second InvalidateRange, so the repaint uses the bounds that really came to
    // hold.
    ValidateSelection();
    InvalidateRange(m_sel.start, m_sel.end);
    UpdateCurrentLineRow();
    // ValidateSelection may have closed the range, in which case the caret shows again and needs
    // its place.
    if (!HasSelection() && m_caret.Exists()) {
        m_caret.SetPos(RowCharToPoint(m_sel.start));
        viewport()->update(m_caret.Rect());
    }
}

void CSourceEdit::SetSelectionLines(CTextPos from, CTextPos to)
{
    // Both lines are checked before either goes to RevealLineRow, so a request with a bad line
    // leaves the view as it was.
    if (!GetLine(from.m_line) || !GetLine(to.m_line))
        return;
    const int fromRow = RevealLineRow(from.m_line);
    const int toRow = RevealLineRow(to.m_line);
    if (fromRow < 0 || toRow < 0)
        return;
    SetSelectionRows(CRowPos(fromRow, from.m_char), CRowPos(toRow, to.m_char));
}

void CSourceEdit::ScrollLineIntoView(int line)
{
    const int lastLine = LastLine();
    if (lastLine < 0)
        return;
    line = std::clamp(line, 0, lastLine);
    const int row = LineToRow(line);
    // A line without a row of its own is not revealed here; callers that need that call
    // RevealLineRow first.
    if (row < 0)
        return;
    // Near an edge or outside: the row becomes the sixth from the top, column 0 shown.
    if (row < m_geometry.firstRow + 2 || row > m_geometry.firstRow + m_geometry.pageRows - 3)
        ScrollBy(row - m_geometry.firstRow - 5, -m_geometry.firstColumn);
}

// Selects a line together with its line break by ending at the start of the next row. The last row
// has no next one, so there the selection stops at its length.
void CSourceEdit::SelectLine(int oneBasedLine)
{
    const int lastLine = LastLine();
    if (lastLine < 0)
        return;
    const int line = int(std::clamp<qint64>(qint64(oneBasedLine) - 1, 0, lastLine));
    const int row = RevealLineRow(line);
    if (row < 0)
        return;
    const CRowPos from(row, 0);
    const CRowPos to = row < LastRow() ? CRowPos(row + 1, 0) : CRowPos(row, GetVisibleLine(row)->Length());
    // Needs the row RevealLineRow has just provided, as a line without one would not be scrolled
    // to.
    ScrollLineIntoView(line);
    SetSelectionRows(from, to);
    if (!(from < to))
        SetCaret(row, 0, CaretScroll::Keep);
    NotifyCaretMoved(true);
}

// Lines are counted from 1 and clamped into the document, so 0 and 1 both mean the first line.
// Columns are converted with the tab width, because a tab fills several columns but is one
// character.
void CSourceEdit::SelectLineColumns(int line1, int column1, int line2, int column2)
{
    const int lastLine = LastLine();
    if (lastLine < 0)
        return;
    line1 = std::clamp(line1 - 1, 0, lastLine);
    line2 = std::clamp(line2 - 1, 0, lastLine);
    const int from = std::max(0, ColumnToChar(CLineText(GetLine(line1)), column1, m_tabs.tabWidth));
    const int to = std::max(0, ColumnToChar(CLineText(GetLine(line2)), column2, m_tabs.tabWidth));
    ScrollLineIntoView(line1);
    SetSelectionLines(CTextPos(line1, from), CTextPos(line2, to));
    NotifyCaretMoved(true);
}

void CSourceEdit::SelectRange(const CTextPos& from, const CTextPos& to)
{
    SetSelectionLines(from, to);
}

// Collapses onto the start, whichever end was moving. Resetting lineSelectAnchor to -1 also ends
// selecting by whole lines, so the next extension goes by characters.
void CSourceEdit::ClearSelection()
{
    InvalidateRange(m_sel.start, m_sel.end);
    m_sel.end = m_sel.start;
    m_sel.endIsMoving = true;
    m_sel.lineSelectAnchor = -1;
    if (m_caret.Exists()) {
        m_caret.SetPos(RowCharToPoint(m_sel.start));
        viewport()->update(m_caret.Rect());
    }
}

// Moves the active end to pos and keeps start before end. If pos lies beyond the fixed end, the
// selection first shrinks to the anchor, then endIsMoving flips and the other end goes to pos: (2,
// 0) to (5, 3) with its end moving to (1, 4) becomes (1, 4) to (2, 0). In each case only the piece
// that changes is invalidated, before the bound is overwritten.
void CSourceEdit::ExtendSelection(CRowPos pos)
{
    const int lastRow = LastRow();
    // The row after the anchor row, as a position: its start, or the end of
    // the last row.
    auto afterAnchor = [&]() {
        if (m_sel.lineSelectAnchor + 1 <= lastRow)
            return CRowPos(m_sel.lineSelectAnchor + 1, 0);
        const CTextLine* line = GetVisibleLine(m_sel.lineSelectAnchor);
        return CRowPos(m_sel.lineSelectAnchor, line ? line->Length() : 0);
    };
    if (!m_sel.endIsMoving) {
        if (m_sel.start < pos && pos < m_sel.end) {
            InvalidateRange(m_sel.start, pos);
            m_sel.start = pos;
        } else if (!(pos < m_sel.end)) {
            // Turning over the anchor.
            if (m_sel.lineSelectAnchor < 0) {
                InvalidateRange(m_sel.start, m_sel.end);
                m_sel.start = m_sel.end;
            } else if (m_sel.lineSelectAnchor > m_sel.start.m_row) {
                InvalidateRange(m_sel.start, CRowPos(m_sel.lineSelectAnchor, 0));
                m_sel.start = CRowPos(m_sel.lineSelectAnchor, 0);
            }
            m_sel.endIsMoving = true;
            if (m_sel.end < pos) {
                InvalidateRange(m_sel.end, pos);
                m_sel.end = pos;
            }
        } else {
            InvalidateRange(pos, m_sel.start);
            m_sel.start = pos;
        }
    } else {
        if (m_sel.start < pos && pos < m_sel.end) {
            InvalidateRange(pos, m_sel.end);
            m_sel.end = pos;
        } else if (!(m_sel.start < pos)) {
            if (m_sel.lineSelectAnchor < 0) {
                InvalidateRange(m_sel.start, m_sel.end);
                m_sel.end = m_sel.start;
            } else if (m_sel.lineSelectAnchor < m_sel.end.m_row) {
                // The anchor row stays selected.
                const CRowPos kept = Earlier(afterAnchor(), m_sel.end);
                InvalidateRange(kept, m_sel.end);
                m_sel.end = kept;
            }
            m_sel.endIsMoving = false;
            if (pos < m_sel.start) {
                InvalidateRange(pos, m_sel.start);
                m_sel.start = pos;
            }
        } else {
            InvalidateRange(m_sel.end, pos);
            m_sel.end = Later(pos, m_sel.end);
        }
    }
    UpdateCurrentLineRow();
}

void CSourceEdit::MoveSelectionEnd(CRowPos pos)
{
    const bool wasEmpty = !HasSelection();
    ExtendSelection(pos);
    // The caret is placed when the selection has just appeared or vanished, or is still empty;
    // growing an existing one leaves it alone.
    if (wasEmpty != !HasSelection() || !HasSelection()) {
        m_caret.SetPos(RowCharToPoint(m_sel.start));
        viewport()->update(m_caret.Rect());
    }
    // Scrolls to the end that moved, read after ExtendSelection because turning over the anchor
    // changes which one that is.
    EnsurePosVisible(m_sel.endIsMoving ? m_sel.end : m_sel.start);
    if (!HasSelection())
        UpdateCaretPos();
}

// Gives the position by document line, which folding does not renumber as it does rows; the
// character is the same in both.
CTextPos CSourceEdit::GetSelStartLinePos() const
{
    return CTextPos(RowToLine(m_sel.start.m_row), m_sel.start.m_char);
}

CTextPos CSourceEdit::GetSelEndLinePos() const
{
    return CTextPos(RowToLine(m_sel.end.m_row), m_sel.end.m_char);
}

// Calls InvalidateRows itself for the unfocused look, because InvalidateRange returns at once for
// an empty selection and would leave these rows unpainted.
void CSourceEdit::RepaintSelection()
{
    if (HasFocusLook())
        InvalidateRange(m_sel.start, m_sel.end);
    else
        InvalidateRows(std::max(0, m_sel.start.m_row - 1), m_sel.end.m_row + 1);
    UpdateCurrentLineRow();
}

// Returns whether the selection was hidden already, so a caller can tell if the change was its
// own. The bounds are kept and ShowSelection brings them back.
bool CSourceEdit::HideSelection()
{
    const bool wasHidden = m_sel.hidden;
    if (!wasHidden) {
        m_sel.hidden = true;
        RepaintSelection();
    }
    return wasHidden;
}

void CSourceEdit::ShowSelection()
{
    if (m_sel.hidden) {
        m_sel.hidden = false;
        RepaintSelection();
    }
}

QString CSourceEdit::SelectedText() const
{
    const CSourceDoc* document = Document();
    if (!document || !HasSelection())
        return {};
    return document->TextModel().GetTextDirect(
        CTextPos(m_sel.start.m_row, m_sel.start.m_char), CTextPos(m_sel.end.m_row, m_sel.end.m_char));
}

void CSourceEdit::CommitSelectionUndo()
{
    if (!m_keys->pendingSelect)
        return;
    // Taken out before the setting is looked at, so the pending record is gone either way and a
    // second call does nothing.
    std::unique_ptr<CSelectUndo> record = std::move(m_keys->pendingSelect);
    if (!EditorSettings().includeSelectionsInUndo)
        return;
    record->SetFinalSelection(GetSelStartLinePos(), GetSelEndLinePos());
    // A record whose selection ended where it began is dropped, which keeps empty steps out of the
    // undo list.
    if (record->ChangesSelection())
        PushUndo(*this, std::move(record));
}
