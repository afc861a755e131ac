#include "base/MainFrameRequests.h"
#include "documents/SourceDoc.h"
#include "editor/EditorTyping.h"
#include "editor/SourceEdit.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "text/LineIndex.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QApplication>

using namespace Qt::StringLiterals;

// The view's side of editing: the refusal notice and the caret after an
// edit. The edits themselves are the document's (SourceDocEdit.cpp).

// ---- refusal and notices ----

const QString& CSourceEdit::EditingDisabledText()
{
    static const QString text = u"Cannot modify a file that is not enabled for editing.\n"
                                u"This file may be open in another application, may be\n"
                                u"a read-only file or may be disabled for editing.\n"
                                u"To enable editing choose the 'Edit File' command in the\n"
                                u"context menu."_s;
    return text;
}

bool CSourceEdit::RefuseKey()
{
    if (!IsEditingDisabledForEdit())
        return false;
    if (m_refusalCount == 0) {
        if (!ProcessApplicationNotice(u"ModifyingReadOnlyFile"_s, QString()))
            QApplication::beep();
        ++m_refusalCount;
    }
    platform::DoMessageBox(EditingDisabledText());
    return true;
}

bool CSourceEdit::RefuseEdit()
{
    if (!IsEditingDisabledForEdit())
        return false;
    NoticeRefusal();
    return true;
}

void CSourceEdit::NoticeRefusal()
{
    if (m_refusalCount == 0) {
        if (!ProcessApplicationNotice(u"ModifyingReadOnlyFile"_s, QString()))
            QApplication::beep();
        MainFrameRequests().SetStatusText(EditingDisabledText());
        ++m_refusalCount;
    } else {
        platform::DoMessageBox(EditingDisabledText());
    }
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
