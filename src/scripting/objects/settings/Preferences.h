#pragma once

#include <QString>
#include <QStringList>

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
// The map itself, and the smart keys' "SmartKeysActiveState.map", are kept
// by CPreferenceMaps (stores/PreferenceMaps.h), which any layer may read;
// what stays here is the table that ties each label to the setting of the
// editors, documents, views and tools it drives. LoadPreferences runs on the
// user-interface thread (callers elsewhere are moved there).

void LoadPreferences();

// The program's own value of a preference, which the map's value replaces at
// the next LoadPreferences and which is written under a missing label: the
// settings load sets the ones that the settings profile supplies. Unknown
// labels are ignored.
void SetPreferenceSetting(const QString& label, bool value);
bool PreferenceSetting(const QString& label);

// Every label of the preference table, in the order LoadPreferences handles them.
QStringList PreferenceLabels();
