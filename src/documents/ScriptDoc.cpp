#include "documents/ScriptDoc.h"

#include "scripthost/ScriptCache.h"

const platform::RuntimeClass CScriptDoc::classCScriptDoc { "CScriptDoc",
    platform::RuntimeClass::NotSerializable, &CSourceDoc::classCSourceDoc,
    platform::CreateRuntimeObject<CScriptDoc> };
static const platform::RegisterRuntimeClass registerScriptDoc(CScriptDoc::classCScriptDoc);

void CScriptDoc::OnFileSaved(const QString& path, bool report)
{
    CSourceDoc::OnFileSaved(path, report);
    if (report && !path.isEmpty())
        InvalidateCachedScript(path);
}
