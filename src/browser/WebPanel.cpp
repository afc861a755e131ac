/*
 * Ties a web edit view to a private document for the view's whole life, joining them before the
 * page loads.
 */
#include "browser/WebPanel.h"

#include "browser/BrowserView.h"

const platform::RuntimeClass CWebPanelDoc::classCWebPanelDoc { "CWebPanelDoc",
    platform::RuntimeClass::NotSerializable, &CDocument::classCDocument, nullptr };
const platform::RuntimeClass CWebPanel::classCWebPanel { "CWebPanel", platform::RuntimeClass::NotSerializable,
    &CWebEdit::classCWebEdit, nullptr };
static const platform::RegisterRuntimeClass registerWebPanelDoc(CWebPanelDoc::classCWebPanelDoc);
static const platform::RegisterRuntimeClass registerWebPanel(CWebPanel::classCWebPanel);

CWebPanel::CWebPanel(const QString& page)
    : m_document(std::make_unique<CWebPanelDoc>())
{
    m_document->AddView(this);
    NavigateFile(page);
}

CWebPanel::~CWebPanel()
{
    // The document is still alive here, since members are destroyed only after this body, so the
    // view can leave it first.
    Browser().hide();
    m_document->RemoveView(this);
}
