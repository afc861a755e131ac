#include "editor/SourceEdit.h"

// The view's side of editing: refusing an edit. The edits themselves are the
// document's (SourceDocEdit.cpp).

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
