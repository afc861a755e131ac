#include "base/MainFrameRequests.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "editor/EditorUndoCommands.h"
#include "editor/RowFolding.h"
#include "editor/SourceEdit.h"
#include "scripthost/BreakpointTable.h"
#include "text/LineIndex.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <algorithm>

// Unfolding for the view (RowFolding.h), and the margin's clicks, on a fold
// box or a breakpoint.

namespace {

// A breakpoint marker on the line stands for the breakpoint of the
// program's table whose marker (found by its name) is on that line: its
// dialog runs.
bool ShowBreakpointDialog(const CSourceDoc& document, const CTextLine& line)
{
    const auto& markers = line.Markers();
    if (std::none_of(markers.begin(), markers.end(),
            [](const CLineMarker* marker) { return marker->IsBreakpointMarker(); }))
        return false;
    const std::optional<BreakpointMap> breakpoints = GetBreakpointMap(document.GetPathName());
    if (!breakpoints)
        return false;
    for (auto entry = breakpoints->cbegin(); entry != breakpoints->cend(); ++entry) {
        if (document.TextModel().GetMarkerLine(entry.key()) != line.LineNumber())
            continue;
        const platform::DispatchPtr breakpoint = entry.value()->BreakpointObject();
        if (breakpoint && MainFrameRequests().ShowBreakpointDialog(breakpoint.get()))
            return true;
    }
    return false;
}

} // namespace

void CSourceEdit::ExpandFold(int line)
{
    const int row = LineToRow(line);
    if (row >= 0)
        ExpandFoldRow(*this, row);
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
    CSourceDoc* document = Document();
    return document && ShowBreakpointDialog(*document, *line);
}
