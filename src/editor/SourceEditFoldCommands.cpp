/*
 * Turns command ids into script runs. A debugger command goes from its id through DebuggerCommands
 * to a property name, whose value on the "Debugger" object is the path of the script to run.
 * Breakpoints fall back to the script of the view's kind, and refreshing the folds uses such a
 * script alone. Removing folds needs no script: it is pushed as an undo command.
 */
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorLinks.h"
#include "editor/OutlineUndo.h"
#include "editor/SourceEdit.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"

using namespace Qt::StringLiterals;

// Commands whose work scripts do: rebuilding the code folding (the kind's
// "onFoldCode.script"), setting breakpoints (the kind's "onSetBreakpoint.script"
// or the debugger's handler) and the debugger's stepping commands, each run
// by the handler script that the debugger object published under the script
// global "Debugger" names.

namespace {

struct CDebuggerCommand {
    int id;
    const char16_t* handler;
};

// The names must match the properties of the script object, since OnDebuggerCommand looks them up
// as they are spelled here.
constexpr CDebuggerCommand DebuggerCommands[] = {
    { 40259, u"stepHandler" },
    { 40258, u"stepinHandler" },
    { 40257, u"stepoutHandler" },
    { 40256, u"runtoHandler" },
    { 40262, u"stackupHandler" },
    { 40263, u"stackdownHandler" },
    { 40255, u"dumpHandler" },
    { 40264, u"continueHandler" },
    { 40254, u"setBreakpointHandler" },
};

const char16_t* HandlerOf(int id)
{
    for (const CDebuggerCommand& command : DebuggerCommands) {
        if (command.id == id)
            return command.handler;
    }
    return nullptr;
}

// Gives an empty string for a view without a kind, which callers treat the same as having no
// script.
QString KindScript(const CSourceEdit& view, const QString& name)
{
    const CEditorMultiDocTemplate* kind = view.EditorTemplate();
    return kind ? kind->EventScript(name) : QString();
}

} // namespace

bool CSourceEdit::IsDebuggerCommand(int id)
{
    // ToggleBreakpoint has a handler too but is excluded, because OnToggleBreakpoint adds a
    // fallback of its own.
    return id != editorcmd::ToggleBreakpoint && HandlerOf(id) != nullptr;
}

bool CSourceEdit::HasDebugger()
{
    return ScriptGlobalObject(u"Debugger"_s) != nullptr;
}

bool CSourceEdit::OnDebuggerCommand(int id)
{
    const char16_t* handler = HandlerOf(id);
    if (!handler)
        return false;
    const platform::DispatchPtr debugger = ScriptGlobalObject(u"Debugger"_s);
    if (!debugger)
        return false;
    const platform::InvokeOutcome handlerPath
        = platform::InvokeMember(*debugger, QStringView(handler), platform::DISPATCH_PROPERTYGET);
    // A failed property read and an empty path both return false, which lets OnToggleBreakpoint
    // try the kind's script. True means that a path was found and passed on, not that the script
    // succeeded.
    const QString path = handlerPath.code == platform::S_OK ? VariantToString(handlerPath.value) : QString();
    if (path.isEmpty())
        return false;
    RunDoCommand(path, 0, nullptr, false, false);
    return true;
}

bool CSourceEdit::CanToggleBreakpoint() const
{
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    // The extension is compared without regard to case, so ".JAVA" counts as well.
    return kind && kind->FilterExtension().compare(u".java"_s, Qt::CaseInsensitive) == 0
        && !KindScript(*this, u"onSetBreakpoint.script"_s).isEmpty();
}

void CSourceEdit::OnToggleBreakpoint()
{
    if (OnDebuggerCommand(editorcmd::ToggleBreakpoint))
        return;
    const QString script = KindScript(*this, u"onSetBreakpoint.script"_s);
    if (!script.isEmpty())
        RunDoCommand(script, 0, nullptr, false, false);
}

bool CSourceEdit::CanRefreshFolding() const
{
    return !KindScript(*this, u"onFoldCode.script"_s).isEmpty();
}

void CSourceEdit::OnRefreshFolding()
{
    const QString script = KindScript(*this, u"onFoldCode.script"_s);
    if (script.isEmpty())
        return;
    // The script receives this view's automation object as its argument, which tells it which
    // editor to fold.
    RunScriptFileWithArg(script, platform::Variant(GetEditorDispatch(true)));
}

bool CSourceEdit::CanRemoveFolding() const
{
    const CSourceDoc* document = Document();
    return document && EditorTemplate() && document->HasFolds();
}

void CSourceEdit::OnRemoveFolding()
{
    if (!CanRemoveFolding())
        return;
    // The selection's undo is committed before the new command is pushed, to keep the two in
    // order.
    CommitSelectionUndo();
    PushAndDo(std::make_unique<CXPromoteAllUndo>());
}
