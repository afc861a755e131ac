#pragma once

#include "engines/jscript/LegacySyntax.h"
#include "platform/automation/Variant.h"
#include "platform/script/ScriptEngine.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QJSEngine;

namespace platform {
struct ExcepInfo;
}

namespace engines {

class HostBridge;
class JScriptRuntime;
struct EngineLink;
struct JsErrorInfo;

// JScript on Qt's JavaScript engine. One QJSEngine per JScriptEngine, created
// and used on the thread that created this object; only Interrupt() may come
// from elsewhere. Program objects reach scripts through HostBridge (proxies
// over platform::Dispatch); script values reach the program as
// JsObjectDispatch objects that stay valid (but answer failures) after Close.
// Texts pass the legacy pre-pass before the engine sees them (see
// LegacySyntax); JScriptRuntime supplies what the engine lacks. Error reports
// carry JScript's number and text, the line in the numbering given to
// ParseScriptText, the column where the engine knows it (syntax errors) and
// the source line text.
class JScriptEngine final : public platform::ScriptEngine {
public:
    JScriptEngine();
    ~JScriptEngine() override;

    // Registers the engine under "JScript", "JavaScript" and "ECMAScript".
    static void Register();
    static QStringList LanguageNames();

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
    platform::DispatchPtr GetScriptDispatch() override;
    platform::DispatchPtr NewExpandoObject() override;

    // Calls a script value (a function, or a member function with `self`) for
    // the program: used by JsObjectDispatch on the engine's thread. A thrown
    // error comes back as DISP_E_EXCEPTION; it is also reported to the site when
    // no script code of this engine was running (nobody else would see it).
    platform::HResult CallValue(const QJSValue& function, const QJSValue& self,
        const std::vector<platform::Variant>& args, platform::Variant* result,
        platform::ExcepInfo* exception);
    // Reads a member of a script object for the program, running its getter
    // if it has one; a thrown error is handled as for CallValue.
    platform::HResult ReadValue(
        const QJSValue& object, const QString& name, QJSValue& value, platform::ExcepInfo* exception);

    QJSEngine& Js() { return *m_js; }
    HostBridge& Bridge() { return *m_bridge; }
    const std::shared_ptr<EngineLink>& Link() const { return m_link; }

private:
    struct ParsedText {
        QString tag; // the engine's file name for the text: "part<n>"
        std::uintptr_t sourceContext = 0;
        std::uint32_t startingLine = 1;
        QString original; // as given
        RewrittenSource source; // what the engine runs
        QStringList lines; // of the original
    };

    // Counts nested entries into script code and clears a finished stop at the
    // outermost one, so a Stop aimed at a running script never leaks into the
    // next call.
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

    // The end of a CallValue or ReadValue that threw or was stopped: fills
    // `exception` and reports the error when `outermost`.
    platform::HResult FailedCall(bool outermost, platform::ExcepInfo* exception);
    bool CheckSyntax(const ParsedText& parsed);
    bool Run(const ParsedText& parsed);
    void RunWaitingTexts();
    bool IsStarted() const;
    bool IsStopping() const;
    void ReportError(const QJSValue& error, const QStringList& stackTrace);
    // `line` counts from the text's first line (0), `column` in its own line.
    void ReportCompileError(const ParsedText& parsed, const JsErrorInfo& info, int line, int column);
    const ParsedText* FindText(const QString& fileName) const;

    std::unique_ptr<QJSEngine> m_js;
    std::unique_ptr<JScriptRuntime> m_runtime;
    std::unique_ptr<HostBridge> m_bridge;
    std::shared_ptr<EngineLink> m_link; // shared with every JsObjectDispatch of this engine
    platform::ScriptSiteCallbacks* m_site = nullptr;
    const std::thread::id m_thread;
    std::atomic<platform::ScriptState> m_state { platform::ScriptState::Uninitialized };
    int m_depth = 0; // entries into script code under way (engine thread only)
    std::vector<std::unique_ptr<ParsedText>> m_texts; // every text given, in order
    std::size_t m_waiting = 0; // m_texts[m_waiting..] have not run yet
    QStringList m_itemNames;
    QStringList m_functionNames; // index = ScriptFunctionId
};

} // namespace engines
