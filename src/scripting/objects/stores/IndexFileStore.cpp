#include "scripting/objects/stores/IndexFileStore.h"

#include "scripting/objects/stores/IndexFile.h"

#include <mutex>
#include <unordered_map>

using namespace platform;

namespace {

struct Store {
    std::mutex mutex;
    std::unordered_map<QString, DispatchRef<CXIndexFile>> files; // guarded by mutex; the name as asked
};

Store& TheStore()
{
    static Store store;
    return store;
}

} // namespace

DispatchRef<CXIndexFile> GetIndexFile(const QString& name, bool create)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (const auto found = store.files.find(name); found != store.files.end())
            return found->second;
    }
    DispatchRef<CXIndexFile> made(new CXIndexFile);
    if (!made->File().OpenExisting(name) && !(create && made->File().CreateNew(name)))
        return nullptr;
    std::lock_guard lock(store.mutex);
    return store.files.try_emplace(name, made).first->second; // a file stored first by another thread wins
}

void FreeIndexFileStore()
{
    std::unordered_map<QString, DispatchRef<CXIndexFile>> files;
    {
        std::lock_guard lock(TheStore().mutex);
        files.swap(TheStore().files);
    }
    // Released here, outside the lock: the last release saves the file.
}
