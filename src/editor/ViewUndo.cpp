/*
 * Folds or unfolds a line in the text model, and makes such folds and selection moves undoable. A
 * selection record holds the selection before and after and hands one of them to the model as a
 * hint; a fold record holds a line and a direction, which Undo reverses.
 */
#include "editor/ViewUndo.h"

#include "documents/TextModel.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

bool SetLineFolded(CTextModel& model, int line, bool folded)
{
    const CTextLine* text = model.GetLine(line);
    const int row = text ? model.LineIndex().LineToRow(line) : -1;
    // A line must be expanded to be folded and collapsed to be unfolded, so IsExpanded() has to
    // equal folded. A negative row means the line is not shown.
    if (!text || row < 0 || !text->HasChildren() || text->IsExpanded() != folded)
        return false;
    if (folded)
        model.CollapseRow(row);
    else
        model.ExpandRow(row);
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

// Until this is called the new selection equals the old one, and ChangesSelection() is false.
void CSelectUndo::SetFinalSelection(CTextPos start, CTextPos end)
{
    m_newStart = start;
    m_newEnd = end;
}

std::unique_ptr<CUndoRecord> CSelectUndo::CreateRepeat(CTextModel&)
{
    auto copy = std::make_unique<CSelectUndo>(m_oldStart, m_oldEnd);
    copy->SetFinalSelection(m_newStart, m_newEnd);
    return copy;
}

bool CSelectUndo::Do(CTextModel& model)
{
    model.HintSelection(m_newStart, m_newEnd);
    return true;
}

void CSelectUndo::Undo(CTextModel& model)
{
    model.HintSelection(m_oldStart, m_oldEnd);
}

void CSelectUndo::Redo(CTextModel& model)
{
    model.HintSelection(m_newStart, m_newEnd);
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

bool CFoldUndo::Do(CTextModel& model)
{
    // The record keeps a line because row numbers shift as other lines fold.
    SetLineFolded(model, m_line, !m_unfold);
    return true;
}

void CFoldUndo::Undo(CTextModel& model)
{
    SetLineFolded(model, m_line, m_unfold);
}

void CFoldUndo::Redo(CTextModel& model)
{
    SetLineFolded(model, m_line, !m_unfold);
}
