/*
 * Resolves a handler record to one or more editor templates and hands each of them the handler
 * with its effective switch. Both public functions load the stored switches once and then go
 * through RegisterWith, so the switch is decided in one place whether the kind was looked up or
 * passed in.
 */
#include "documents/SmartKeyRegistration.h"

#include "base/ScriptArguments.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "stores/PreferenceMaps.h"

namespace {

std::shared_ptr<CMapFile> StoredSwitches()
{
    return GetMapFile(false, CPreferenceMaps::SmartKeysActiveStateFileName.toString(), false);
}

void RegisterWith(CEditorMultiDocTemplate& kind, const CSmartKeyHandlerRecord& record, const CMapFile* states)
{
    bool active = record.active;
    // For extension ".abc" and event string "Key", mid(1) gives the lookup key "abcKey"; without a
    // map or an entry, the record's own switch stands.
    const QString extension = kind.FilterExtension();
    if (const std::optional<platform::Variant> stored
        = states ? states->Lookup(extension.mid(1) + record.eventString) : std::nullopt)
        active = VariantToBool(*stored, true);
    kind.RegisterKeyHandler(record.eventString, record.handlerPath, record.title, active, record.number);
}

} // namespace

int RegisterSmartKeyHandler(const CSmartKeyHandlerRecord& record)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return 0;
    const std::shared_ptr<CMapFile> states = StoredSwitches();
    if (record.fileType.isEmpty() || record.fileType.contains(u'*')) {
        for (CMultiDocTemplate* each : manager->Templates()) {
            if (auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(each))
                RegisterWith(*kind, record, states.get());
        }
        return 1;
    }
    auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(manager->FindDocTemplate(record.fileType));
    if (!kind)
        return 0;
    RegisterWith(*kind, record, states.get());
    return 1;
}

void RegisterSmartKeyHandlerWith(CEditorMultiDocTemplate& kind, const CSmartKeyHandlerRecord& record)
{
    // The temporary shared pointer lives until the call returns, which keeps the raw map pointer
    // valid.
    RegisterWith(kind, record, StoredSwitches().get());
}
