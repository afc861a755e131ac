/*
 * Opens another frame on a view's document through the document's template, then has each of the
 * document's Slate frames refresh its title. A view without a document, or a document without a
 * template, is left as it is.
 */
#include "editor/NewWindowCommand.h"

#include "documents/Document.h"
#include "documents/MultiDocTemplate.h"
#include "documents/SlateFrame.h"
#include "platform/MessageBox.h"

using namespace Qt::StringLiterals;

void OpenNewWindow(CDocumentView& view)
{
    CDocument* document = view.GetDocument();
    CMultiDocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
    if (!docTemplate)
        return;
    // Stays null when the view is not the active view of any frame; the template is then called
    // without a frame to start from.
    CDocumentFrame* ownFrame = nullptr;
    for (CDocumentFrame* frame : document->Frames()) {
        if (frame->ActiveView() == &view)
            ownFrame = frame;
    }
    // The document must not go while its new window is being made.
    const bool autoDelete = document->IsAutoDelete();
    document->SetAutoDelete(false);
    bool failed = false;
    CDocumentFrame* frame
        = docTemplate->CreateNewFrame(document, ownFrame, document->GetPathName(), true, failed);
    // Restored before the result is looked at, so that a failed creation leaves the flag as it was
    // too.
    document->SetAutoDelete(autoDelete);
    if (!frame) {
        platform::DoMessageBox(u"Failed to create empty document."_s);
        return;
    }
    docTemplate->InitialUpdateFrame(frame, document, true);
    // Every window of the document numbers itself again.
    for (CDocumentFrame* each : document->Frames()) {
        if (auto* slate = dynamic_cast<CSlateFrame*>(each))
            slate->UpdateFrameTitle();
    }
}
