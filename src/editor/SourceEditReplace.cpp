#include "editor/SourceEdit.h"

// Replace Next and Replace All change the text through the editor's undo
// records, each replacement one record and a Replace All one group.

void CSourceEdit::OnReplaceNext()
{
    // FIXME: replacing waits for the text primitives and their undo records.
}

void CSourceEdit::ReplaceAllFromDialog(CEditorsFindReplaceDialog& dialog)
{
    Q_UNUSED(dialog);
    // FIXME: replacing waits for the text primitives and their undo records.
}
