#include "app/DocumentStartup.h"

#include "app/IdeSettings.h"
#include "base/ScriptArguments.h"
#include "documents/DocManager.h"
#include "documents/DocumentSettings.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "scripting/objects/stores/MapFile.h"
#include "scripting/objects/stores/MapFileStore.h"
#include "settings/TabOptions.h"

using namespace Qt::StringLiterals;

void ApplyDocumentSettings(const CIdeSettings& settings, const platform::Profile& profile)
{
    CDocumentSettings& documents = DocumentSettings();
    // The replacement character is stored as a Windows-1252 byte.
    documents.badCharacterCode
        = platform::TextCodec::DecodeWindows1252(QByteArray(1, char(settings.badCharacterCode))).at(0);
    documents.codeFolding = settings.codeFolding != 0;
    documents.openConversion = settings.openConversion != 0;
    documents.saveConversion = settings.saveConversion != 0;
    documents.readOnlyUpdateInterval = settings.readOnlyUpdateInterval;
    documents.maxCaptionAbbreviatedNameLength = settings.maxCaptionAbbreviatedNameLength;
    documents.tabSize = settings.tabSize;
    LoadTabOptions(profile);
}

void StoreDocumentSettings(CIdeSettings& settings)
{
    const CDocumentSettings& documents = DocumentSettings();
    settings.openConversion = documents.openConversion ? 1 : 0;
    settings.saveConversion = documents.saveConversion ? 1 : 0;
}

void UseActiveFileTypesMap(CLanternDocManager& manager)
{
    constexpr QStringView MapName = u"ActiveFileTypes.map";
    CLanternDocManager::FileTypeSwitches switches;
    switches.lookup = [MapName](const QString& kind) -> std::optional<bool> {
        const platform::DispatchRef<CXMapFile> map = GetMapFile(false, MapName.toString(), true);
        platform::Variant value;
        if (!map || !map->LookupValue(kind, value))
            return std::nullopt;
        return VariantToBool(value, true);
    };
    switches.store = [MapName](const QString& kind, bool enabled) {
        if (const platform::DispatchRef<CXMapFile> map = GetMapFile(false, MapName.toString(), true))
            map->SetBool(kind, enabled);
    };
    manager.SetFileTypeSwitches(std::move(switches));
}
