#pragma once

#include "base/ScriptCallRecords.h"
#include "platform/automation/Variant.h"

#include <QString>

// The routines with which the rest of the program runs its event-handler
// scripts: one `.script` file per event under the Tools folder's
// "\EventHandlers\" tree. A runner first resolves the path (as given when
// that file exists, else under the Tools folder); a missing script is never
// an error: the runner does nothing and answers false. An onEvent handler must
// return true or false; one that returns nothing is reported in a message
// box every time and counts as not handled. User-interface thread.

using EventArg = const platform::Variant*;

// The path as a file that exists, trying it as given and then under the Tools
// folder; empty when neither exists.
QString ResolveEventScriptPath(const QString& path);

bool RunScriptOnEvent(const QString& path, platform::Variant* result, EventArg argument = nullptr);
bool RunScriptOnEventArgs(const QString& path, platform::Variant* result, EventArg a1 = nullptr,
    EventArg a2 = nullptr, EventArg a3 = nullptr);
bool RunScriptOnEventBool(
    const QString& path, EventArg a1 = nullptr, EventArg a2 = nullptr, EventArg a3 = nullptr);
bool RunScriptFunction(const QString& name, const QString& path, platform::Variant* result,
    EventArg argument = nullptr, EventArg secondArgument = nullptr);
bool NotifyScriptFile(const QString& path);
bool RunScriptFileWithArg(const QString& path, const platform::Variant& argument);
bool NotifyScriptFileArgs(const QString& path, EventArg a1, EventArg a2, EventArg a3 = nullptr);
bool NotifyScriptFileText(const QString& path, const QString& text, EventArg argument = nullptr);

// The fixed hooks. `file` is the script object of the document concerned.
void FireOnWarning(const QString& text);
void FireOnOpenFile(const platform::DispatchPtr& file);
void FireOnCloseFile(const platform::DispatchPtr& file);
void FireOnSaveFile(bool flag, const platform::DispatchPtr& file);
void FireOnPostSaveFile(bool flag, const platform::DispatchPtr& file);
bool FireOnReadOnlyStatusChanged(const platform::DispatchPtr& file);
// True when the script cancels the open.
bool RunPreOpenFileHook(const QString& path);
void ShowHelpTopic(const QString& topic);
// False without the script, after the clean-up, or when the call fails.
bool GrantUrlSecurityRequest(const QString& url);
bool ProcessApplicationNotice(const QString& name, const QString& text, const QString& extra = QString());

// The record posted with WM_IDE_CALL_SCRIPT_FUNCTION: the main window's
// handler calls OnNotify(name, argument) of every script registered for the
// name and owns the record.
// Posts a named application event ("editor.saved", …) with an object argument;
// dropped (and freed) without a main window or while it closes.
bool PostAppEventDispatch(const platform::DispatchPtr& object, const QString& name);

// A control character as the C library's classification has it (U+0000 to
// U+001F and U+007F), which the editor and the file choosers refuse in names.
bool IsControlChar(QChar c) noexcept;

// The message text for an onEvent handler that returned nothing.
QString MissingOnEventResultText(const QString& path);
