#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CScriptCacheEntry;

// The program-wide script cache and the calls through which every part of the
// program runs a script's functions by path: DoCommand and DoUpdate of command
// scripts, OnEvent and OnNotify of event scripts, OnClick of output click
// handlers and any named function. A missing function is not an error: the
// call does nothing and answers false. Around every call the count of script
// calls in progress is kept (EnterScriptCall/LeaveScriptCall), so that edits
// made during one outermost call undo as one step. Once the clean-up stopped
// scripting every call answers false at once. Any thread; see
// CScriptCacheEntry for which thread runs the cached engine.

// Arguments are given as pointers: null when not given. Where several
// optional arguments may be given, the list ends at the first one missing.
using OptionalArg = const platform::Variant*;

// Scripting state of the whole program. Stopped is set once, at the end of
// the clean-up; from then on nothing is loaded or called.
bool IsScriptingStopped();
void SetScriptingStopped();
bool IsTraceScripts();
void SetTraceScripts(bool trace);
int DoCommandsInProgress();

// The path as a file that exists: as given (either separator), or matched
// without regard to case when it names one of the program's own files.
std::optional<QString> ResolveScriptFile(const QString& path);

// Cache entries by path (compared without regard to case).
void ReserveScriptCache(int buckets);
std::shared_ptr<CScriptCacheEntry> LookupScriptCacheEntry(const QString& path);
// The path's entry, made (owned by the calling thread) when there is none;
// null after scripting stopped or for an empty path.
std::shared_ptr<CScriptCacheEntry> GetScriptCacheEntry(const QString& path);
void AddScriptCacheEntry(const QString& path, std::shared_ptr<CScriptCacheEntry> entry);
// Closes every cached engine and empties the cache.
void DeleteAllScriptCacheEntries();
int ScriptCacheSize();
// A `.script` file was saved or changed: its cached script loads again on
// next use.
void InvalidateCachedScript(const QString& path);

// The keystroke macro recorder as RunDoCommand sees it: command-script calls
// made while a macro is being recorded become lines of the macro's script.
class IDoCommandRecorder {
public:
    virtual ~IDoCommandRecorder() = default;
    // Recording and not paused.
    virtual bool IsRecordingScripts() const = 0;
    virtual void AppendScript(const QString& line) = 0;
};
// The active one comes from the script host's links (ScriptHostLinks.h).
// The macro line of one command call: the path relative to the Tools folder
// when it lies inside it, as JScript string literals.
QString FormatRecordedDoCommand(
    const QString& path, int id, const QString& dataText, const QString& toolsFolder);

// The script host can run scripts: an engine is registered and scripting
// has not stopped.
bool IsScriptHostAvailable();

// For WM_IDE_LOAD_SCRIPT_ENTRY: a new entry (not entered in the cache, owned
// by the caller) with its script loaded and started, tracing off meanwhile;
// null for an empty path.
std::unique_ptr<CScriptCacheEntry> LoadScriptEntry(const QString& path);

void DoNotRecordDoCommand(const QString& path);
bool IsDoNotRecordPath(const QString& path);
void ClearDoNotRecordPaths();

// True when the script's engine could be had (also when it has no DoCommand).
bool RunDoCommand(
    const QString& path, int id, OptionalArg data = nullptr, bool lookUpAgain = false, bool mayRecord = true);
// Calls DoUpdate(cmdUI) with the caller's command-update object; true when
// DoUpdate was called (the caller enables the item when the script did not
// decide).
bool RunDoUpdate(const QString& path, const platform::Variant& cmdUI);
bool InvokeOnEvent(const QString& path, platform::Variant* result, OptionalArg arg = nullptr);
bool InvokeOnEventArgsFor(CScriptCacheEntry* entry, platform::Variant* result, OptionalArg a1 = nullptr,
    OptionalArg a2 = nullptr, OptionalArg a3 = nullptr, OptionalArg a4 = nullptr);
// OnEvent with up to five arguments, its result read as a boolean.
bool InvokeOnEventArgs5For(CScriptCacheEntry* entry, OptionalArg a1 = nullptr, OptionalArg a2 = nullptr,
    OptionalArg a3 = nullptr, OptionalArg a4 = nullptr, OptionalArg a5 = nullptr);
bool InvokeOnNotify(const QString& path, OptionalArg arg = nullptr);
bool InvokeOnNotifyText(const QString& path, const QString& text, OptionalArg arg = nullptr);
// OnNotify(a1, a2) or (a1, a2, a3) when a3 is given; a1 and a2 empty when not given.
bool InvokeOnNotifyArgs(const QString& path, OptionalArg a1, OptionalArg a2, OptionalArg a3 = nullptr);
// True when the script has OnNotify, whatever the call did.
bool InvokeOnNotifyFor(CScriptCacheEntry* entry, OptionalArg a1 = nullptr, OptionalArg a2 = nullptr);
// OnClick(text, association); the script's result as a boolean, with the
// association's key and value.
bool InvokeOnClick(const QString& path, const QString& text, QString& key, int& value);
bool InvokeScriptFunction(
    const QString& functionName, const QString& path, platform::Variant* result, OptionalArg arg = nullptr);
// How a call of a script function by path ended: no script (it is missing,
// does not load, or scripting is stopped), no function of that name, a
// failure the script reported, or success.
enum class ScriptCallOutcome { NoScript, NoFunction, Failed, Succeeded };
// InvokeScriptFunction, telling why a call did not succeed.
ScriptCallOutcome CallScriptFunction(
    const QString& functionName, const QString& path, platform::Variant* result, OptionalArg arg = nullptr);
// `args` holds `count` arguments in dispatch order: args[0] is the last one.
bool InvokeScriptFunctionArgs(const QString& path, const QString& functionName, platform::Variant* result,
    const platform::Variant* args, int count);
