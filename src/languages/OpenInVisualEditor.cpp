/*
 * Opens a document in the visual editor, bringing forward a window that already shows it there.
 * Open checks first, then saves, and only then looks for a view or creates one, so a refused save
 * leaves the windows as they were.
 */
#include "languages/OpenInVisualEditor.h"

#include "base/MainFrameRequests.h"
#include "documents/DocManager.h"
#include "documents/MultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/ViewWindows.h"

using namespace Qt::StringLiterals;

namespace visualeditor {

namespace {

constexpr QStringView ViewClass = u"CXHtmlEditor";

// The visual editor's own kind stands for the browser views being there.
bool VisualEditorAvailable()
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return false;
    for (CMultiDocTemplate* kind : manager->Templates()) {
        if (kind->ResourceId() == OpenCommand)
            return true;
    }
    return false;
}

} // namespace

bool CanOpen(const CSourceDoc& document)
{
    // A document without a path is refused here, before Open reaches its save, so a new page must
    // be saved by another command first.
    return !document.GetPathName().isEmpty() && VisualEditorAvailable();
}

bool Open(CSourceDoc& document)
{
    if (!CanOpen(document))
        return false;
    if (document.IsModified() && !document.Save(SaveKind::User))
        return false;
    if (CDocumentView* open = FindViewOfClass(document, ViewClass.toString())) {
        MainFrameRequests().ActivateView(open);
        return true;
    }
    return OpenWindowWithView(document, ViewClass.toString()) != nullptr;
}

} // namespace visualeditor
