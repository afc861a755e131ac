#include "languages/ScriptEdit.h"

#include "documents/SourceDoc.h"
#include "languages/ScriptFileTag.h"
#include "scripthost/ScriptCache.h"

const platform::RuntimeClass CScriptEdit::classCScriptEdit { "CScriptEdit",
    platform::RuntimeClass::NotSerializable, &CSourceEdit::classCSourceEdit,
    platform::CreateRuntimeObject<CScriptEdit> };
static const platform::RegisterRuntimeClass registerScriptEdit(CScriptEdit::classCScriptEdit);

void CScriptEdit::ConfigureFromTemplate()
{
    if (IsConfigured() || !EditorTemplate())
        return;
    // The root belongs to the document and outlives the view.
    CSourceDoc* document = Document();
    if (document && !document->TextModel().Coloring().FirstTag())
        document->TextModel().Coloring().SetRootTag(MakeScriptFileRoot());
    SetConfigured();
}

bool CScriptEdit::OnCommand(int id)
{
    if (id != RunScriptCommand)
        return CJScriptEdit::OnCommand(id);
    CSourceDoc* document = Document();
    if (!document || !IsScriptHostAvailable())
        return true;
    // The script runs as it stands on the disk, so a changed one is saved
    // first, and one changed by another program loads again.
    if (document->IsModified() && !document->Save(SaveKind::User))
        return true;
    if (document->GetPathName().isEmpty())
        return true; // a new script that was never saved has no file to run
    InvalidateCachedScript(document->GetPathName());
    RunDoCommand(document->GetPathName(), 0);
    return true;
}

std::optional<CCommandState> CScriptEdit::UpdateCommand(int id)
{
    if (id == RunScriptCommand)
        return CCommandState { IsScriptHostAvailable() };
    return CJScriptEdit::UpdateCommand(id);
}

void CScriptEdit::keyPressEvent(QKeyEvent* event)
{
    if (!TakeHelpKey(event))
        CJScriptEdit::keyPressEvent(event);
}
