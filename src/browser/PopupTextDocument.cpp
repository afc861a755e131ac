/*
 * Sets up a source document that belongs to a popup editor and passes its changes on to the web
 * edit page that owns the text.
 */
#include "browser/PopupTextDocument.h"

#include "browser/WebEdit.h"
#include "documents/MultiDocTemplate.h"

const platform::RuntimeClass CPopupTextDocument::classCPopupTextDocument { "CPopupTextDocument",
    platform::RuntimeClass::NotSerializable, &CSourceDoc::classCSourceDoc, nullptr };
static const platform::RegisterRuntimeClass registerPopupTextDocument(
    CPopupTextDocument::classCPopupTextDocument);

CPopupTextDocument::CPopupTextDocument(CMultiDocTemplate* docTemplate, bool readOnly, CWebEdit* owner)
    : CSourceDoc(readOnly)
    , m_owner(owner)
{
    LeaveLiveDocuments();
    // The template gives the editor its language; the document is none of its documents.
    SetDocTemplate(docTemplate);
    // The popup's frame owns the document through a unique_ptr, so the document must not delete
    // itself.
    SetAutoDelete(false);
}

void CPopupTextDocument::SetModifiedFlag(bool modified)
{
    CSourceDoc::SetModifiedFlag(modified);
    // Only setting the flag is passed on; clearing it leaves the owner as it is. The owner may be
    // gone already, hence the test.
    if (modified && m_reportToOwner && m_owner)
        m_owner->PopupTextModified();
}
