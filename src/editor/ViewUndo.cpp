#include "editor/ViewUndo.h"

#include "editor/SourceEdit.h"
#include "text/TextLine.h"

namespace {

void Select(CSourceEdit& editor, CTextPos start, CTextPos end)
{
    if (editor.HasSelection())
        editor.ClearSelection();
    if (start == end)
        editor.SetCaretLine(start.m_line, start.m_char, true);
    else
        editor.SetSelectionLines(start, end);
}

} // namespace

bool SetLineFolded(CSourceEdit& editor, int line, bool folded)
{
    const CTextLine* text = editor.GetLine(line);
    const int row = editor.LineToRow(line);
    if (!text || row < 0 || !text->HasChildren() || text->IsExpanded() != folded)
        return false;
    if (folded)
        editor.CollapseRow(row);
    else
        editor.ExpandFoldRow(row);
    return true;
}

// ---- CSelectUndo ----

CSelectUndo::CSelectUndo(CTextPos oldStart, CTextPos oldEnd)
    : m_oldStart(oldStart)
    , m_oldEnd(oldEnd)
    , m_newStart(oldStart)
    , m_newEnd(oldEnd)
{
}

void CSelectUndo::SetFinalSelection(CTextPos start, CTextPos end)
{
    m_newStart = start;
    m_newEnd = end;
}

std::unique_ptr<CUndoRecord> CSelectUndo::CreateRepeat(CSourceEdit&)
{
    auto copy = std::make_unique<CSelectUndo>(m_oldStart, m_oldEnd);
    copy->SetFinalSelection(m_newStart, m_newEnd);
    return copy;
}

bool CSelectUndo::Do(CSourceEdit& editor)
{
    Select(editor, m_newStart, m_newEnd);
    return true;
}

void CSelectUndo::Undo(CSourceEdit& editor)
{
    Select(editor, m_oldStart, m_oldEnd);
}

void CSelectUndo::Redo(CSourceEdit& editor)
{
    Select(editor, m_newStart, m_newEnd);
}

// ---- CFoldUndo ----

CFoldUndo::CFoldUndo(int line)
    : CFoldUndo(line, false)
{
}

CFoldUndo::CFoldUndo(int line, bool unfold)
    : m_line(line)
    , m_unfold(unfold)
{
}

bool CFoldUndo::Do(CSourceEdit& editor)
{
    SetLineFolded(editor, m_line, !m_unfold);
    return true;
}

void CFoldUndo::Undo(CSourceEdit& editor)
{
    SetLineFolded(editor, m_line, m_unfold);
}

void CFoldUndo::Redo(CSourceEdit& editor)
{
    SetLineFolded(editor, m_line, !m_unfold);
}
