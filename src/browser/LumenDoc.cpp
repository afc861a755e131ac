/*
 * Registers the viewer's document class for creation at run time and passes a changed page name on
 * to the titles of its frames.
 */
#include "browser/LumenDoc.h"

const platform::RuntimeClass CLumenDoc::classCLumenDoc { "CLumenDoc", platform::RuntimeClass::NotSerializable,
    &CDocument::classCDocument, platform::CreateRuntimeObject<CLumenDoc> };
static const platform::RegisterRuntimeClass registerLumenDoc(CLumenDoc::classCLumenDoc);

void CLumenDoc::SetPageName(const QString& name)
{
    if (name == m_pageName)
        return;
    m_pageName = name;
    for (CDocumentFrame* frame : Frames())
        frame->UpdateFrameTitle();
}
