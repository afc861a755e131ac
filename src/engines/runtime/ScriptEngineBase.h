#pragma once

#include "platform/script/ScriptEngine.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <thread>
#include <vector>

namespace engines {

// The life of a script engine that both of our languages live the same way:
// the site, named items, top-level code held from the parse until the start
// and run then in order, the state changes the site hears of, the function
// ids, and the steps of Close. A language supplies its compiler, its
// interpreter's runs and calls, the interrupt it clears, and how its
// interpreter stops. Names of items and functions compare as the language
// compares them. Used on the thread that created it; only Interrupt() may
// come from elsewhere.
class ScriptEngineBase : public platform::ScriptEngine {
public:
    void SetScriptSite(platform::ScriptSiteCallbacks* site) final;
    bool AddNamedItem(const QString& name, unsigned flags) final;
    bool ParseScriptText(const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine) final;
    void SetScriptState(platform::ScriptState state) final;
    platform::ScriptState GetScriptState() const final;
    bool IsRunningOnCurrentThread() const final;
    std::optional<platform::ScriptFunctionId> GetFunctionId(const QString& name) final;
    QStringList FunctionNames() final;
    platform::ScriptCallStatus CallFunction(platform::ScriptFunctionId id,
        const std::vector<platform::Variant>& args, platform::Variant* result) final;
    void Close() final;

protected:
    enum class Outcome { Ok, Error, Interrupted };
    // One piece of compiled top-level code, run once.
    using TopLevelRun = std::function<Outcome()>;

    explicit ScriptEngineBase(Qt::CaseSensitivity nameCase) noexcept
        : m_nameCase(nameCase)
    {
    }

    // Closes without a word to the site, which may be going away itself:
    // what a language's destructor calls, while its interpreter still stands.
    void CloseQuietly();
    // Tells the site the engine closed, once, and lets go of it.
    void NotifyClosed();
    std::thread::id Thread() const noexcept { return m_thread; }
    // The line of the text at a 0-based index, without its line end; empty
    // past either end. What an error report shows of its source.
    static QString SourceLine(const QString& text, int index);

    // Makes the item's object (null when the site has none) a global name.
    virtual void DefineItem(const QString& name, platform::Dispatch* object, unsigned flags) = 0;
    // Compiles the text into its top-level run; a syntax error is reported to
    // the site and gives nothing.
    virtual std::optional<TopLevelRun> Compile(
        const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine)
        = 0;
    virtual bool HasFunction(const QString& name) = 0;
    // The top-level functions there are now, in the order they were defined.
    virtual QStringList DefinedFunctions() = 0;
    // Calls the top-level function of that name; nothing when there is none now.
    virtual std::optional<Outcome> Call(
        const QString& name, const std::vector<platform::Variant>& args, platform::Variant* result)
        = 0;
    virtual void ClearInterrupt() = 0;
    // Stops the interpreter once Close has cleared the engine's own state;
    // calls NotifyClosed when the interpreter is done.
    virtual void Shutdown() = 0;

    platform::ScriptSiteCallbacks* m_site = nullptr;
    int m_running = 0; // nested entries into script code on the engine's thread

private:
    void RunPending();

    const Qt::CaseSensitivity m_nameCase;
    platform::ScriptState m_state = platform::ScriptState::Uninitialized;
    QStringList m_itemNames;
    std::vector<TopLevelRun> m_pending; // parsed before the start
    // A function id is an index here; calls look the name up again, so a
    // function that later text redefines is called in its newest form.
    QStringList m_functions;
    const std::thread::id m_thread = std::this_thread::get_id();
};

} // namespace engines
