#include "documents/SourceDoc.h"
#include "editor/EditorTyping.h"
#include "editor/SourceEdit.h"
#include "text/LineIndex.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

// The view's side of editing: refusing an edit and the caret after one. The
// edits themselves are the document's (SourceDocEdit.cpp).

bool CSourceEdit::RefuseKey()
{
    if (!IsEditingDisabledForEdit())
        return false;
    m_refusal.NoticeKey();
    return true;
}

bool CSourceEdit::RefuseEdit()
{
    if (!IsEditingDisabledForEdit())
        return false;
    m_refusal.NoticeEdit();
    return true;
}

// ---- the caret and the screen after an edit ----

void CSourceEdit::PlaceCaretAfter(CTextPos end)
{
    const CTextLine* line = GetLine(end.m_line);
    if (!line) {
        ValidateSelection();
        return;
    }
    int row = LineToRow(end.m_line);
    int character = end.m_char;
    if (row < 0) {
        row = Index()->LineToNearestRow(end.m_line);
        const CTextLine* shown = GetVisibleLine(row);
        character = shown ? shown->Length() : 0;
    }
    if (HasSelection())
        ClearSelection();
    SetCaret(row, character, CaretScroll::IntoView);
}
