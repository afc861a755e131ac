/*
 * Keeps a table of open map files, found by lower-cased name or full path, and makes those it
 * lacks. A lookup that misses lets go of the lock, has the map made by the main window's handler
 * or on the calling thread, then locks again and looks once more before storing the result. Saving
 * and emptying collect the pointers under the lock and do the file work after it.
 */
#include "stores/MapFileStore.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "stores/MapFile.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Each alias leads to a key of `maps`; both tables are filled together and emptied together.
struct Store {
    std::mutex mutex;
    std::unordered_map<QString, std::shared_ptr<CMapFile>> maps; // guarded by mutex; key: MapFileKey
    std::unordered_map<QString, QString> aliases; // guarded by mutex; lower-cased full path -> key
};

Store& TheStore()
{
    static Store store;
    return store;
}

// The caller holds the store's mutex, which is not recursive. A full path misses `maps` when the
// map was first asked for by a short name, and is then found through its alias, as "/d/foo.map"
// leads to "foo.map".
std::shared_ptr<CMapFile> FindLocked(Store& store, const QString& key)
{
    if (const auto found = store.maps.find(key); found != store.maps.end())
        return found->second;
    if (const auto alias = store.aliases.find(key); alias != store.aliases.end()) {
        if (const auto found = store.maps.find(alias->second); found != store.maps.end())
            return found->second;
    }
    return nullptr;
}

// The handler's steps, on whichever thread makes the map.
std::shared_ptr<CMapFile> MakeMapFile(const COpenMapFileRequest& request)
{
    if (CMapFile::FullPathForName(request.name).isEmpty()) {
        WriteOutputText(
            u"Error: The map file \"%1\" cannot be opened: the program has no data folder to keep it in\r\n"_s
                .arg(request.name),
            OUTPUT_APPEND_TEXT);
        return nullptr;
    }
    auto map = std::make_shared<CMapFile>();
    if (request.create && map->CreateNew(request.name)) {
        // Marks the still empty map modified, so a save replaces the old content even when no
        // entry is ever added.
        map->ForceUpdate();
        return map;
    }
    if (map->OpenExisting(request.name))
        return map;
    if (const QString damage = map->LoadError(); !damage.isEmpty()) {
        // A damaged file is never bound: binding it would write an empty map
        // over what the user still has there.
        map->SetModified(false);
        WriteOutputText(u"Error: The map file \"%1\" cannot be read and was left as it is: %2\r\n"_s.arg(
                            CMapFile::FullPathForName(request.name), damage),
            OUTPUT_APPEND_TEXT);
        return nullptr;
    }
    if (request.createIfMissing && map->CreateNew(request.name))
        return map;
    // A new map starts out modified; clearing that leaves its release nothing to save.
    map->SetModified(false);
    return nullptr;
}

} // namespace

QString MapFileKey(const QString& name)
{
    QString key = name.toLower();
    if (!key.isEmpty() && !key.contains(u".map"_s))
        key += u".map"_s;
    return key;
}

bool OpenMapFileObject(COpenMapFileRequest& request)
{
    request.made = MakeMapFile(request);
    return request.made != nullptr;
}

std::shared_ptr<CMapFile> FindStoredMapFile(const QString& name)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return FindLocked(store, MapFileKey(name));
}

bool IsStoredMapFile(const CMapFile& map)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return std::any_of(
        store.maps.begin(), store.maps.end(), [&](const auto& entry) { return entry.second.get() == &map; });
}

std::shared_ptr<CMapFile> GetMapFile(bool create, const QString& name, bool createIfMissing)
{
    const QString key = MapFileKey(name);
    if (key.isEmpty())
        return nullptr;
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (std::shared_ptr<CMapFile> found = FindLocked(store, key))
            return found;
    }
    // The file is looked for by the name as asked (its case matters on disk);
    // the store knows it by the lower-cased key.
    QString fileName = name;
    if (!name.toLower().contains(u".map"_s))
        fileName += u".map"_s;
    // The request lives on this stack, so the send must return only after the handler has filled
    // `made`. The lock is free here, since the handler's thread may need the store itself.
    COpenMapFileRequest request { create, createIfMissing, fileName, nullptr };
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_OPEN_MAP_FILE, 0, reinterpret_cast<platform::LParam>(&request));
    // A null answer from a main window is final: trying again here would report a damaged file
    // twice.
    if (!request.made && !HasMainFrame())
        request.made = MakeMapFile(request);
    std::shared_ptr<CMapFile> made = std::move(request.made);
    if (!made)
        return nullptr;
    std::lock_guard lock(store.mutex);
    if (std::shared_ptr<CMapFile> winner = FindLocked(store, key)) {
        made->SetModified(false); // another thread stored this file first
        return winner;
    }
    store.maps.emplace(key, made);
    store.aliases.insert_or_assign(made->LowerCasePath(), key);
    return made;
}

void SaveAllMapFiles()
{
    std::vector<std::shared_ptr<CMapFile>> maps;
    {
        Store& store = TheStore();
        std::lock_guard lock(store.mutex);
        // The copied pointers keep the maps alive should the store be emptied during the saves.
        for (const auto& entry : store.maps)
            maps.push_back(entry.second);
    }
    for (const std::shared_ptr<CMapFile>& map : maps)
        map->Save();
}

void FreeMapFileStore()
{
    std::unordered_map<QString, std::shared_ptr<CMapFile>> maps;
    {
        Store& store = TheStore();
        std::lock_guard lock(store.mutex);
        maps.swap(store.maps);
        store.aliases.clear();
    }
    // `maps` still owns every object while the script layer lets go of its own, so a map held by
    // nobody else is saved at the end of this function.
    if (const CMapFileScriptLink* link = MapFileScriptLink())
        link->storeEmptied();
    // Let go of here, outside the lock: the last owner's release saves the file.
}
