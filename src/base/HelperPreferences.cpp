/*
 * Holds a handful of process-wide settings in one object, so that setters on one thread and
 * getters on another need no locking of their own. The flags and the tab size are separate
 * atomics, so a reader can see one of two successive changes without the other; the directory and
 * the markers are replaced whole. Named preferences go to a registered store when it has the
 * needed function, and otherwise to a table that lasts as long as the process.
 */
#include "base/HelperPreferences.h"

#include "platform/Sync.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace {

struct Preferences {
    std::atomic<bool> namedDirectories { true };
    std::atomic<bool> mapUncPaths { true };
    std::atomic<bool> useActiveEditorFolder { false };
    std::atomic<int> globalTabSize { 4 };
    std::atomic<bool> startupComplete { false };
    platform::Guarded<QString> currentUserDirectory;
    platform::Guarded<WhiteSpaceMarkers> markers;
    std::atomic<bool> showCommandInfo { false };
    std::mutex namedMutex;
    NamedPreferenceStore namedStore; // guarded by namedMutex
    QHash<QString, bool> sessionValues; // guarded by namedMutex; used without a store
};

Preferences& Values()
{
    // Built on the first call, which C++ makes thread-safe, so a setter works even while other
    // static objects are still being initialised.
    static Preferences preferences;
    return preferences;
}

} // namespace

void SetNamedDirectoriesEnabled(bool enabled)
{
    Values().namedDirectories = enabled;
}
bool AreNamedDirectoriesEnabled()
{
    return Values().namedDirectories;
}
void SetMapUncPaths(bool enabled)
{
    Values().mapUncPaths = enabled;
}
bool IsMapUncPathsEnabled()
{
    return Values().mapUncPaths;
}
void SetUseActiveEditorFolder(bool enabled)
{
    Values().useActiveEditorFolder = enabled;
}
bool IsUseActiveEditorFolderEnabled()
{
    return Values().useActiveEditorFolder;
}
void SetStartupComplete(bool complete)
{
    Values().startupComplete = complete;
}
bool IsApplicationStartupComplete()
{
    return Values().startupComplete;
}

void SetCurrentUserDirectory(const QString& folder)
{
    Values().currentUserDirectory.Set(folder);
}
QString GetCurrentUserDirectory()
{
    return Values().currentUserDirectory.Get();
}

void SetGlobalTabSize(int tabSize)
{
    // A value such as 0 or -3 leaves the old size in place, so readers may divide by the size.
    if (tabSize >= 1)
        Values().globalTabSize = tabSize;
}

int GetGlobalTabSize()
{
    return Values().globalTabSize;
}

void SetWhiteSpaceMarkers(const WhiteSpaceMarkers& markers)
{
    Values().markers.Set(markers);
}
WhiteSpaceMarkers GetWhiteSpaceMarkers()
{
    return Values().markers.Get();
}

void SetNamedPreferenceStore(NamedPreferenceStore store)
{
    std::lock_guard lock(Values().namedMutex);
    Values().namedStore = std::move(store);
}

bool GetNamedPreference(const QString& name, bool defaultValue)
{
    NamedPreferenceStore store;
    {
        std::lock_guard lock(Values().namedMutex);
        if (!Values().namedStore.read)
            return Values().sessionValues.value(name, defaultValue);
        // Copying the functions lets the lock go before the call; the mutex is not recursive, so a
        // store that read another named preference would otherwise deadlock.
        store = Values().namedStore;
    }
    // The store is called outside the lock: it may reach the main window.
    return store.read(name).value_or(defaultValue);
}

void SetNamedPreference(const QString& name, bool value)
{
    NamedPreferenceStore store;
    {
        std::lock_guard lock(Values().namedMutex);
        if (!Values().namedStore.write) {
            Values().sessionValues.insert(name, value);
            return;
        }
        store = Values().namedStore;
    }
    store.write(name, value);
}

void SetShowCommandInfo(bool on)
{
    Values().showCommandInfo = on;
}

bool IsShowCommandInfo()
{
    return Values().showCommandInfo;
}
