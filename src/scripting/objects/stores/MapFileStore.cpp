/*
 * Keeps the shared map files and index files, so that scripts asking for the same name work on one
 * object. A request first searches under the lock, then opens or creates the file without it, and
 * searches again before storing, because another thread may have been faster. Map files are made
 * by the main frame's message handler when there is a main frame, else on the calling thread.
 * Saving and releasing also happen outside the lock.
 */
#include "scripting/objects/stores/MapFileStore.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "scripting/objects/stores/IndexFile.h"
#include "scripting/objects/stores/MapFile.h"

#include <mutex>
#include <unordered_map>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

struct Store {
    std::mutex mutex;
    std::unordered_map<QString, DispatchRef<CXMapFile>> objects; // guarded by mutex; key: MapFileKey
    std::unordered_map<QString, QString> aliases; // guarded by mutex; lower-cased full path -> key
    std::unordered_map<QString, DispatchRef<CXIndexFile>> indexFiles; // guarded by mutex; the name as asked
};

Store& TheStore()
{
    static Store store;
    return store;
}

// The caller must hold the store's lock. The key is tried as a store key first and then as a full
// path, so a file opened by its short name is also found by its path.
DispatchRef<CXMapFile> FindLocked(Store& store, const QString& key)
{
    if (const auto found = store.objects.find(key); found != store.objects.end())
        return found->second;
    if (const auto alias = store.aliases.find(key); alias != store.aliases.end()) {
        if (const auto found = store.objects.find(alias->second); found != store.objects.end())
            return found->second;
    }
    return nullptr;
}

// The handler's steps, on whichever thread makes the object.
DispatchRef<CXMapFile> MakeMapFile(const COpenMapFileRequest& request)
{
    if (CXMapFile::FullPathForName(request.name).isEmpty()) {
        WriteOutputText(
            u"Error: The map file \"%1\" cannot be opened: the program has no data folder to keep it in\r\n"_s
                .arg(request.name),
            OUTPUT_APPEND_TEXT);
        return nullptr;
    }
    DispatchRef<CXMapFile> map(new CXMapFile);
    // A request to create tries a new file first; if that fails, the steps below still try to open
    // an existing one.
    if (request.create && map->CreateNew(request.name)) {
        ForceMapFileUpdate(*map);
        return map;
    }
    if (map->OpenExisting(request.name))
        return map;
    if (const QString damage = map->LoadError(); !damage.isEmpty()) {
        // A damaged file is never bound: binding it would write an empty map
        // over what the user still has there.
        map->SetModified(false);
        WriteOutputText(u"Error: The map file \"%1\" cannot be read and was left as it is: %2\r\n"_s.arg(
                            CXMapFile::FullPathForName(request.name), damage),
            OUTPUT_APPEND_TEXT);
        return nullptr;
    }
    // Reached only when opening failed without a load error, so a damaged file is not replaced by
    // a new one.
    if (request.createIfMissing && map->CreateNew(request.name))
        return map;
    // Nothing was opened, and the object is dropped on return; clearing its modified state leaves
    // its release nothing to save.
    map->SetModified(false);
    return nullptr;
}

} // namespace

QString MapFileKey(const QString& name)
{
    QString key = name.toLower();
    // The suffix counts wherever it stands in the name: "Prefs" becomes "prefs.map", and
    // "Old.map.bak" becomes "old.map.bak". An empty name stays empty, which GetMapFile turns down.
    if (!key.isEmpty() && !key.contains(u".map"_s))
        key += u".map"_s;
    return key;
}

CXMapFile* OpenMapFileObject(const COpenMapFileRequest& request)
{
    // Gives up the reference as a raw pointer so that it can travel as a message result. The
    // receiver has to adopt it exactly once, as GetMapFile does, or the object leaks.
    return MakeMapFile(request).Detach();
}

DispatchRef<CXMapFile> FindStoredMapFile(const QString& name)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return FindLocked(store, MapFileKey(name));
}

DispatchRef<CXMapFile> GetMapFile(bool create, const QString& name, bool createIfMissing)
{
    const QString key = MapFileKey(name);
    if (key.isEmpty())
        return nullptr;
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (DispatchRef<CXMapFile> found = FindLocked(store, key))
            return found;
    }
    // The file is looked for by the name as asked (its case matters on disk);
    // the store knows it by the lower-cased key.
    QString fileName = name;
    // The same test as in MapFileKey, so file name and key gain the suffix together: "Prefs" is
    // looked for as "Prefs.map" and stored as "prefs.map".
    if (!name.toLower().contains(u".map"_s))
        fileName += u".map"_s;
    COpenMapFileRequest request { create, createIfMissing, fileName };
    DispatchRef<CXMapFile> made;
    // The request lives on this stack frame, which is enough because the send returns only with
    // the result. The store is unlocked here, so the handling thread can use it meanwhile.
    if (HasMainFrame())
        made = DispatchRef<CXMapFile>::Adopt(reinterpret_cast<CXMapFile*>(
            SendMainFrameMessage(WM_IDE_OPEN_MAP_FILE, 0, reinterpret_cast<LParam>(&request))));
    // With a main frame, a null result is final and the file is not tried a second time on this
    // thread.
    if (!made && !HasMainFrame())
        made = MakeMapFile(request);
    if (!made)
        return nullptr;
    std::lock_guard lock(store.mutex);
    if (DispatchRef<CXMapFile> winner = FindLocked(store, key)) {
        // The clean state keeps the losing copy from writing over the file that the winner now
        // stands for. It is released after the lock, since it was declared before it.
        made->SetModified(false); // another thread stored this file first
        return winner;
    }
    store.objects.emplace(key, made);
    // Records the full path next to the key, so that a later request by path ends at this object
    // and does not open the file twice.
    store.aliases.insert_or_assign(made->LowerCasePath(), key);
    return made;
}

void SaveAllMapFiles()
{
    // The references collected here keep the objects alive while they are saved, even if the store
    // is emptied meanwhile, and no thread has to wait for the disk to use the store.
    std::vector<DispatchRef<CXMapFile>> maps;
    {
        Store& store = TheStore();
        std::lock_guard lock(store.mutex);
        for (const auto& entry : store.objects)
            maps.push_back(entry.second);
    }
    for (const DispatchRef<CXMapFile>& map : maps)
        map->Save();
}

DispatchRef<CXIndexFile> GetIndexFile(const QString& name, bool create)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        // Index files are searched by the name exactly as given, without the lower-casing and
        // suffix of MapFileKey, so two spellings make two entries.
        if (const auto found = store.indexFiles.find(name); found != store.indexFiles.end())
            return found->second;
    }
    DispatchRef<CXIndexFile> made(new CXIndexFile);
    if (!made->File().OpenExisting(name) && !(create && made->File().CreateNew(name)))
        return nullptr;
    std::lock_guard lock(store.mutex);
    return store.indexFiles.try_emplace(name, made)
        .first->second; // a file stored first by another thread wins
}

void FreeMapFileStore()
{
    std::unordered_map<QString, DispatchRef<CXMapFile>> objects;
    std::unordered_map<QString, DispatchRef<CXIndexFile>> indexFiles;
    {
        Store& store = TheStore();
        std::lock_guard lock(store.mutex);
        objects.swap(store.objects);
        indexFiles.swap(store.indexFiles);
        // The aliases lead to keys of the objects just taken out, so they go in the same locked
        // step. They hold only strings, and clearing them releases no file.
        store.aliases.clear();
    }
    // Released here, outside the lock: the last release saves the file.
}
