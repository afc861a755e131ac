#include "languages/OpenInVisualEditor.h"

#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"

namespace visualeditor {

namespace {

CEditorMultiDocTemplate* VisualEditorKind()
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return nullptr;
    for (CMultiDocTemplate* kind : manager->Templates()) {
        if (kind->ResourceId() == OpenCommand)
            return dynamic_cast<CEditorMultiDocTemplate*>(kind);
    }
    return nullptr;
}

} // namespace

bool CanOpen(const CSourceDoc& document)
{
    return !document.GetPathName().isEmpty() && VisualEditorKind();
}

bool Open(CSourceDoc& document)
{
    CEditorMultiDocTemplate* kind = VisualEditorKind();
    if (!kind || document.GetPathName().isEmpty())
        return false;
    if (document.IsModified() && !document.Save(SaveKind::User))
        return false;
    return kind->OpenDocumentFileEx(document.GetPathName(), {}) != nullptr;
}

} // namespace visualeditor
