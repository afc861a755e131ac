// The Application members that define document types and file groups, add
// custom New items and package types, and hand out document-type objects.
// Each prepares its record and lets the main window's document manager do
// the work on the user-interface thread.

#include "base/FileOperations.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "platform/automation/AutomationObject.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/settings/DocumentTemplate.h"
#include "scripting/objects/values/List.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Where the kinds scripts define are switched on or off, by kind name.
constexpr QStringView ActiveFileTypesMap = u"ActiveFileTypes.map";

// Package types in the order they were added. AddPackageType appends without looking for an equal
// name, so a type added twice is listed twice.
struct PackageTypeList {
    std::mutex mutex;
    std::vector<CPackageTypeDefinition> types; // guarded by mutex
};

PackageTypeList& Packages()
{
    static PackageTypeList list;
    return list;
}

} // namespace

void CXApplication::AddCreateCustomType(QString name, QString createScript)
{
    // Both strings go by address, so this has to be a send that waits; a posted message would find
    // the locals gone.
    SendMainFrameMessage(WM_IDE_ADD_CUSTOM_FILE_TYPE, WParam(&name), LParam(&createScript));
    // A new kind starts switched on; one the user switched off stays off.
    const std::shared_ptr<CMapFile> switches = GetMapFile(false, ActiveFileTypesMap.toString(), true);
    if (switches && !name.isEmpty() && !switches->Lookup(name))
        switches->SetBool(name, true);
}

// Gives an empty Variant when no template answers to the type, so a script can use it to test
// whether a type is defined.
Variant CXApplication::GetDocumentTemplate(QString fileType)
{
    const CEditorMultiDocTemplate* found = CXDocumentTemplate::FindTemplate(fileType);
    return found ? CXDocumentTemplate::ObjectFor(*found) : Variant();
}

Variant CXApplication::GetDocumentTemplateList()
{
    DispatchRef<CXList> list(new CXList);
    // The main window is asked for one index after another until it answers null, as there is no
    // count to ask for: with three templates, 0 to 2 give objects and 3 ends the loop.
    for (WParam index = 0;; ++index) {
        const auto* found = reinterpret_cast<const CEditorMultiDocTemplate*>(
            SendMainFrameMessage(WM_IDE_FIND_DOC_TEMPLATE, index, 0));
        if (!found)
            break;
        list->AddTailVariant(CXDocumentTemplate::ObjectFor(*found));
    }
    return Variant(DispatchPtr(list));
}

// Both checks on the filter come first, so a call that throws has neither written a switch nor
// sent a definition. After that the kind's switch decides between a full definition and a bare
// link from extension to kind, and the script gets a template object in either case.
Variant CXApplication::CreateDocumentType(QString typeName, QString documentName, QString filterName,
    QString filter, Variant baseKind, Variant templateName, Variant flag, Variant eventFolder)
{
    if (CXDocumentTemplate::FindTemplate(filter))
        ThrowScriptError(u"A document template for of "_s + filter + u" type has already been defined.\n"_s
            + u"You must choose another type for this file type when calling Application.createDocumentType()."_s);
    const std::shared_ptr<CMapFile> switches = GetMapFile(false, ActiveFileTypesMap.toString(), true);
    // An empty filter passes, ".abc" passes and "abc" throws.
    if (!filter.isEmpty() && !filter.startsWith(u'.'))
        ThrowScriptError(u"Invalid filter parameter in call to "_s + u"Application.createDocumentType()."_s
            + u" A filter must start with a '.'"_s);

    CDocTypeDefinition definition;
    definition.kindName = typeName;
    definition.documentName = documentName;
    definition.filterName = filterName;
    definition.filterExtension = filter;
    definition.baseKind = VariantToString(baseKind);
    // The definition name here and the event folder below fall back on the type name, and the kind
    // is offered in File New unless the flag says otherwise.
    definition.definitionName = VariantToString(templateName, typeName);
    definition.offerInFileNew = VariantToBool(flag, true) ? 1 : 0;
    definition.folderName = VariantToString(eventFolder, typeName);

    // Three cases: no entry writes true and defines the kind, an entry that is on defines it, and
    // one that is off sends only the extension, with 1 as the first parameter. Without a switch
    // map the kind counts as on.
    const std::optional<Variant> state = switches ? switches->Lookup(typeName) : std::nullopt;
    if (!state && switches && !typeName.isEmpty())
        switches->SetBool(typeName, true);
    if (state && !VariantToBool(*state, true)) {
        // Switched off: the extension still names the kind, so that opening
        // such a file can offer to switch it on; nothing is defined.
        if (!filter.isEmpty())
            SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 1, LParam(&definition));
    } else {
        SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 0, LParam(&definition));
    }
    return Variant(DispatchPtr(new CXDocumentTemplate(filter, typeName)));
}

// Uses the same message as CreateDocumentType but leaves the kind name unset and keeps the group
// out of File New. No switch is read or written for it.
void CXApplication::DefineFileGroup(QString filterName, QString filter)
{
    CDocTypeDefinition definition;
    definition.filterName = std::move(filterName);
    definition.filterExtension = std::move(filter);
    definition.offerInFileNew = 0;
    SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 0, LParam(&definition));
}

Variant CXApplication::AddPackageType(QString name, QString text2, QString text3, QString text4,
    Variant advanceHandler, Variant text6, Variant text7)
{
    // The values fill the record by position, so their order must match the field order of
    // CPackageTypeDefinition.
    CPackageTypeDefinition definition { std::move(name), std::move(text2), std::move(text3), std::move(text4),
        VariantToString(advanceHandler), VariantToString(text6), VariantToString(text7) };
    // Checked before the lock is taken and the list touched, so a rejected handler leaves no
    // entry. An empty handler is allowed.
    if (!definition.advanceHandler.isEmpty() && !PathEntryExists(definition.advanceHandler))
        ThrowScriptError(u"Invalid advanceHandler path in call to Application.addPackageType()"_s);
    std::lock_guard lock(Packages().mutex);
    Packages().types.push_back(std::move(definition));
    return {};
}

// Hands out a copy made under the lock, so the caller can walk it without locking; types added
// later do not appear in it.
std::vector<CPackageTypeDefinition> PackageTypes()
{
    std::lock_guard lock(Packages().mutex);
    return Packages().types;
}
