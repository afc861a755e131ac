#pragma once

#include "engines/jscript/Ast.h"
#include "engines/jscript/Realm.h"
#include "engines/jscript/Token.h"
#include "engines/runtime/ScriptEngineBase.h"
#include "platform/automation/Dispatch.h"

#include <functional>
#include <memory>
#include <vector>

namespace engines {

namespace jscript {
struct EngineLink;
}

// JScript on our own interpreter, behind the ScriptEngine interface: named
// items (with global members), text compiled with starting line numbers and
// its top-level code held until the engine starts, functions called by
// name, interrupts from any thread, and errors reported with JScript's
// numbers and texts, line, column and source line. Used on the thread that
// created it; only Interrupt() may come from elsewhere. Script values handed
// to the program are JsDispatch objects that answer failures once the engine
// closed or when called from another thread.
class JScriptEngine final : public ScriptEngineBase, public jscript::RealmHost {
public:
    JScriptEngine();
    ~JScriptEngine() override;

    // Registers the engine under "JScript", "JavaScript" and "ECMAScript".
    static void Register();

    QString Language() const override;
    void Interrupt() override;
    platform::DispatchPtr GetScriptDispatch() override;
    platform::DispatchPtr NewExpandoObject() override;

    jscript::Value CreateObject(jscript::Realm& realm, const QString& className) override;

    // Runs script code for the program (a JsDispatch member or call): a
    // thrown error comes back as DISP_E_EXCEPTION with its number and text,
    // and is reported to the site too when no script of this engine was
    // running, since nobody else would see it.
    platform::HResult RunForProgram(const std::function<void()>& work, platform::ExcepInfo* exception);

    jscript::Realm& GetRealm() noexcept { return *m_realm; }
    const std::shared_ptr<jscript::EngineLink>& Link() const noexcept { return m_link; }

private:
    // Counts nested entries into script code; the outermost one clears a
    // stop that has done its work.
    class Entry {
    public:
        explicit Entry(JScriptEngine& engine);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        JScriptEngine& m_engine;
        RunningScope m_running;
    };

    void DefineItem(const QString& name, platform::Dispatch* object, unsigned flags) override;
    std::optional<TopLevelRun> Compile(
        const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine) override;
    bool HasFunction(const QString& name) override;
    QStringList DefinedFunctions() override;
    std::optional<Outcome> Call(
        const QString& name, const std::vector<platform::Variant>& args, platform::Variant* result) override;
    void ClearInterrupt() override;
    void Shutdown() override;

    template <class F> Outcome Guarded(F&& work);
    void Report(const jscript::ScriptException& exception);
    void ReportCompileError(
        const jscript::SyntaxError& error, const QString& text, std::uintptr_t cookie, std::uint32_t line);
    // Number, text and program code of an error value.
    void Describe(
        const jscript::Value& value, std::int32_t& number, QString& description, std::uint16_t& code);
    void ToExcepInfo(const jscript::Value& value, platform::ExcepInfo* exception);
    void FinishClose();

    std::unique_ptr<jscript::Realm> m_realm;
    std::shared_ptr<jscript::EngineLink> m_link;
    bool m_closing = false; // Close came while script code ran
};

} // namespace engines
