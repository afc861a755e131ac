/*
 * Runs event-handler scripts by path. Each runner turns the path into an existing file with
 * ResolveEventScriptPath, hands it to the script cache's invoke functions and, for onEvent
 * handlers, checks that an answer came back. The fixed hooks at the end wrap their values in local
 * Variants and pass pointers to them to a runner. PostAppEventDispatch takes another way: it posts
 * a record to the main window instead of calling a script.
 */
#include "scripthost/EventScripts.h"

#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptArguments.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptCacheEntry.h"

#include <QWidget>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// These paths are written relative to the Tools folder; ResolveEventScriptPath joins them to it
// when they do not exist as written.
const QString OnWarning = u"\\EventHandlers\\File\\onWarning.script"_s;
const QString OnOpenFile = u"\\EventHandlers\\File\\onOpenFile.script"_s;
const QString OnCloseFile = u"\\EventHandlers\\File\\onCloseFile.script"_s;
const QString OnSaveFile = u"\\EventHandlers\\File\\onSaveFile.script"_s;
const QString OnPostSaveFile = u"\\EventHandlers\\File\\onPostSaveFile.script"_s;
const QString OnReadOnlyStatusChanged = u"\\EventHandlers\\File\\onReadOnlyStatusChanged.script"_s;
const QString OnPreOpenFile = u"\\EventHandlers\\File\\onPreOpenFile.script"_s;
const QString OnProcessTargetList = u"\\EventHandlers\\Help\\onProcessTargetList.script"_s;
const QString OnGrantUrlSecurityRequest = u"\\EventHandlers\\Application\\onGrantUrlSecurityRequest.script"_s;
const QString OnProcessApplicationNotice
    = u"\\EventHandlers\\Application\\onProcessApplicationNotice.script"_s;

// Only empty and error values count as no result. A script null is neither, so it passes as an
// answer.
bool IsNoResult(const Variant& result)
{
    const VarType type = result.Resolved().Type();
    return type == VT_EMPTY || type == VT_ERROR;
}

// The result rule of the onEvent runners: false (after the message) when the
// handler returned nothing, else its answer as a boolean.
bool EventAnswer(const QString& path, const Variant& result)
{
    if (IsNoResult(result)) {
        DoMessageBox(MissingOnEventResultText(path), MB_OK);
        return false;
    }
    return VariantToBool(result, false);
}

// A hook whose script path is known absolute: it runs only when the file exists.
bool AnswerOfExistingScript(const QString& suffix, EventArg a1, EventArg a2, EventArg a3)
{
    const QString path = ResolveEventScriptPath(suffix);
    // The stop test comes before the cache is asked, so no entry is fetched once scripting has
    // stopped.
    if (path.isEmpty() || IsScriptingStopped())
        return false;
    Variant result;
    const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(path);
    // A call that did not run gives false without a message; the missing-result message is only
    // for handlers that ran.
    if (!InvokeOnEventArgsFor(entry.get(), &result, a1, a2, a3))
        return false;
    return EventAnswer(path, result);
}

} // namespace

bool IsControlChar(QChar c) noexcept
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

QString MissingOnEventResultText(const QString& path)
{
    return u"Error: the onEvent() function in script \""_s + path
        + u"\" did not return a result. \nonEvent() handlers must return true if they handled the event and false otherwise"_s;
}

// The path as given wins over the Tools folder. Callers test the result with isEmpty(), so a
// missing script ends there quietly.
QString ResolveEventScriptPath(const QString& path)
{
    if (const std::optional<QString> direct = ResolveScriptFile(path))
        return *direct;
    const QString underTools = PathHelpers::Join(GetToolsFolder(), PathHelpers::NormalizeSeparators(path));
    return ResolveScriptFile(underTools).value_or(QString());
}

// The return value tells whether the handler ran, not what it answered; the answer is in result.
// With a null result there is nothing to check, so a missing answer goes unreported.
bool RunScriptOnEvent(const QString& path, Variant* result, EventArg argument)
{
    const QString resolved = ResolveEventScriptPath(path);
    if (resolved.isEmpty())
        return false;
    const bool ran = InvokeOnEvent(resolved, result, argument);
    if (ran && result && IsNoResult(*result))
        DoMessageBox(MissingOnEventResultText(resolved), MB_OK);
    return ran;
}

bool RunScriptOnEventArgs(const QString& path, Variant* result, EventArg a1, EventArg a2, EventArg a3)
{
    const QString resolved = ResolveEventScriptPath(path);
    if (resolved.isEmpty() || IsScriptingStopped())
        return false;
    // The local shared pointer holds the cache entry for the whole call, which is given only the
    // raw pointer.
    const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(resolved);
    const bool ran = InvokeOnEventArgsFor(entry.get(), result, a1, a2, a3);
    if (ran && result && IsNoResult(*result))
        DoMessageBox(MissingOnEventResultText(resolved), MB_OK);
    return ran;
}

// Returns the handler's answer itself, so false can mean no script, scripting stopped, a failed
// call, no result or a real false. Use RunScriptOnEventArgs where the caller must tell these
// apart.
bool RunScriptOnEventBool(const QString& path, EventArg a1, EventArg a2, EventArg a3)
{
    const QString resolved = ResolveEventScriptPath(path);
    if (resolved.isEmpty() || IsScriptingStopped())
        return false;
    Variant result;
    const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(resolved);
    if (!InvokeOnEventArgsFor(entry.get(), &result, a1, a2, a3))
        return false;
    return EventAnswer(resolved, result);
}

bool RunScriptFunction(
    const QString& name, const QString& path, Variant* result, EventArg argument, EventArg secondArgument)
{
    const QString resolved = ResolveEventScriptPath(path);
    if (resolved.isEmpty())
        return false;
    Variant local;
    // The check after the call needs a value even when the caller wants none, so a local one
    // stands in for a null result.
    Variant* answer = result ? result : &local;
    bool ran = false;
    // When only the second argument is given, an empty Variant takes the first one's place, so the
    // script still receives the second as its second parameter. For f(a, b) the array is { b, a }.
    if (secondArgument) {
        // Dispatch order: the last argument first.
        const Variant args[2] = { *secondArgument, argument ? *argument : Variant() };
        ran = InvokeScriptFunctionArgs(resolved, name, answer, args, 2);
    } else {
        ran = InvokeScriptFunction(name, resolved, answer, argument);
    }
    // Narrower than IsNoResult: an empty value raises no warning here, only an error value does.
    if (ran && answer->Resolved().Type() == VT_ERROR)
        DoMessageBox(
            u"Warning: "_s + name + u" function in script \""_s + resolved + u"\" did not return a result."_s,
            MB_OK);
    return ran;
}

bool NotifyScriptFile(const QString& path)
{
    const QString resolved = ResolveEventScriptPath(path);
    // The null pointer stands for no argument; RunScriptFileWithArg makes the same call with one.
    return !resolved.isEmpty() && InvokeOnNotify(resolved, nullptr);
}

bool RunScriptFileWithArg(const QString& path, const Variant& argument)
{
    const QString resolved = ResolveEventScriptPath(path);
    return !resolved.isEmpty() && InvokeOnNotify(resolved, &argument);
}

bool NotifyScriptFileArgs(const QString& path, EventArg a1, EventArg a2, EventArg a3)
{
    const QString resolved = ResolveEventScriptPath(path);
    return !resolved.isEmpty() && InvokeOnNotifyArgs(resolved, a1, a2, a3);
}

bool NotifyScriptFileText(const QString& path, const QString& text, EventArg argument)
{
    const QString resolved = ResolveEventScriptPath(path);
    return !resolved.isEmpty() && InvokeOnNotifyText(resolved, text, argument);
}

void FireOnWarning(const QString& text)
{
    RunScriptFileWithArg(OnWarning, Variant(text));
}

void FireOnOpenFile(const DispatchPtr& file)
{
    RunScriptFileWithArg(OnOpenFile, Variant(file));
}

void FireOnCloseFile(const DispatchPtr& file)
{
    RunScriptFileWithArg(OnCloseFile, Variant(file));
}

void FireOnSaveFile(bool flag, const DispatchPtr& file)
{
    // The script receives the file first and the flag second, the reverse of this function's
    // parameters. Both Variants must stay in scope until the call returns, because only their
    // addresses are passed.
    const Variant object(file), value(flag);
    NotifyScriptFileArgs(OnSaveFile, &object, &value);
}

void FireOnPostSaveFile(bool flag, const DispatchPtr& file)
{
    const Variant object(file), value(flag);
    NotifyScriptFileArgs(OnPostSaveFile, &object, &value);
}

bool FireOnReadOnlyStatusChanged(const DispatchPtr& file)
{
    const Variant object(file);
    return RunScriptOnEventBool(OnReadOnlyStatusChanged, &object);
}

bool RunPreOpenFileHook(const QString& path)
{
    const Variant argument(path);
    return RunScriptOnEventBool(OnPreOpenFile, &argument);
}

void ShowHelpTopic(const QString& topic)
{
    // The topic is a path below the help folder: "a.htm" becomes "Ide/Help Topics/a.htm" under the
    // documents folder.
    const Variant argument(PathHelpers::Join(GetDocumentsFolder(), u"Ide/Help Topics/"_s + topic));
    Variant result;
    RunScriptFunction(u"DisplayBrowser"_s, OnProcessTargetList, &result, &argument);
    // The page may show in a window of its own; the program comes back to the top.
    MessageHub::Instance().RunOnUiThread([] {
        // The window is looked up when the lambda runs and nothing is captured, so the lambda
        // depends on no local of this function. A null widget means there is no window to raise.
        if (QWidget* main = MainFrameRequests().FramePartWidget(CMainFrameRequests::FramePart::Main)) {
            main->raise();
            main->activateWindow();
        }
    });
}

bool GrantUrlSecurityRequest(const QString& url)
{
    const Variant argument(url);
    return AnswerOfExistingScript(OnGrantUrlSecurityRequest, &argument, nullptr, nullptr);
}

bool ProcessApplicationNotice(const QString& name, const QString& text, const QString& extra)
{
    const Variant a1(name), a2(text), a3(extra);
    return AnswerOfExistingScript(OnProcessApplicationNotice, &a1, &a2, &a3);
}

bool PostAppEventDispatch(const DispatchPtr& object, const QString& name)
{
    // Tested before the record is built, so nothing is allocated for an event that cannot be
    // delivered.
    if (IsMainFrameShuttingDown() || !HasMainFrame())
        return false;
    return PostMainFrameMessage(
        WM_IDE_CALL_SCRIPT_FUNCTION, 0, 0, MakeRecord(CAppEventRecord { name, Variant(object) }));
}
