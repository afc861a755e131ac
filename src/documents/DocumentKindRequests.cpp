#include "documents/DocumentKindRequests.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "platform/RequestTable.h"

using platform::Arg;

namespace {

// The rows below run free functions, so the table's handler holds nothing.
struct CDocumentKinds { };
using Table = platform::RequestTable<CDocumentKinds>;

const Table& Requests()
{
    static const Table table {
        Table::On<&DefineScriptDocumentType, Arg::W, Arg::L>(WM_IDE_DEFINE_DOCUMENT_TYPE),
        Table::On<&AddCustomFileType, Arg::W, Arg::L>(WM_IDE_ADD_CUSTOM_FILE_TYPE),
        Table::On<&FindEditorTemplate, Arg::W, Arg::L>(WM_IDE_FIND_DOC_TEMPLATE),
    };
    return table;
}

} // namespace

CEditorMultiDocTemplate* FindEditorTemplate(int index, const QString* type)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return nullptr;
    if (type) {
        QString text = *type;
        if (text.isEmpty())
            return nullptr;
        if (!text.startsWith(u'.'))
            text.prepend(u'.');
        return dynamic_cast<CEditorMultiDocTemplate*>(manager->FindDocTemplate(text));
    }
    int n = 0;
    for (CMultiDocTemplate* docTemplate : manager->Templates()) {
        if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate);
            editorTemplate && n++ == index)
            return editorTemplate;
    }
    return nullptr;
}

void DefineScriptDocumentType(int mode, const CDocTypeDefinition& definition)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return;
    if (mode == 1)
        manager->NameKindOfExtension(definition.filterExtension, definition.kindName);
    else
        manager->DefineDocumentType(definition);
}

void AddCustomFileType(const QString& kindName, const QString& createScript)
{
    if (CLanternDocManager* manager = CLanternDocManager::Instance())
        manager->AddEditorDocTemplate(kindName, createScript);
}

std::optional<platform::MessageResult> DispatchDocumentKindRequest(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, platform::RecordPtr& record)
{
    CDocumentKinds none;
    return Requests().Dispatch(none, id, wParam, lParam, record);
}
