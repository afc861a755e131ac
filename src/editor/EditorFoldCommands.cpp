/*
 * Finds the script behind an editor command and runs it. A debugger command goes from its id
 * through a table to a property name, and the property of that name on the script global
 * "Debugger" gives the path to run. Folding and breakpoint scripts come from the view's kind, and
 * RemoveFolding alone changes the document itself, through an undo record.
 */
#include "editor/EditorFoldCommands.h"

#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/EditScope.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorLinks.h"
#include "editor/OutlineUndo.h"
#include "editor/SourceEdit.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"

using namespace Qt::StringLiterals;

namespace {

struct CDebuggerCommand {
    int id;
    const char16_t* handler;
};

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

// A view without a kind gives an empty path, the same answer as a kind without the script, so
// callers test only for empty.
QString KindScript(const CSourceEdit& view, const QString& name)
{
    const CEditorMultiDocTemplate* kind = view.EditorTemplate();
    return kind ? kind->EventScript(name) : QString();
}

} // namespace

// ToggleBreakpoint is kept apart from the table's other commands because it can also run without a
// debugger, through the kind's script.
bool CEditorFoldCommands::IsDebuggerCommand(int id)
{
    return id != editorcmd::ToggleBreakpoint && HandlerOf(id) != nullptr;
}

bool CEditorFoldCommands::HasDebugger()
{
    return ScriptGlobalObject(u"Debugger"_s) != nullptr;
}

bool CEditorFoldCommands::RunDebuggerCommand(int id)
{
    const char16_t* handler = HandlerOf(id);
    if (!handler)
        return false;
    const QString path = DebuggerHandlerScript(QString::fromUtf16(handler));
    if (path.isEmpty())
        return false;
    RunDoCommand(path, 0, nullptr, false, false);
    return true;
}

// The global is looked up on each call, so a debugger published or withdrawn in between is
// noticed. A property that cannot be read counts as no handler.
QString CEditorFoldCommands::DebuggerHandlerScript(const QString& handler)
{
    const platform::DispatchPtr debugger = ScriptGlobalObject(u"Debugger"_s);
    if (!debugger)
        return {};
    const platform::InvokeOutcome handlerPath
        = platform::InvokeMember(*debugger, handler, platform::DISPATCH_PROPERTYGET);
    return handlerPath.code == platform::S_OK ? VariantToString(handlerPath.value) : QString();
}

bool CEditorFoldCommands::CanToggleBreakpoint() const
{
    const CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    return kind && kind->FilterExtension().compare(u".java"_s, Qt::CaseInsensitive) == 0
        && !KindScript(m_view, u"onSetBreakpoint.script"_s).isEmpty();
}

void CEditorFoldCommands::ToggleBreakpoint()
{
    // The debugger's handler goes first; the kind's script runs only when there was none, so one
    // command never runs both.
    if (RunDebuggerCommand(editorcmd::ToggleBreakpoint))
        return;
    const QString script = KindScript(m_view, u"onSetBreakpoint.script"_s);
    if (!script.isEmpty())
        RunDoCommand(script, 0, nullptr, false, false);
}

bool CEditorFoldCommands::CanRefreshFolding() const
{
    return !KindScript(m_view, u"onFoldCode.script"_s).isEmpty();
}

void CEditorFoldCommands::RefreshFolding()
{
    const QString script = KindScript(m_view, u"onFoldCode.script"_s);
    if (script.isEmpty())
        return;
    RunScriptFileWithArg(script, platform::Variant(m_view.GetEditorDispatch(true)));
}

bool CEditorFoldCommands::CanRemoveFolding() const
{
    const CSourceDoc* document = m_view.Document();
    return document && m_view.EditorTemplate() && document->TextModel().HasFolds();
}

void CEditorFoldCommands::RemoveFolding()
{
    // Without folds nothing is pushed, which keeps an empty step out of the undo history.
    if (!CanRemoveFolding())
        return;
    m_view.CommitSelectionUndo();
    PushAndDo(m_view, std::make_unique<CXPromoteAllUndo>());
}
