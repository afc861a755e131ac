#include "scripting/objects/Application.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "scripting/host/ScriptCache.h"
#include "scripting/objects/DocumentTemplate.h"
#include "scripting/objects/List.h"
#include "scripting/objects/MapFile.h"
#include "scripting/objects/MapFileStore.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXApplication::classCXApplication { "CXApplication", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXApplication> };
static const RegisterRuntimeClass registerApplication(CXApplication::classCXApplication);

namespace {

// Where the kinds scripts define are switched on or off, by kind name.
constexpr QStringView ActiveFileTypesMap = u"ActiveFileTypes.map";

} // namespace

// The members built so far, each under its documented number; the numbers
// between belong to members that are not offered yet.
const MemberTable& CXApplication::DispatchMembers() const
{
    using A = CXApplication;
    static const MemberTable table {
        ReadOnlyProperty<&A::GetType>(u"type").Id(1),
        ReadOnlyProperty<&A::GetPath>(u"path").Id(2),
        ReadOnlyProperty<&A::GetShuttingDown>(u"shuttingDown").Id(13),
        ReadOnlyProperty<&A::GetMode>(u"mode").Id(18),
        Property<&A::GetName, &A::SetName>(u"name").Id(19),
        ReadOnlyProperty<&A::GetProjectLoading>(u"projectLoading").Id(20),
        Method<&A::GetDocumentTemplate>(u"getDocumentTemplate").Id(30),
        Method<&A::GetDocumentTemplateList>(u"getDocumentTemplateList").Id(35),
        Method<&A::CreateDocumentType>(u"createDocumentType").Id(89),
        Method<&A::DefineFileGroup>(u"defineFileGroup").Id(111),
    };
    return table;
}

QString CXApplication::GetPath() const
{
    return QCoreApplication::applicationFilePath();
}

bool CXApplication::GetShuttingDown() const
{
    return IsScriptingStopped();
}

QString CXApplication::GetName() const
{
    return ProductName.toString();
}

Variant CXApplication::GetDocumentTemplate(QString fileType)
{
    const CEditorMultiDocTemplate* found = CXDocumentTemplate::FindTemplate(fileType);
    return found ? CXDocumentTemplate::ObjectFor(*found) : Variant();
}

Variant CXApplication::GetDocumentTemplateList()
{
    DispatchRef<CXList> list(new CXList);
    for (WParam index = 0;; ++index) {
        const auto* found
            = reinterpret_cast<const CEditorMultiDocTemplate*>(SendMainFrameMessage(WM_IDE_FIND_DOC_TEMPLATE, index, 0));
        if (!found)
            break;
        list->AddTailVariant(CXDocumentTemplate::ObjectFor(*found));
    }
    return Variant(DispatchPtr(list));
}

Variant CXApplication::CreateDocumentType(QString typeName, QString documentName, QString filterName, QString filter,
    Variant baseKind, Variant templateName, Variant flag, Variant eventFolder)
{
    if (CXDocumentTemplate::FindTemplate(filter))
        ThrowScriptError(u"A document template for of "_s + filter + u" type has already been defined.\n"_s
            + u"You must choose another type for this file type when calling Application.createDocumentType()."_s);
    const DispatchRef<CXMapFile> switches = GetMapFile(false, ActiveFileTypesMap.toString(), true);
    if (!filter.isEmpty() && !filter.startsWith(u'.'))
        ThrowScriptError(u"Invalid filter parameter in call to "_s + u"Application.createDocumentType()."_s
            + u" A filter must start with a '.'"_s);

    CDocTypeDefinition definition;
    definition.kindName = typeName;
    definition.documentName = documentName;
    definition.filterName = filterName;
    definition.filterExtension = filter;
    definition.baseKind = VariantToString(baseKind);
    definition.definitionName = VariantToString(templateName, typeName);
    definition.offerInFileNew = VariantToBool(flag, true) ? 1 : 0;
    definition.folderName = VariantToString(eventFolder, typeName);

    Variant state;
    const bool listed = switches && switches->LookupValue(typeName, state);
    if (!listed && switches && !typeName.isEmpty())
        switches->SetBool(typeName, true);
    if (listed && !VariantToBool(state, true)) {
        // Switched off: the extension still names the kind, so that opening
        // such a file can offer to switch it on; nothing is defined.
        if (!filter.isEmpty())
            SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 1, LParam(&definition));
    } else {
        SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 0, LParam(&definition));
    }
    return Variant(DispatchPtr(new CXDocumentTemplate(filter, typeName)));
}

void CXApplication::DefineFileGroup(QString filterName, QString filter)
{
    CDocTypeDefinition definition;
    definition.filterName = std::move(filterName);
    definition.filterExtension = std::move(filter);
    definition.offerInFileNew = 0;
    SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 0, LParam(&definition));
}
