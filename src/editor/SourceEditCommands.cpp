/*
 * Dispatches the editor's own command ids: OnEditorCommand runs a command and UpdateEditorCommand
 * says whether its menu item is enabled or checked. Both try a switch over the editorcmd ids
 * first, then the debugger ids, and last a fixed list of ids that do nothing. An id added to one
 * of the two therefore needs its counterpart in the other.
 */
#include "base/HelperPreferences.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "editor/EditClipboard.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorPrintCommand.h"
#include "editor/SourceEdit.h"
#include "scripthost/EventScripts.h"

using namespace Qt::StringLiterals;

// The editor's own commands beyond caret and view: find, delimiters,
// indentation, folding, the debuggers and printing, with the rules that enable them.

namespace {

// Ids that the view claims without acting on them: OnEditorCommand answers true for them, and
// UpdateEditorCommand keeps them disabled.
constexpr int BlockCommands[] = { 40275, 40282, 40279, 40280, 40281 };

bool IsBlockCommand(int id)
{
    return std::find(std::begin(BlockCommands), std::end(BlockCommands), id) != std::end(BlockCommands);
}

CCommandState Enabled(bool on)
{
    return CCommandState { on, false };
}

} // namespace

// Runs the script handler with the file extension of the view's template as its text; a view
// without a template passes an empty string.
void CSourceEdit::OnSmartKeys()
{
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    NotifyScriptFileText(
        u"\\EventHandlers\\Preferences\\onSmartKeys.script"_s, kind ? kind->FilterExtension() : QString());
}

// True means that the id was recognised. The handlers' own outcomes are not passed on, so a search
// without a hit also answers true.
bool CSourceEdit::OnEditorCommand(int id)
{
    switch (id) {
    case editorcmd::Find:
        // Find and Replace share one dialog call; the flag is true for Find and false for Replace.
        OpenFindDialog(true);
        return true;
    case editorcmd::Replace:
        OpenFindDialog(false);
        return true;
    case editorcmd::FindNext:
        OnFindNext();
        return true;
    case editorcmd::ReplaceNext:
        OnReplaceNext();
        return true;
    case editorcmd::ReplaceAll:
        OnReplaceAll();
        return true;
    case editorcmd::FindPrevious:
        OnFindPrevious();
        return true;
    case editorcmd::ActivateFindNext:
    case editorcmd::ActivateFindPrevious:
    case editorcmd::ActivateReplaceNext:
        // The three ids share this call and are told apart by the id handed on.
        ActivateThenRun(id);
        return true;
    case editorcmd::GoToDelimiter:
        OnGoToDelimiter();
        return true;
    case editorcmd::SelectToDelimiter:
        OnSelectToDelimiter();
        return true;
    case editorcmd::RefreshFolding:
        OnRefreshFolding();
        return true;
    case editorcmd::RemoveFolding:
        OnRemoveFolding();
        return true;
    // Two ids lead to the same full paste; only PasteHtmlFragment asks for the fragment alone.
    case editorcmd::PasteHtml:
    case editorcmd::PasteHtmlDocument:
        OnEditHtmlPaste(false);
        return true;
    case editorcmd::PasteHtmlFragment:
        OnEditHtmlPaste(true);
        return true;
    case editorcmd::ToggleBreakpoint:
        OnToggleBreakpoint();
        return true;
    case editorcmd::Print:
        CEditorPrintCommand(*this).Run();
        return true;
    case editorcmd::Indent:
    case editorcmd::Unindent:
        OnShiftLines(id == editorcmd::Indent);
        return true;
    case editorcmd::ReformatFile:
        Reformat(-1, -1);
        return true;
    case editorcmd::PasteIndent:
        OnPasteIndent();
        return true;
    case editorcmd::AutoIndent:
        OnAutoIndent();
        return true;
    case editorcmd::SmartKeys:
        OnSmartKeys();
        return true;
    default:
        break;
    }
    // Reached only when no case matched, so an editorcmd id takes precedence over the debugger's
    // test.
    if (IsDebuggerCommand(id)) {
        OnDebuggerCommand(id);
        return true;
    }
    return IsBlockCommand(id); // bound in the menus, never doing anything
}

std::optional<CCommandState> CSourceEdit::UpdateEditorCommand(int id)
{
    switch (id) {
    case editorcmd::Find:
        return Enabled(true);
    case editorcmd::Replace:
        return Enabled(!IsEditingDisabledForUpdate());
    case editorcmd::ReplaceNext:
    case editorcmd::ReplaceAll:
    case editorcmd::ActivateReplaceNext:
        return Enabled(CanReplace());
    case editorcmd::FindNext:
    case editorcmd::FindPrevious:
    case editorcmd::ActivateFindNext:
    case editorcmd::ActivateFindPrevious: {
        const CFindSettings* settings = CFindSettings::Instance();
        // A search needs a text: either the stored one or a selection within one row. With no
        // stored text, a selection inside row 4 enables the command, but one from row 4 to row 6
        // does not. Without a settings object it is disabled.
        return Enabled(settings
            && (!settings->FindWhat().isEmpty() || (HasSelection() && m_selStart.m_row == m_selEnd.m_row)));
    }
    case editorcmd::GoToDelimiter:
    case editorcmd::SelectToDelimiter:
        return Enabled(CanGoToDelimiter());
    case editorcmd::RefreshFolding:
        return Enabled(CanRefreshFolding());
    case editorcmd::RemoveFolding:
        return Enabled(CanRemoveFolding());
    case editorcmd::PasteHtml:
    case editorcmd::PasteHtmlDocument:
    case editorcmd::PasteHtmlFragment:
        // Looks at the clipboard alone; whether the view takes the edit is decided by RefuseEdit
        // in OnEditHtmlPaste.
        return Enabled(ClipboardHasHtml());
    case editorcmd::ToggleBreakpoint:
        return Enabled(CanToggleBreakpoint());
    case editorcmd::Print:
        return Enabled(IsApplicationStartupComplete());
    case editorcmd::Indent:
    case editorcmd::Unindent:
        return Enabled(CanShiftLines());
    case editorcmd::ReformatFile:
        return Enabled(!IsEditingDisabledForUpdate());
    case editorcmd::PasteIndent:
        return Enabled(ClipboardHasText());
    case editorcmd::SmartKeys:
        return Enabled(GetNamedPreference(u"Smart Keys Active"_s, true));
    case editorcmd::AutoIndent: {
        // Auto Indent is an option, so its state carries a check mark for any nonzero value and
        // leaves the enabled flag at its default.
        CCommandState state;
        state.checked = AutoIndentOption() != 0;
        return state;
    }
    default:
        break;
    }
    if (IsDebuggerCommand(id))
        return Enabled(HasDebugger());
    // Answers a disabled state and not nullopt, so these ids still count as known.
    if (IsBlockCommand(id))
        return Enabled(false);
    return std::nullopt;
}
