#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

// Colouring after edits. The document's colouring (CDocumentColoring)
// rescans: pending lines first, then the edited line from where its scanner
// can resume; when the change reaches later lines it marks them pending and
// answers how far. This view then repaints exactly those rows that are on
// the screen (painting colours them as it reaches them) and tells the
// document's other views. Lines beyond the scanned part are not scanned
// for an edit: they are pending anyway and scanned in order when shown.

namespace {

CSourceEdit::RootTagFactory& Factory()
{
    static CSourceEdit::RootTagFactory factory;
    return factory;
}

} // namespace

void CSourceEdit::SetRootTagFactory(RootTagFactory factory)
{
    Factory() = std::move(factory);
}

void CSourceEdit::ConfigureColoring()
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    CDocumentColoring& coloring = document->Coloring();
    coloring.SetTabSettings(TabSettings());
    coloring.SetEscapeChar(m_escapeChar);
    if (coloring.FirstTag() || !Factory())
        return;
    if (std::unique_ptr<CSyntaxTag> root = Factory()(*this)) {
        coloring.SetRootTag(std::move(root));
        viewport()->update();
    }
}

CSyntaxTag* CSourceEdit::GetFirstTag() const
{
    CSourceDoc* document = Document();
    return document ? document->Coloring().FirstTag() : nullptr;
}

void CSourceEdit::RecolorLine(CTextLine& line, int offset)
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    RepaintRecolored(line, document->Coloring().RecolorLineReach(line, offset));
}

void CSourceEdit::LineTextDidChange(CTextLine& line, int offset, Recolor recolor)
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    // The line store already moved the line's tags with its text.
    CDocumentColoring& coloring = document->Coloring();
    if (recolor == Recolor::Later || line.LineNumber() > coloring.ScannedTo() + 1) {
        coloring.WidenScanRange(line.LineNumber());
        return;
    }
    RepaintRecolored(line, coloring.RecolorLineReach(line, offset));
}

void CSourceEdit::RepaintRecolored(const CTextLine& line, int lastAffectedLine)
{
    if (lastAffectedLine <= line.LineNumber())
        return;
    const CLineIndex* index = Index();
    const int row = index->VisibleRowOf(&line);
    const int lastRow = index->LineToNearestRow(std::min(lastAffectedLine, index->LastLine()));
    const int bottomRow = m_firstRow + m_pageRows + 1;
    if (row < 0 || row >= lastRow || row + 1 > bottomRow || lastRow < m_firstRow)
        return;
    const int from = std::max(row + 1, m_firstRow);
    const int to = std::min(lastRow, bottomRow);
    // While painting, rows below the one being drawn are coloured as the
    // paint reaches them; only what lies past the painted region needs more.
    const int bandBottom = m_topMargin + (to - m_firstRow + 1) * m_lineHeight;
    if (!m_painting || bandBottom > m_paintBottom) {
        viewport()->update(QRect(m_textRect.left(), m_topMargin + (from - m_firstRow) * m_lineHeight,
            m_textRect.width(), (to - from + 1) * m_lineHeight));
    }
    SyncOtherViews(from, to);
}

void CSourceEdit::WidenScanRangeAndRepaint(int firstLine, int lastLine)
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    for (int line = firstLine; line <= lastLine && line <= document->ScannedTo(); ++line)
        document->WidenScanRange(line);
    InvalidateRowsOfLines(firstLine, lastLine);
}

void CSourceEdit::InvalidateRowsOfLines(int firstLine, int lastLine)
{
    const CLineIndex* index = Index();
    if (!index || firstLine > index->LastLine())
        return;
    const int first = index->LineToNearestRow(std::max(firstLine, 0));
    const int last = index->LineToNearestRow(std::min(lastLine, index->LastLine()));
    if (first >= 0 && last >= first)
        InvalidateRows(first, last);
}

void CSourceEdit::InvalidateFromPos(CTextPos pos, int lastRow)
{
    const int row = LineToRow(pos.m_line);
    if (row < 0)
        return;
    const int x = std::max(m_textRect.left(), RowCharToPoint(CRowPos(row, pos.m_char)).x());
    const int top = m_topMargin + (row - m_firstRow) * m_lineHeight;
    viewport()->update(QRect(x, top, m_textRect.right() + 1 - x, m_lineHeight));
    if (lastRow > row)
        InvalidateRows(row + 1, lastRow);
}
