#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// The few settings and process-wide switches that the shared helpers read:
// named preferences, the current user directory, the global tab size, the
// white-space marker characters. Their owners (settings loading, the
// preference object) set them; helpers on any thread read them. Every value
// is guarded, so a worker reading while the user-interface thread writes sees
// either value.

struct WhiteSpaceMarkers {
    QChar tab = QChar(0x00BB); // right-pointing double angle quotation mark
    QChar space = QChar(0x00BA); // masculine ordinal indicator
    QChar endOfLine = QChar(0x00AC); // not sign; a null character means none
};

// "Enable Named Directories": paths are shown in their @name form. On by default.
void SetNamedDirectoriesEnabled(bool enabled);
bool AreNamedDirectoriesEnabled();

// "Map UNC paths to drive based paths". On by default.
void SetMapUncPaths(bool enabled);
bool IsMapUncPathsEnabled();

// "Use the path of active editor as the default directory". Off by default.
void SetUseActiveEditorFolder(bool enabled);
bool IsUseActiveEditorFolderEnabled();

// Profile section "Preferences", key "CurrentUserDirectoryPath".
void SetCurrentUserDirectory(const QString& folder);
QString GetCurrentUserDirectory();

// Profile section "TabInfo", key "TabSize"; default 4. Values below 1 are refused.
void SetGlobalTabSize(int tabSize);
int GetGlobalTabSize();

void SetWhiteSpaceMarkers(const WhiteSpaceMarkers& markers);
WhiteSpaceMarkers GetWhiteSpaceMarkers();

// Set by the application at the end of its start-up; while clear, the message
// pumps run no idle work. (The script host keeps its own start-up script state.)
void SetStartupComplete(bool complete);
bool IsApplicationStartupComplete();

// The named preferences ("Preferences.map": "Show hidden output in status
// bar", "Save All when IDE loses focus" ...) by name. The preference object
// registers where they live; until it does, a value set in this run is kept
// for the run and every other name reads as the caller's default.
struct NamedPreferenceStore {
    std::function<std::optional<bool>(const QString& name)> read;
    std::function<void(const QString& name, bool value)> write;
};
void SetNamedPreferenceStore(NamedPreferenceStore store);
bool GetNamedPreference(const QString& name, bool defaultValue);
void SetNamedPreference(const QString& name, bool value);

// "Auto update Find What": a word selected with the mouse becomes the text to
// find. On by default.
inline constexpr QStringView AutoUpdateFindWhatPreference = u"Auto update Find What";

// "Show command info": tool command lines are written to the output. Off at start.
void SetShowCommandInfo(bool on);
bool IsShowCommandInfo();
