/*
 * Keeps a process-wide table of script engine factories by language name, and for each thread a
 * pointer to the engine now running on it. Create looks a factory up and calls it, while
 * RunningScope sets the pointer for its lifetime.
 */
#include "platform/script/ScriptEngine.h"

#include <QHash>
#include <mutex>

namespace platform {

namespace {

// Factories are shared by value under the lock and called outside it, so a
// factory that is slow (or registers something itself) never blocks others.
struct Registry {
    std::mutex lock;
    QHash<QString, std::shared_ptr<ScriptEngineFactory>> factories; // key: lower-cased name
};

Registry& TheRegistry()
{
    // Built on first use, so registering works even during the start-up of other static objects.
    static Registry registry;
    return registry;
}

QString Key(const QString& languageName)
{
    return languageName.trimmed().toLower();
}

thread_local ScriptEngine* t_runningEngine = nullptr;

} // namespace

ScriptEngine* ScriptEngine::RunningOnThisThread() noexcept
{
    return t_runningEngine;
}

ScriptEngine::RunningScope::RunningScope(ScriptEngine* engine) noexcept
    : m_previous(t_runningEngine)
{
    t_runningEngine = engine;
}

ScriptEngine::RunningScope::~RunningScope()
{
    // Scopes nest: when engine A runs B, the end of B's scope makes A current again. They must end
    // in reverse order on the thread that made them.
    t_runningEngine = m_previous;
}

void ScriptEngineRegistry::Register(const QStringList& languageNames, ScriptEngineFactory factory)
{
    auto shared = std::make_shared<ScriptEngineFactory>(std::move(factory));
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // All the names share one factory, and a name already present gets the new one.
    for (const QString& name : languageNames)
        registry.factories.insert(Key(name), shared);
}

void ScriptEngineRegistry::Unregister(const QStringList& languageNames)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    for (const QString& name : languageNames)
        registry.factories.remove(Key(name));
}

bool ScriptEngineRegistry::IsRegistered(const QString& languageName)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return registry.factories.contains(Key(languageName));
}

std::unique_ptr<ScriptEngine> ScriptEngineRegistry::Create(const QString& languageName)
{
    std::shared_ptr<ScriptEngineFactory> factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        factory = registry.factories.value(Key(languageName));
    }
    // An unknown name gives a null pointer, and a registered factory may itself be empty; both
    // give no engine.
    if (!factory || !*factory)
        return nullptr;
    return (*factory)();
}

} // namespace platform
