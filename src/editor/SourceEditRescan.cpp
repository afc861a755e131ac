#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

// Colouring. The document's colouring (CDocumentColoring) rescans: pending
// lines first, then the line from where its scanner can resume; when the
// change reaches later lines it marks them pending and answers how far, and
// the document tells its views, which repaint exactly those rows that are on
// the screen (painting colours them as it reaches them). Lines beyond the
// scanned part are not scanned for an edit: they are pending anyway and
// scanned in order when shown.

void CSourceEdit::RecolorLine(CTextLine& line, int offset)
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    const int reach = document->TextModel().Coloring().RecolorLineReach(line, offset);
    if (reach > line.LineNumber())
        document->TextModel().ReportRecoloredLines(
            line.LineNumber() + 1, std::min(reach, document->TextModel().LineIndex().LastLine()));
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
