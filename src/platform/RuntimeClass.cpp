/*
 * Looks up class records by name and loads them when a name is not registered yet. Two
 * process-wide tables, each under its own mutex, hold the records and the loaders. Find searches
 * the records, takes a loader from the other table, runs it with neither lock held and searches
 * again, so a loader can itself call Register.
 */
#include "platform/RuntimeClass.h"

#include "platform/RuntimeClassOnDemand.h"

namespace platform {

namespace {

// The loaders of the names registered on demand, apart from the records
// themselves so that a lookup never holds the registry's lock while loading.
struct OnDemandLoaders {
    std::mutex mutex;
    std::unordered_map<std::string, std::function<void()>> loaders; // guarded by mutex
};

OnDemandLoaders& Loaders()
{
    static OnDemandLoaders loaders;
    return loaders;
}

// Gives a copy, so the loader can run after the lock is released; an empty function means the name
// has none.
std::function<void()> LoaderOf(const std::string& key)
{
    OnDemandLoaders& table = Loaders();
    std::lock_guard lock(table.mutex);
    const auto it = table.loaders.find(key);
    return it == table.loaders.end() ? std::function<void()>() : it->second;
}

} // namespace

void RegisterRuntimeClassesOnDemand(const QStringList& classNames, const std::function<void()>& load)
{
    OnDemandLoaders& table = Loaders();
    std::lock_guard lock(table.mutex);
    for (const QString& name : classNames)
        table.loaders.insert_or_assign(name.toStdString(), load);
}

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& other) const noexcept
{
    // The walk starts at this record, so a class counts as derived from itself; records are
    // compared by address, not by name.
    for (const RuntimeClass* current = this; current; current = current->base) {
        if (current == &other)
            return true;
    }
    return false;
}

std::unique_ptr<Object> RuntimeClass::CreateObject() const
{
    return create ? create() : nullptr;
}

void Object::Serialize(Archive&)
{
}

RuntimeClassRegistry& RuntimeClassRegistry::Instance()
{
    static RuntimeClassRegistry registry;
    return registry;
}

bool RuntimeClassRegistry::Register(const RuntimeClass& runtimeClass)
{
    std::lock_guard lock(m_mutex);
    // emplace leaves an existing entry alone: registering the same record again succeeds, while a
    // different record under that name gives false and the first one stays.
    const auto [it, inserted] = m_classes.emplace(runtimeClass.className, &runtimeClass);
    return inserted || it->second == &runtimeClass;
}

const RuntimeClass* RuntimeClassRegistry::Find(QStringView className) const
{
    const std::string key = className.toLatin1().toStdString();
    const auto registered = [&]() -> const RuntimeClass* {
        std::lock_guard lock(m_mutex);
        const auto it = m_classes.find(key);
        return it == m_classes.end() ? nullptr : it->second;
    };
    if (const RuntimeClass* found = registered())
        return found;
    const std::function<void()> load = LoaderOf(key);
    if (!load)
        return nullptr;
    load();
    return registered();
}

QStringList RuntimeClassRegistry::Names() const
{
    QStringList names;
    std::lock_guard lock(m_mutex);
    for (const auto& [name, record] : m_classes)
        names += QString::fromStdString(name);
    // The hash map has no fixed order, so sorting keeps the result stable.
    names.sort();
    return names;
}

} // namespace platform
