#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

class CMapFile;

// The two map files the program keeps its preferences in, for any layer:
// "Preferences.map", the yes/no preferences under the labels the user reads
// ("Use safe save", "Show Line Numbers"), and "SmartKeysActiveState.map",
// each smart key's on/off switch under its file type followed by its event
// string. Each is got from the map-file store on first use (made when there
// is no file) and kept until Free; the store writes it back.
// When a map is first kept it is published to scripts (as "Preferences" and
// "SmartKeysActiveState") through the map files' script link, and from the
// first keeping of "Preferences.map" on, every reader of a named preference
// (GetNamedPreference) reads that map and every writer writes it. A change
// runs the map's notify scripts as any map file's does. Any thread: the kept
// maps have their own lock, which no store or script call is made under.
class CPreferenceMaps final {
public:
    CPreferenceMaps() = delete;

    static constexpr QStringView PreferencesFileName = u"Preferences.map";
    static constexpr QStringView SmartKeysActiveStateFileName = u"SmartKeysActiveState.map";

    // The kept map, or on the first call the one got from the store (then
    // kept and published); null when the store gives none.
    static std::shared_ptr<CMapFile> Preferences();
    static std::shared_ptr<CMapFile> SmartKeysActiveState();

    // A label's value in the kept preferences map, when it is kept and holds
    // a boolean there; writing into a map not yet kept does nothing.
    static std::optional<bool> StoredPreference(const QString& label);
    static void StorePreference(const QString& label, bool value);

    // Lets go of both maps (the store saves them); readers of a named
    // preference fall back to their defaults from here on.
    static void Free();
};
