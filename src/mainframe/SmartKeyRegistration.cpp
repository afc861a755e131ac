/*
 * Registers a smart key handler with one editor template or with all of them, letting a state
 * stored in a map file override the active flag that the record brings.
 */
#include "mainframe/SmartKeyRegistration.h"

#include "base/ScriptArguments.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "scripting/objects/stores/MapFile.h"
#include "scripting/objects/stores/MapFileStore.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView ActiveStateMap = u"SmartKeysActiveState.map";

void RegisterWith(
    CEditorMultiDocTemplate& kind, const CSmartKeyHandlerRecord& record, const CXMapFile* states)
{
    bool active = record.active;
    const QString extension = kind.FilterExtension();
    platform::Variant stored;
    // The map's key is the extension without its first character, followed by the event string:
    // ".txt" and "{" give "txt{". Without a map or an entry the record's own flag stands.
    if (states && states->LookupValue(extension.mid(1) + record.eventString, stored))
        active = VariantToBool(stored, true);
    kind.RegisterKeyHandler(record.eventString, record.handlerPath, record.title, active, record.number);
}

} // namespace

int RegisterSmartKeyHandler(const CSmartKeyHandlerRecord& record)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return 0;
    const platform::DispatchRef<CXMapFile> states = GetMapFile(false, ActiveStateMap.toString(), false);
    // Any asterisk means every editor template, so "*.txt" does not narrow the choice. This branch
    // answers 1 even if no template took the handler.
    if (record.fileType.isEmpty() || record.fileType.contains(u'*')) {
        for (CMultiDocTemplate* each : manager->Templates()) {
            if (auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(each))
                RegisterWith(*kind, record, states.get());
        }
        return 1;
    }
    auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(manager->FindDocTemplate(record.fileType));
    // An unknown file type and a template that is no editor template both end here.
    if (!kind)
        return 0;
    RegisterWith(*kind, record, states.get());
    return 1;
}
