#pragma once

#include "platform/script/ScriptEngine.h"

#include <memory>
#include <thread>
#include <vector>

namespace engines {

namespace vbscript {
class Interpreter;
struct Procedure;
struct SourceUnit;
class ScriptException;
} // namespace vbscript

// The VBScript engine behind the ScriptEngine interface: named items (with
// global members), text parsed with starting line numbers, top-level code held
// until the engine is started, functions called by name, interrupts from any
// thread, and errors reported with the language's numbers, texts and source
// position. Created through the engine registry ("VBScript"); used on the
// thread that created it.
class VBScriptEngine : public platform::ScriptEngine {
public:
    VBScriptEngine();
    ~VBScriptEngine() override;

    QString Language() const override;
    void SetScriptSite(platform::ScriptSiteCallbacks* site) override;
    bool AddNamedItem(const QString& name, unsigned flags) override;
    bool ParseScriptText(
        const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine) override;
    void SetScriptState(platform::ScriptState state) override;
    platform::ScriptState GetScriptState() const override;
    bool IsRunningOnCurrentThread() const override;
    void Interrupt() override;
    std::optional<platform::ScriptFunctionId> GetFunctionId(const QString& name) override;
    platform::ScriptCallStatus CallFunction(platform::ScriptFunctionId id,
        const std::vector<platform::Variant>& args, platform::Variant* result) override;
    void Close() override;

private:
    class Host;
    enum class Outcome { Ok, Error, Interrupted };

    // Runs script code, turning what it raises into a report to the site.
    template <class F> Outcome Guarded(F&& work);
    void Report(const vbscript::ScriptException& e, bool compilation);
    void RunPending();

    std::unique_ptr<Host> m_host;
    std::unique_ptr<vbscript::Interpreter> m_interp;
    platform::ScriptSiteCallbacks* m_site = nullptr;
    platform::ScriptState m_state = platform::ScriptState::Uninitialized;
    std::vector<QString> m_itemNames;
    // Parsed before the engine started; their top-level code runs then.
    std::vector<vbscript::SourceUnit*> m_pending;
    // A function id is an index here; calls look the name up again, so a
    // function that later text redefines is called in its newest form.
    std::vector<QString> m_functions;
    int m_running = 0;
    const std::thread::id m_thread = std::this_thread::get_id();
};

// Registers the engine under "VBScript" in the engine registry.
void RegisterVBScriptEngine();

} // namespace engines
