#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "editor/EditorUndoCommands.h"
#include "editor/SourceEdit.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

// Folding and unfolding rows of the document's fold index from this view:
// the document folds and tells every view, which moves its selection with
// its lines (SourceEditDocument.cpp).

int CSourceEdit::CollapseRow(int row)
{
    CSourceDoc* document = Document();
    const CTextLine* line = document ? document->TextModel().LineIndex().LineAtRow(row) : nullptr;
    if (!line || !line->HasChildren() || !line->IsExpanded())
        return row;
    const CTextModel::CEditingFor editing(document->TextModel(), this);
    return document->TextModel().CollapseRow(row);
}

int CSourceEdit::ExpandFoldRow(int row)
{
    CSourceDoc* document = Document();
    const CTextLine* line = document ? document->TextModel().LineIndex().LineAtRow(row) : nullptr;
    if (!line || line->IsExpanded())
        return row;
    const CTextModel::CEditingFor editing(document->TextModel(), this);
    return document->TextModel().ExpandRow(row);
}

void CSourceEdit::ExpandFold(int line)
{
    const int row = LineToRow(line);
    if (row >= 0)
        ExpandFoldRow(row);
}

bool CSourceEdit::MarginClick(int row, int x)
{
    CTextLine* line = GetVisibleLine(row);
    if (!line)
        return false;
    if (x <= CViewGeometry::FoldColumnRight) {
        if (!line->HasChildren() || !DocumentSettings().codeFolding)
            return false;
        // Folding from the margin is an undo step (it leaves the text as it is).
        CEditorUndoCommands(*this).FoldRow(row);
        return true;
    }
    // A breakpoint marker opens its dialog once the debuggers exist.
    return false;
}
