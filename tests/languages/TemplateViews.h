#pragma once

#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "platform/RuntimeClass.h"

#include <memory>
#include <vector>

namespace webtest {

// A view of the document made by the class name its template gives, as the
// frame makes it, configured from the template and given its first update;
// `views` keeps it. Null when the template names no source-editor class.
inline CSourceEdit* MakeTemplateView(CSourceDoc* document, std::vector<std::unique_ptr<CSourceEdit>>& views)
{
    auto* docTemplate
        = document ? dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
    const platform::RuntimeClass* viewClass
        = docTemplate ? platform::RuntimeClassRegistry::Instance().Find(docTemplate->ViewClass()) : nullptr;
    std::unique_ptr<platform::Object> object = viewClass ? viewClass->CreateObject() : nullptr;
    auto* view = dynamic_cast<CSourceEdit*>(object.get());
    if (!view)
        return nullptr;
    object.release();
    views.emplace_back(view);
    document->AddView(view);
    view->ConfigureFromTemplate();
    view->OnInitialUpdate();
    return view;
}

} // namespace webtest
