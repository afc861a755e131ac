#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Variant;
class Dispatch;

// Flags of a named item, with the values the script sites have always used, so
// that a table written as 0x4E reads the same here.
enum ScriptItemFlag : unsigned {
    ScriptItemIsVisible = 0x02,
    ScriptItemIsSource = 0x04,
    // Every member of the item's object is also a global name of the script:
    // `alert(x)` means `Host.alert(x)`.
    ScriptItemGlobalMembers = 0x08,
    ScriptItemIsPersistent = 0x40,
};

enum class ScriptState {
    Uninitialized, // created, no site yet
    Initialized, // site set; items may be added and text parsed (its top-level code waits)
    Started, // deferred top-level code has run; not connected
    Connected, // deferred top-level code has run; functions may be called
    Closed, // Close() was called; nothing runs any more
};

// Line numbers given to ParseScriptText and reported in errors: the part's
// 1-based position in the site's list in the high 16 bits, the first line of the
// part's text (from 1) in the low 16 bits. An error on the k-th line of the text
// (from 0) is reported as start + k.
constexpr std::uint32_t MakeScriptLineNumber(int partIndex, int firstLine) noexcept
{
    return (static_cast<std::uint32_t>(partIndex) << 16) + static_cast<std::uint32_t>(firstLine);
}
constexpr int ScriptLinePart(std::uint32_t line) noexcept
{
    return static_cast<int>(line >> 16);
}
// The low word is a signed 16-bit number, so a text that starts before line 1
// of its file still reports a sensible (negative) line.
constexpr int ScriptLineInPart(std::uint32_t line) noexcept
{
    return static_cast<std::int16_t>(line & 0xFFFF);
}

// One error as the engine reports it to its site: a syntax error while parsing,
// or a run-time error (an uncaught exception, including host errors with code
// 1000) while running top-level code or a called function.
struct ScriptError {
    // 16-bit error code: 1000 for an uncaught host error, 0 when the engine's
    // own error has none (the site then prints the short "Script Error:" form).
    int code = 0;
    // The full error number as scripts see it (`e.number`), 0 when none.
    std::int32_t number = 0;
    QString description;
    // Who raised it, e.g. "JScript compilation error" or "JScript runtime error".
    QString source;
    // The cookie given with the text that holds the error (0 for plain text).
    std::uintptr_t sourceContext = 0;
    // In the numbering given to ParseScriptText; 0 when the engine cannot tell.
    std::uint32_t line = 0;
    // 0-based character position in the line; 0 when the engine cannot tell.
    int column = 0;
    // The text of the source line, without its line end; empty when unknown.
    QString lineText;
};

// What the site answers to its engine. Implemented by the script site; called
// on the engine's thread only.
class ScriptSiteCallbacks {
public:
    virtual ~ScriptSiteCallbacks() = default;
    // The object of a named item (case-insensitive name), or null when the site
    // has none. The site keeps the object alive for as long as the engine is
    // open; the engine may keep the pointer until Close().
    virtual Dispatch* GetItemObject(const QString& name) = 0;
    virtual void OnStateChange(ScriptState state) = 0;
    virtual void OnScriptError(const ScriptError& error) = 0;
};

// Result of calling a script function from the program.
enum class ScriptCallStatus {
    Ok,
    UnknownName, // no such function (or the id is not one the engine gave out)
    Exception, // the script raised an error; it was reported through OnScriptError
    Interrupted, // the script was stopped while the call ran
    NotConnected, // the engine is closed or its top-level code has not run
};

// Identifier of a top-level function for the lifetime of one engine. Never
// negative; the script cache keeps -10000 for "not resolved".
using ScriptFunctionId = std::int32_t;

// One script engine: the text of one script (and its includes) in one language.
// Created through ScriptEngineRegistry, used only on the thread that created it,
// except Interrupt(), which any thread may call at any time (also from inside a
// host call that the script made). Call order: SetScriptSite, AddNamedItem for
// each item, ParseScriptText for each part, SetScriptState(Connected), then
// GetFunctionId/CallFunction as often as needed, Close.
class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // The language name the engine was registered under ("JScript", "VBScript").
    virtual QString Language() const = 0;

    virtual void SetScriptSite(ScriptSiteCallbacks* site) = 0;
    // Registers a named item; its object is fetched from the site by name.
    // Returns false for an empty or duplicate name or when no site is set.
    virtual bool AddNamedItem(const QString& name, unsigned flags) = 0;

    // Compiles text into the global scope. Before the engine is started its
    // top-level code waits until SetScriptState(Started or Connected); once
    // started it runs at once. A syntax error is reported through
    // OnScriptError before this returns false; a run-time error of code that
    // ran at once is reported too and also returns false.
    virtual bool ParseScriptText(
        const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine)
        = 0;

    // Moves to Started or Connected (running waiting top-level code in order and
    // reporting the change through OnStateChange before it returns), or Closed.
    virtual void SetScriptState(ScriptState state) = 0;
    virtual ScriptState GetScriptState() const = 0;

    // Whether the calling thread is inside script code of this engine right now.
    virtual bool IsRunningOnCurrentThread() const = 0;

    // Stops the running script at the next opportunity; scripts cannot catch
    // it. Safe from any thread. The stop holds until the next ParseScriptText
    // or CallFunction begins.
    virtual void Interrupt() = 0;

    // Top-level function lookup; the name is compared as the language does
    // (JScript: exactly; VBScript: without regard to case).
    virtual std::optional<ScriptFunctionId> GetFunctionId(const QString& name) = 0;
    // The script's top-level functions as the script spells them, in the
    // order they were defined; none when the engine is closed. An engine that
    // cannot list them gives none.
    virtual QStringList FunctionNames() { return {}; }
    // Calls a top-level function with its arguments in script order (the first
    // argument first). `result` may be null when the caller wants none.
    virtual ScriptCallStatus CallFunction(
        ScriptFunctionId id, const std::vector<Variant>& args, Variant* result)
        = 0;

    // Drops the script and its items; the engine cannot run again.
    virtual void Close() = 0;

    // The script's global scope as an object the program can call by name
    // (functions and variables), null when the engine is closed or has none.
    virtual DispatchPtr GetScriptDispatch() { return nullptr; }
    // A new object of the script's own kind that scripts may extend and
    // enumerate freely and the program reaches by name; null when the language
    // has no such objects. Engine thread only.
    virtual DispatchPtr NewExpandoObject() { return nullptr; }

    // The engine whose script code is running on the calling thread (the
    // innermost one when engines call each other), or null. Host objects use it
    // to make values of the calling script's kind.
    static ScriptEngine* RunningOnThisThread() noexcept;

protected:
    // Engines hold one while their script code runs on the thread.
    class RunningScope {
    public:
        explicit RunningScope(ScriptEngine* engine) noexcept;
        ~RunningScope();
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        ScriptEngine* m_previous;
    };
};

using ScriptEngineFactory = std::function<std::unique_ptr<ScriptEngine>()>;

// Process-wide table of engine factories by language name (compared without
// regard to case). Engines register once at start-up; any thread may create.
class ScriptEngineRegistry {
public:
    // Registers the factory under every given name, replacing older ones.
    static void Register(const QStringList& languageNames, ScriptEngineFactory factory);
    static void Unregister(const QStringList& languageNames);
    static bool IsRegistered(const QString& languageName);
    // A new engine, or null when no engine is registered for the name.
    static std::unique_ptr<ScriptEngine> Create(const QString& languageName);
};

} // namespace platform
