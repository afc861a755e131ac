#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class CMapFile;

// The program's yes/no preferences, kept in the map file "Preferences.map"
// under the labels the user reads ("Use safe save", "Show Line Numbers") and
// published to scripts as the global "Preferences". LoadPreferences makes the
// program's settings follow the map, writes every missing label with the
// setting's current value, moves the labels of older versions to their
// present names and drops obsolete ones, and applies what needs more than a
// new value (folds, margins, the current-line highlight) to the open editors.
// Every other reader asks for a preference by its label through
// GetNamedPreference, which reads the same map.
//
// The smart keys' active states live in a second map file,
// "SmartKeysActiveState.map", published as "SmartKeysActiveState".
//
// Both maps are got from the map-file store on first use and kept until
// FreePreferenceMaps (scripting's clean-up). LoadPreferences runs on the
// user-interface thread (callers elsewhere are moved there); the maps
// themselves may be read from any thread.

void LoadPreferences();
// The smart keys' state map: the kept one, or on the first call the one got
// from the store (then kept and published); null when the store gives none.
std::shared_ptr<CMapFile> GetSmartKeysActiveStateMap();
// Lets go of both maps; the store saves them.
void FreePreferenceMaps();

// The program's own value of a preference, which the map's value replaces at
// the next LoadPreferences and which is written under a missing label: the
// settings load sets the ones that the settings profile supplies. Unknown
// labels are ignored.
void SetPreferenceSetting(const QString& label, bool value);
bool PreferenceSetting(const QString& label);

// Every label of the preference table, in the order LoadPreferences handles them.
QStringList PreferenceLabels();
