#include "stores/PreferenceMaps.h"

#include "base/HelperPreferences.h"
#include "base/ScriptArguments.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

struct KeptMaps {
    std::mutex mutex;
    std::shared_ptr<CMapFile> preferences; // guarded by mutex
    std::shared_ptr<CMapFile> smartKeys; // guarded by mutex
};

KeptMaps& Kept()
{
    static KeptMaps maps;
    return maps;
}

std::shared_ptr<CMapFile> KeptPreferences()
{
    std::lock_guard lock(Kept().mutex);
    return Kept().preferences;
}

// A map file of the store, got once, kept and published under the file's
// base name; `onKept` runs once, for the caller that kept it.
std::shared_ptr<CMapFile> KeptMap(
    std::shared_ptr<CMapFile> KeptMaps::*slot, QStringView fileName, void (*onKept)() = nullptr)
{
    {
        std::lock_guard lock(Kept().mutex);
        if (Kept().*slot)
            return Kept().*slot;
    }
    std::shared_ptr<CMapFile> map = GetMapFile(false, fileName.toString(), true);
    if (!map)
        return nullptr;
    {
        std::lock_guard lock(Kept().mutex);
        if (Kept().*slot)
            return Kept().*slot; // another thread was first
        Kept().*slot = map;
    }
    if (const CMapFileScriptLink* link = MapFileScriptLink())
        link->publish(fileName.chopped(u".map"_s.size()).toString(), map);
    if (onKept)
        onKept();
    return map;
}

} // namespace

std::shared_ptr<CMapFile> CPreferenceMaps::Preferences()
{
    // From the first keeping on, every reader by label reads the map.
    return KeptMap(&KeptMaps::preferences, PreferencesFileName, [] {
        SetNamedPreferenceStore({ &StoredPreference, &StorePreference });
    });
}

std::shared_ptr<CMapFile> CPreferenceMaps::SmartKeysActiveState()
{
    return KeptMap(&KeptMaps::smartKeys, SmartKeysActiveStateFileName);
}

std::optional<bool> CPreferenceMaps::StoredPreference(const QString& label)
{
    const std::shared_ptr<CMapFile> map = KeptPreferences();
    const std::optional<platform::Variant> value = map ? map->Lookup(label) : std::nullopt;
    if (!value)
        return std::nullopt;
    // A value that reads as a boolean either way; anything else is no answer.
    const bool converted = VariantToBool(*value, false);
    return converted == VariantToBool(*value, true) ? std::optional<bool>(converted) : std::nullopt;
}

void CPreferenceMaps::StorePreference(const QString& label, bool value)
{
    if (const std::shared_ptr<CMapFile> map = KeptPreferences())
        map->SetBool(label, value);
}

void CPreferenceMaps::Free()
{
    std::shared_ptr<CMapFile> preferences, smartKeys;
    {
        std::lock_guard lock(Kept().mutex);
        preferences = std::move(Kept().preferences);
        smartKeys = std::move(Kept().smartKeys);
    }
    if (preferences)
        SetNamedPreferenceStore({});
    // The maps are let go here, outside the lock: a last owner saves.
}
