#pragma once

#include "engines/runtime/ScriptEngineBase.h"

#include <memory>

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
class VBScriptEngine : public ScriptEngineBase {
public:
    VBScriptEngine();
    ~VBScriptEngine() override;

    QString Language() const override;
    void Interrupt() override;

private:
    class Host;

    void DefineItem(const QString& name, platform::Dispatch* object, unsigned flags) override;
    std::optional<TopLevelRun> Compile(
        const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine) override;
    bool HasFunction(const QString& name) override;
    QStringList DefinedFunctions() override;
    std::optional<Outcome> Call(
        const QString& name, const std::vector<platform::Variant>& args, platform::Variant* result) override;
    void ClearInterrupt() override;
    void Shutdown() override;

    // Runs script code, turning what it raises into a report to the site.
    template <class F> Outcome Guarded(F&& work);
    void Report(const vbscript::ScriptException& e, bool compilation);

    std::unique_ptr<Host> m_host;
    std::unique_ptr<vbscript::Interpreter> m_interp;
};

// Registers the engine under "VBScript" in the engine registry.
void RegisterVBScriptEngine();

} // namespace engines
