#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "editor/ViewPixels.h"
#include "text/LineIndex.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

namespace {

// The marker that pins a split view's first line: a kind that the side files
// do not keep and the margin does not draw.
constexpr int PinMarkerKind = 10;

// The document edits for this view now.
bool IsEditedFor(const CSourceEdit& view)
{
    const CSourceDoc* document = view.Document();
    return document && document->TextModel().EditingFor() == &view;
}

void InvalidateFromRowDown(CSourceEdit& view, int row)
{
    if (row < 0 || !view.isVisible())
        return;
    const CViewGeometry& geometry = view.Geometry();
    view.InvalidateRows(row, geometry.firstRow + geometry.pageRows + 1);
    view.InvalidateRowMargin(row);
    view.viewport()->update(
        QRect(0, view.RowOrigin(row).y(), geometry.marginWidth, view.viewport()->height()));
}

// Rows opened in the middle of the view (an Enter, a short paste): the rows
// below them keep what they show, so their pixels move down and only the row
// the edit split, the new rows and the margin below them (whose line numbers
// moved on) are painted, which makes an Enter cost about what a typed
// character does. A change that moved the layout, or is not plainly a run of
// shown rows inside the page, repaints from the split row down.
void ShowOpenedRows(CSourceEdit& view, const CViewGeometry& before, const CLinesChange& change)
{
    const CViewGeometry& geometry = view.Geometry();
    const int first = change.firstRow;
    const bool layoutKept = before.firstRow == geometry.firstRow && before.marginWidth == geometry.marginWidth
        && before.textOriginX == geometry.textOriginX && before.textRect == geometry.textRect;
    const bool insidePage = first > geometry.firstRow && first <= geometry.firstRow + geometry.pageRows
        && change.rowCount < geometry.pageRows;
    if (!view.isVisible() || !layoutKept || !insidePage || change.rowCount != change.lineCount) {
        InvalidateFromRowDown(view, std::max(0, first - 1));
        return;
    }
    const int top = view.RowOrigin(first).y();
    MoveViewPixels(view, 0, change.rowCount * geometry.lineHeight,
        QRect(QPoint(0, top), QPoint(geometry.textRect.right(), geometry.textRect.bottom())));
    view.InvalidateRows(first - 1, first + change.rowCount - 1);
    view.viewport()->update(
        QRect(0, view.RowOrigin(first - 1).y(), geometry.marginWidth, view.viewport()->height()));
}

// A fold changed the rows from `row` down: lay out and repaint.
void FoldDidChange(CSourceEdit& view, int row)
{
    if (!view.isVisible())
        return;
    view.RecalcLayout();
    view.viewport()->update(
        QRect(2, view.RowOrigin(row).y(), view.Geometry().textRect.right(), view.viewport()->height()));
    view.UpdateCaretPos();
}

// The caret at the position, on the nearest shown row when its line is hidden.
void PlaceCaretAfter(CSourceEdit& view, CTextPos end)
{
    if (!view.GetLine(end.m_line)) {
        view.ValidateSelection();
        return;
    }
    int row = view.LineToRow(end.m_line);
    int character = end.m_char;
    if (row < 0) {
        row = view.Index()->LineToNearestRow(end.m_line);
        const CTextLine* shown = view.GetVisibleLine(row);
        character = shown ? shown->Length() : 0;
    }
    if (view.HasSelection())
        view.ClearSelection();
    view.SetCaret(row, character, CaretScroll::IntoView);
}

} // namespace

// What the document tells the view (CSourceDocClient). When the document
// edits for this view, the view repaints exactly the rows that changed and
// the caret follows the edit's hints; a change made elsewhere (another view,
// a script, a search over files) redraws the view and keeps its first line
// in place when lines come or go above it. Fold changes move the selection
// with its lines in every view.

void CSourceEdit::DocumentDidChangeLines(int firstLine, int lastLine)
{
    if (IsEditedFor(*this))
        InvalidateRowsOfLines(firstLine, lastLine);
    else
        FollowOtherEdit();
}

void CSourceEdit::DocumentDidRecolorLines(int firstLine, int lastLine)
{
    const CLineIndex* index = Index();
    if (!index || firstLine > index->LastLine() || lastLine < firstLine)
        return;
    const int first = std::max(index->LineToNearestRow(std::max(firstLine, 0)), m_geometry.firstRow);
    const int last = std::min(index->LineToNearestRow(std::min(lastLine, index->LastLine())),
        m_geometry.firstRow + m_geometry.pageRows + 1);
    if (first > last)
        return;
    // While painting, rows below the one being drawn are coloured as the
    // paint reaches them; only what lies past the painted region needs more.
    const int bandBottom = m_geometry.topMargin + (last - m_geometry.firstRow + 1) * m_geometry.lineHeight;
    if (!m_paint.active || bandBottom > m_paint.bottom)
        InvalidateRows(first, last);
}

void CSourceEdit::DocumentDidInsertLines(const CLinesChange& change)
{
    if (!IsEditedFor(*this)) {
        FollowOtherEdit();
        return;
    }
    const CViewGeometry before = m_geometry;
    RecalcLayout();
    if (change.rowCount > 0)
        ShowOpenedRows(*this, before, change);
}

void CSourceEdit::DocumentDidRemoveLines(const CLinesChange& change)
{
    if (!IsEditedFor(*this)) {
        FollowOtherEdit();
        return;
    }
    if (m_geometry.firstRow > LastRow())
        m_geometry.firstRow = std::max(0, LastRow());
    RecalcLayout();
    InvalidateFromRowDown(*this, change.firstRow);
}

void CSourceEdit::DocumentDidCollapseRow(int row, int hiddenRows)
{
    // Positions on the hidden rows go to the start of the fold; those below move up.
    auto moved = [&](CRowPos pos) {
        if (pos.m_row > row + hiddenRows)
            return CRowPos(pos.m_row - hiddenRows, pos.m_char);
        if (pos.m_row > row)
            return CRowPos(row, 0);
        return pos;
    };
    const CRowPos start = moved(m_sel.start);
    const CRowPos end = moved(m_sel.end);
    if (start < end) {
        m_sel.start = start;
        m_sel.end = end;
    } else {
        m_sel.start = m_sel.end = start;
    }
    if (m_geometry.firstRow > LastRow())
        m_geometry.firstRow = std::max(0, LastRow());
    if (IsEditedFor(*this))
        FoldDidChange(*this, row);
    else
        FollowOtherEdit();
}

void CSourceEdit::DocumentDidExpandRow(int row, int shownRows)
{
    if (m_sel.start.m_row > row) {
        m_sel.start.m_row += shownRows;
        m_sel.end.m_row += shownRows;
    } else if (m_sel.end.m_row > row) {
        m_sel.end.m_row += shownRows;
    }
    if (IsEditedFor(*this))
        FoldDidChange(*this, row);
    else
        FollowOtherEdit();
}

void CSourceEdit::DocumentWillReshapeFolds()
{
    m_selectionAcrossReshape = EditSelection();
}

void CSourceEdit::DocumentDidReshapeFolds(int row)
{
    RestoreSelectionLines(
        m_selectionAcrossReshape.start, m_selectionAcrossReshape.end, !m_selectionAcrossReshape.IsEmpty());
    if (IsEditedFor(*this))
        FoldDidChange(*this, row);
    else
        FollowOtherEdit();
}

void CSourceEdit::FollowOtherEdit()
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    const CLineIndex& index = document->TextModel().LineIndex();
    // The pinned line moves with the text that others insert or delete above it.
    if (!m_splitMarkerName.isEmpty()) {
        const int line = document->TextModel().GetMarkerLine(m_splitMarkerName);
        if (line >= 0) {
            const int row = index.LineToNearestRow(line);
            m_geometry.firstRow = std::max(0, row);
        }
    }
    if (m_geometry.firstRow > index.LastRow()) {
        if (!m_splitMarkerName.isEmpty())
            document->TextModel().RemoveLineMarker(m_splitMarkerName, false);
        m_splitMarkerName.clear();
        m_geometry.firstRow = std::max(0, index.LastRow());
    }
    if (m_splitMarkerName.isEmpty() && index.LastRow() >= 0) {
        m_splitMarkerName = u"splitview%1"_s.arg(quintptr(this), 0, 16);
        document->TextModel().AddLineMarkerRef(
            m_splitMarkerName, index.RowToLine(m_geometry.firstRow), PinMarkerKind);
    }
    ValidateSelection();
    viewport()->update();
    RecalcLayout();
    UpdateCaretPos();
}

CTabSettings CSourceEdit::EditTabSettings() const
{
    return TabSettings();
}

void CSourceEdit::DocumentDidRefuseEdit()
{
    m_refusal.NoticeEdit();
}

CTextRange CSourceEdit::EditSelection() const
{
    return CTextRange { GetSelStartLinePos(), GetSelEndLinePos() };
}

void CSourceEdit::DocumentDidHintSelection(CTextRange selection, CaretHint hint)
{
    switch (hint) {
    case CaretHint::Reveal:
        if (selection.IsEmpty())
            SetCaretLine(selection.start.m_line, selection.start.m_char, CaretScroll::IntoView);
        else
            SetSelectionLines(selection.start, selection.end);
        return;
    case CaretHint::InPlace: {
        const int startRow = LineToRow(selection.start.m_line);
        const int endRow = LineToRow(selection.end.m_line);
        if (startRow < 0 || endRow < 0)
            return;
        if (selection.IsEmpty())
            SetCaret(startRow, selection.start.m_char, CaretScroll::Keep);
        else
            SetSelectionRows(
                CRowPos(startRow, selection.start.m_char), CRowPos(endRow, selection.end.m_char));
        return;
    }
    case CaretHint::NearestShown:
        PlaceCaretAfter(*this, selection.start);
        return;
    }
}

void CSourceEdit::RestoreSelectionLines(CTextPos start, CTextPos end, bool selected)
{
    const CLineIndex* index = Index();
    auto row = [index](CTextPos pos) {
        const int shown = index->LineToRow(pos.m_line);
        return shown >= 0 ? CRowPos(shown, pos.m_char)
                          : CRowPos(std::max(0, index->LineToNearestRow(pos.m_line)), 0);
    };
    m_sel.start = row(start);
    m_sel.end = selected ? row(end) : m_sel.start;
    if (m_sel.end < m_sel.start)
        m_sel.end = m_sel.start;
    if (m_geometry.firstRow > LastRow())
        m_geometry.firstRow = std::max(0, LastRow());
    ValidateSelection();
    UpdateCaretPos();
}
