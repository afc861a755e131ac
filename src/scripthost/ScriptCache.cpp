/*
 * Calls script functions through a map from lower-cased path to shared entry. A call by path
 * checks the stop flag, finds or makes the entry, takes an engine from it, turns the function name
 * into an identifier and runs it; the wrapper then reduces the outcome to its own answer. Calls
 * that already have an entry skip the map and join at the engine step. One mutex guards the map
 * and the set of unrecorded paths, and it is not held while a script function runs, so a script
 * may call back into the cache.
 */
#include "scripthost/ScriptCache.h"

#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "base/ScriptCalls.h"
#include "base/ScriptLiterals.h"
#include "platform/PathHelpers.h"
#include "platform/automation/AutomationObject.h"
#include "scripthost/EntryFunctions.h"
#include "scripthost/ScriptCacheEntry.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptSite.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// These are read and written without the cache's mutex, hence atomic.
std::atomic<bool> g_scriptingStopped { false };
std::atomic<bool> g_traceScripts { false };
std::atomic<int> g_doCommandsInProgress { 0 };
void RecordDoCommand(const QString& path, int id, OptionalArg data, bool mayRecord)
{
    const auto activeRecorder = ScriptHostLinks().activeRecorder;
    IDoCommandRecorder* recorder = activeRecorder ? activeRecorder() : nullptr;
    if (!recorder || !mayRecord || !recorder->IsRecordingScripts() || IsDoNotRecordPath(path))
        return;
    // Missing data becomes an empty text, which makes the recorded line leave out the third
    // argument.
    const QString dataText = data ? VariantToString(*data, QString()) : QString();
    recorder->AppendScript(FormatRecordedDoCommand(path, id, dataText, GetToolsFolder()));
}

struct Cache {
    // Guards both containers below. It is not recursive, so code holding it must not call another
    // function that takes it.
    std::mutex lock;
    QHash<QString, std::shared_ptr<CScriptCacheEntry>> entries; // key: lower-cased path
    QSet<QString> doNotRecord; // lower-cased paths
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

QString Key(const QString& path)
{
    // Only case is folded; separators stay as given, so a path written with the other separator
    // has a key of its own.
    return path.toLower();
}

// The given arguments up to the first one missing.
std::vector<Variant> ArgumentsUntilMissing(std::initializer_list<OptionalArg> args)
{
    std::vector<Variant> list;
    // Arguments after a gap are dropped, even when given: (a, null, c) yields just (a).
    for (OptionalArg arg : args) {
        if (!arg)
            break;
        list.push_back(*arg);
    }
    return list;
}

// One call of a script function through an entry. `cachedId` is the entry's
// remembered identifier for the name, or null to resolve at every call; it is
// only used with the cached engine, never with a temporary one.
ScriptCallOutcome CallFunction(CScriptCacheEntry& entry, const QString& name, ScriptFunctionId* cachedId,
    const std::vector<Variant>& args, Variant* result, bool lookUpAgain = false)
{
    // Must come before the remembered identifier is read, because loading or reloading the script
    // resets the entry's identifiers to Unresolved. The use also carries the site, so it stays in
    // scope until the call has returned.
    const CScriptUse use = entry.GetScriptDispatch();
    if (!use)
        return ScriptCallOutcome::NoScript;
    std::optional<ScriptFunctionId> id;
    if (cachedId && !use.isTemporary) {
        // A name that was not found stays Unresolved and is therefore searched for again at the
        // next call; a found one is reused until the script is reloaded or the caller asks for a
        // new lookup.
        if (*cachedId == CScriptCacheEntry::Unresolved || lookUpAgain)
            *cachedId = FindScriptFunction(*use.engine, name).value_or(CScriptCacheEntry::Unresolved);
        if (*cachedId != CScriptCacheEntry::Unresolved)
            id = *cachedId;
    } else {
        id = FindScriptFunction(*use.engine, name);
    }
    if (!id)
        return ScriptCallOutcome::NoFunction;
    // Nothing may return between this and LeaveScriptCall, or the count of calls in progress would
    // stay raised.
    EnterScriptCall();
    const ScriptCallStatus status = use.engine->CallFunction(*id, args, result);
    LeaveScriptCall();
    return status == ScriptCallStatus::Ok ? ScriptCallOutcome::Succeeded : ScriptCallOutcome::Failed;
}

// The identifier is passed as a pointer to member because the entry it belongs to is known only
// after the lookup; null stands for functions without a remembered identifier.
ScriptCallOutcome CallByPath(const QString& path, const QString& name,
    ScriptFunctionId CScriptCacheEntry::*cachedId, const std::vector<Variant>& args, Variant* result)
{
    if (IsScriptingStopped())
        return ScriptCallOutcome::NoScript;
    // This shared pointer keeps the entry alive during the call even if the cache is emptied
    // meanwhile.
    const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(path);
    if (!entry)
        return ScriptCallOutcome::NoScript;
    return CallFunction(*entry, name, cachedId ? &((*entry).*cachedId) : nullptr, args, result);
}

} // namespace

bool IsScriptingStopped()
{
    return g_scriptingStopped;
}
void SetScriptingStopped()
{
    g_scriptingStopped = true;
}
bool IsTraceScripts()
{
    return g_traceScripts;
}
void SetTraceScripts(bool trace)
{
    g_traceScripts = trace;
}
int DoCommandsInProgress()
{
    return g_doCommandsInProgress;
}

std::optional<QString> ResolveScriptFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString normalized = PathHelpers::NormalizeSeparators(path);
    // A folder does not count as a file here, so its path goes on to the program-file lookup,
    // whose result must pass the same test.
    if (QFileInfo(normalized).isFile())
        return normalized;
    std::optional<QString> found = PathHelpers::FindProgramFile(normalized);
    if (found && QFileInfo(*found).isFile())
        return found;
    return std::nullopt;
}

void ReserveScriptCache(int buckets)
{
    std::lock_guard guard(TheCache().lock);
    TheCache().entries.reserve(buckets);
}

std::shared_ptr<CScriptCacheEntry> LookupScriptCacheEntry(const QString& path)
{
    if (IsScriptingStopped())
        return nullptr;
    std::lock_guard guard(TheCache().lock);
    // An absent key yields a null pointer. The copy returned keeps the entry alive after the mutex
    // is released.
    return TheCache().entries.value(Key(path));
}

std::shared_ptr<CScriptCacheEntry> GetScriptCacheEntry(const QString& path)
{
    if (IsScriptingStopped() || path.isEmpty())
        return nullptr;
    if (std::shared_ptr<CScriptCacheEntry> entry = LookupScriptCacheEntry(path))
        return entry;
    // Made before the mutex is taken and declared before the guard, so an entry that loses the
    // race is also destroyed after the mutex is released. Making one loads no script.
    auto made = std::make_shared<CScriptCacheEntry>(path);
    // Two threads may make an entry at once: the first one stored wins and
    // both use it, so no entry is lost or replaced while in use.
    std::lock_guard guard(TheCache().lock);
    // Indexing inserts a null pointer for an absent key, which the next test fills. The reference
    // is good only under the mutex; the return copies it before the guard ends.
    std::shared_ptr<CScriptCacheEntry>& stored = TheCache().entries[Key(path)];
    if (!stored)
        stored = std::move(made);
    return stored;
}

void AddScriptCacheEntry(const QString& path, std::shared_ptr<CScriptCacheEntry> entry)
{
    std::lock_guard guard(TheCache().lock);
    // Replaces an entry already stored for the path, unlike GetScriptCacheEntry, which keeps the
    // first one.
    TheCache().entries.insert(Key(path), std::move(entry));
}

void DeleteAllScriptCacheEntries()
{
    // The entries are moved out under the mutex and closed after its release, so closing an engine
    // can reach the cache again without a deadlock.
    QHash<QString, std::shared_ptr<CScriptCacheEntry>> entries;
    {
        std::lock_guard guard(TheCache().lock);
        entries.swap(TheCache().entries);
    }
    // Released explicitly because a caller may still hold the entry, in which case emptying the
    // map alone would not destroy it and close its engine.
    for (const auto& entry : std::as_const(entries))
        entry->ReleaseScript();
}

int ScriptCacheSize()
{
    std::lock_guard guard(TheCache().lock);
    return static_cast<int>(TheCache().entries.size());
}

void InvalidateCachedScript(const QString& path)
{
    if (!path.contains(u".script"_s))
        return;
    // The entry loads again at its next use rather than at once, so a script
    // that saves its own file is not closed under its own feet.
    if (const std::shared_ptr<CScriptCacheEntry> entry = LookupScriptCacheEntry(path)) {
        entry->MarkReloadPending();
        // The scriptChanged link is told only of paths for which the lookup gave no entry.
        return;
    }
    // A local path has no other (network) form here to look up.
    if (const auto scriptChanged = ScriptHostLinks().scriptChanged)
        scriptChanged(path);
}

QString FormatRecordedDoCommand(
    const QString& path, int id, const QString& dataText, const QString& toolsFolder)
{
    QString pathText = path;
    // The folder is cut off by its length, ignoring case: with "/ide/Tools/" (11 characters),
    // "/ide/tools/Sort.script" becomes "Sort.script". The separator goes too only when toolsFolder
    // ends with one.
    if (!toolsFolder.isEmpty()
        && path.left(toolsFolder.size()).compare(toolsFolder, Qt::CaseInsensitive) == 0)
        pathText = path.mid(toolsFolder.size());
    pathText = ScriptStringText(pathText);
    // Data is the third argument, so the id is written before it even when it is 0. Without data,
    // id 3 gives two arguments and id 0 just the path.
    if (!dataText.isEmpty())
        return u"\tRunDoCommand(\"%1\", %2, \"%3\");\n"_s.arg(pathText).arg(id).arg(
            ScriptStringText(dataText));
    if (id != 0)
        return u"\tRunDoCommand(\"%1\", %2);\n"_s.arg(pathText).arg(id);
    return u"\tRunDoCommand(\"%1\");\n"_s.arg(pathText);
}

bool IsScriptHostAvailable()
{
    return !IsScriptingStopped() && ScriptEngineRegistry::IsRegistered(u"JScript"_s);
}

std::unique_ptr<CScriptCacheEntry> LoadScriptEntry(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    // Saves the setting and switches it off in one atomic step. The flag is program-wide, so other
    // threads do not trace during the load either.
    const bool trace = g_traceScripts.exchange(false);
    auto entry = std::make_unique<CScriptCacheEntry>(path);
    // Called for its effect of loading and starting the script; the returned use is dropped. A
    // failed load still hands back an entry, so a non-null result does not prove that the script
    // runs.
    entry->GetScriptDispatch();
    g_traceScripts = trace;
    return entry;
}

void DoNotRecordDoCommand(const QString& path)
{
    std::lock_guard guard(TheCache().lock);
    // Affects recording only; the command itself still runs.
    TheCache().doNotRecord.insert(Key(path));
}

bool IsDoNotRecordPath(const QString& path)
{
    std::lock_guard guard(TheCache().lock);
    return TheCache().doNotRecord.contains(Key(path));
}

void ClearDoNotRecordPaths()
{
    std::lock_guard guard(TheCache().lock);
    TheCache().doNotRecord.clear();
}

bool RunDoCommand(const QString& path, int id, OptionalArg data, bool lookUpAgain, bool mayRecord)
{
    if (IsScriptingStopped())
        return false;
    const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(path);
    if (!entry)
        return false;
    // The count covers loading the script as well as the call, and nested or simultaneous commands
    // each add one.
    ++g_doCommandsInProgress;
    // DoCommand gets two arguments in every case, the second an empty Variant when no data was
    // given.
    const ScriptCallOutcome outcome = CallFunction(*entry, u"DoCommand"_s, &entry->doCommandId,
        { Variant(id), data ? *data : Variant() }, nullptr, lookUpAgain);
    --g_doCommandsInProgress;
    // Judged by this call, not by the entry's identifier: a call served by a
    // temporary site (another thread) leaves that identifier unresolved.
    if ((outcome == ScriptCallOutcome::NoScript || outcome == ScriptCallOutcome::NoFunction)
        && g_traceScripts)
        WriteOutputText(
            u"Trace: \""_s + path + u"\" does not have a DoCommand() function\r\n"_s, OUTPUT_APPEND_TEXT);
    if (outcome == ScriptCallOutcome::NoScript)
        return false;
    // A call that failed inside the script is recorded too. Recording follows the call, so a
    // recordable command run from within it writes its line first.
    if (outcome != ScriptCallOutcome::NoFunction)
        RecordDoCommand(path, id, data, mayRecord);
    return true;
}

bool RunDoUpdate(const QString& path, const Variant& cmdUI)
{
    // Relies on the order of ScriptCallOutcome: Failed and Succeeded, the two outcomes in which
    // the function was found and called, compare as at least Failed.
    return CallByPath(path, u"DoUpdate"_s, &CScriptCacheEntry::doUpdateId, { cmdUI }, nullptr)
        >= ScriptCallOutcome::Failed;
}

bool InvokeOnEvent(const QString& path, Variant* result, OptionalArg arg)
{
    // Here a failure reported by the script answers false, unlike in RunDoUpdate.
    return CallByPath(
               path, u"OnEvent"_s, &CScriptCacheEntry::onEventId, ArgumentsUntilMissing({ arg }), result)
        == ScriptCallOutcome::Succeeded;
}

bool InvokeOnEventArgsFor(
    CScriptCacheEntry* entry, Variant* result, OptionalArg a1, OptionalArg a2, OptionalArg a3, OptionalArg a4)
{
    // The entry is used as given, without the map, so the caller must keep it alive until the call
    // returns.
    if (IsScriptingStopped() || !entry)
        return false;
    return CallFunction(
               *entry, u"OnEvent"_s, &entry->onEventId, ArgumentsUntilMissing({ a1, a2, a3, a4 }), result)
        == ScriptCallOutcome::Succeeded;
}

bool InvokeOnEventArgs5For(
    CScriptCacheEntry* entry, OptionalArg a1, OptionalArg a2, OptionalArg a3, OptionalArg a4, OptionalArg a5)
{
    if (IsScriptingStopped() || !entry)
        return false;
    // Receives the script's answer. False can thus mean that no call succeeded or that the script
    // itself answered false.
    Variant result;
    if (CallFunction(
            *entry, u"OnEvent"_s, &entry->onEventId, ArgumentsUntilMissing({ a1, a2, a3, a4, a5 }), &result)
        != ScriptCallOutcome::Succeeded)
        return false;
    return VariantToBool(result, false);
}

bool InvokeOnNotify(const QString& path, OptionalArg arg)
{
    return CallByPath(
               path, u"OnNotify"_s, &CScriptCacheEntry::onNotifyId, ArgumentsUntilMissing({ arg }), nullptr)
        == ScriptCallOutcome::Succeeded;
}

bool InvokeOnNotifyText(const QString& path, const QString& text, OptionalArg arg)
{
    // The text is the first argument even when empty; the optional one follows it.
    std::vector<Variant> args { Variant(text) };
    if (arg)
        args.push_back(*arg);
    return CallByPath(path, u"OnNotify"_s, &CScriptCacheEntry::onNotifyId, args, nullptr)
        == ScriptCallOutcome::Succeeded;
}

bool InvokeOnNotifyArgs(const QString& path, OptionalArg a1, OptionalArg a2, OptionalArg a3)
{
    // Missing leading arguments hold their places as empty values instead of ending the list, so
    // a3 stays third: (null, null, 5) calls OnNotify(empty, empty, 5).
    std::vector<Variant> args { a1 ? *a1 : Variant(), a2 ? *a2 : Variant() };
    if (a3)
        args.push_back(*a3);
    return CallByPath(path, u"OnNotify"_s, &CScriptCacheEntry::onNotifyId, args, nullptr)
        == ScriptCallOutcome::Succeeded;
}

bool InvokeOnNotifyFor(CScriptCacheEntry* entry, OptionalArg a1, OptionalArg a2)
{
    if (IsScriptingStopped() || !entry)
        return false;
    // The comparison counts a call that failed in the script as true, as RunDoUpdate does.
    return CallFunction(*entry, u"OnNotify"_s, &entry->onNotifyId, ArgumentsUntilMissing({ a1, a2 }), nullptr)
        >= ScriptCallOutcome::Failed;
}

bool InvokeOnClick(const QString& path, const QString& text, QString& key, int& value)
{
    if (path.isEmpty())
        return false;
    // The association the script fills in is the program's CXAssociation;
    // without that class there is nothing to hand over.
    DispatchRef<AutomationObject> association = AutomationObject::CreateByName(u"CXAssociation");
    if (!association)
        return false;
    Variant result;
    // The script receives a reference to the same association object, so what it sets there can be
    // read back below. OnClick has no remembered identifier and is looked up at each call.
    if (CallByPath(path, u"OnClick"_s, nullptr, { Variant(text), Variant(DispatchPtr(association)) }, &result)
        != ScriptCallOutcome::Succeeded)
        return false;
    // Written after any successful call, even when the script answers false; on the earlier
    // returns key and value keep what the caller had in them.
    key = VariantToString(InvokeMember(*association, u"key", DISPATCH_PROPERTYGET).value);
    value = VariantToInt(InvokeMember(*association, u"value", DISPATCH_PROPERTYGET).value, 0);
    return VariantToBool(result, false);
}

bool InvokeScriptFunction(const QString& functionName, const QString& path, Variant* result, OptionalArg arg)
{
    return CallScriptFunction(functionName, path, result, arg) == ScriptCallOutcome::Succeeded;
}

ScriptCallOutcome CallScriptFunction(
    const QString& functionName, const QString& path, Variant* result, OptionalArg arg)
{
    return CallByPath(path, functionName, nullptr, ArgumentsUntilMissing({ arg }), result);
}

bool InvokeScriptFunctionArgs(
    const QString& path, const QString& functionName, Variant* result, const Variant* args, int count)
{
    std::vector<Variant> inOrder;
    // Walks backwards to restore call order: with count 3, args {c, b, a} becomes (a, b, c). A
    // count of 0 reads nothing from args and calls without arguments.
    for (int i = count - 1; i >= 0; --i)
        inOrder.push_back(args[i]);
    return CallByPath(path, functionName, nullptr, inOrder, result) == ScriptCallOutcome::Succeeded;
}
