#include "base/HelperPreferences.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "editor/EditClipboard.h"
#include "editor/SourceEdit.h"
#include "scripthost/EventScripts.h"

using namespace Qt::StringLiterals;

// The editor's own commands beyond caret and view: find, delimiters,
// indentation, folding, the debuggers and printing, with the rules that enable them.

namespace {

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

void CSourceEdit::OnSmartKeys()
{
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    NotifyScriptFileText(
        u"\\EventHandlers\\Preferences\\onSmartKeys.script"_s, kind ? kind->FilterExtension() : QString());
}

bool CSourceEdit::OnEditorCommand(int id)
{
    switch (id) {
    case FindCommand:
        OpenFindDialog(true);
        return true;
    case ReplaceCommand:
        OpenFindDialog(false);
        return true;
    case FindNextCommand:
        OnFindNext();
        return true;
    case ReplaceNextCommand:
        OnReplaceNext();
        return true;
    case ReplaceAllCommand:
        OnReplaceAll();
        return true;
    case FindPreviousCommand:
        OnFindPrevious();
        return true;
    case ActivateFindNextCommand:
    case ActivateFindPreviousCommand:
    case ActivateReplaceNextCommand:
        ActivateThenRun(id);
        return true;
    case GoToDelimiterCommand:
        OnGoToDelimiter();
        return true;
    case SelectToDelimiterCommand:
        OnSelectToDelimiter();
        return true;
    case RefreshFoldingCommand:
        OnRefreshFolding();
        return true;
    case RemoveFoldingCommand:
        OnRemoveFolding();
        return true;
    case PasteHtmlCommand:
    case PasteHtmlDocumentCommand:
        OnEditHtmlPaste(false);
        return true;
    case PasteHtmlFragmentCommand:
        OnEditHtmlPaste(true);
        return true;
    case ToggleBreakpointCommand:
        OnToggleBreakpoint();
        return true;
    case PrintCommand:
        OnFilePrint();
        return true;
    case IndentCommand:
    case UnindentCommand:
        OnShiftLines(id == IndentCommand);
        return true;
    case ReformatFileCommand:
        Reformat(-1, -1);
        return true;
    case PasteIndentCommand:
        OnPasteIndent();
        return true;
    case AutoIndentCommand:
        OnAutoIndent();
        return true;
    case SmartKeysCommand:
        OnSmartKeys();
        return true;
    default:
        break;
    }
    if (IsDebuggerCommand(id)) {
        OnDebuggerCommand(id);
        return true;
    }
    return IsBlockCommand(id); // bound in the menus, never doing anything
}

std::optional<CCommandState> CSourceEdit::UpdateEditorCommand(int id)
{
    switch (id) {
    case FindCommand:
        return Enabled(true);
    case ReplaceCommand:
        return Enabled(!IsEditingDisabledForUpdate());
    case ReplaceNextCommand:
    case ReplaceAllCommand:
    case ActivateReplaceNextCommand:
        return Enabled(CanReplace());
    case FindNextCommand:
    case FindPreviousCommand:
    case ActivateFindNextCommand:
    case ActivateFindPreviousCommand: {
        const CFindSettings* settings = CFindSettings::Instance();
        return Enabled(settings
            && (!settings->FindWhat().isEmpty() || (HasSelection() && m_selStart.m_row == m_selEnd.m_row)));
    }
    case GoToDelimiterCommand:
    case SelectToDelimiterCommand:
        return Enabled(CanGoToDelimiter());
    case RefreshFoldingCommand:
        return Enabled(CanRefreshFolding());
    case RemoveFoldingCommand:
        return Enabled(CanRemoveFolding());
    case PasteHtmlCommand:
    case PasteHtmlDocumentCommand:
    case PasteHtmlFragmentCommand:
        return Enabled(ClipboardHasHtml());
    case ToggleBreakpointCommand:
        return Enabled(CanToggleBreakpoint());
    case PrintCommand:
        return Enabled(IsApplicationStartupComplete());
    case IndentCommand:
    case UnindentCommand:
        return Enabled(CanShiftLines());
    case ReformatFileCommand:
        return Enabled(!IsEditingDisabledForUpdate());
    case PasteIndentCommand:
        return Enabled(ClipboardHasText());
    case SmartKeysCommand:
        return Enabled(GetNamedPreference(u"Smart Keys Active"_s, true));
    case AutoIndentCommand: {
        CCommandState state;
        state.checked = AutoIndentOption() != 0;
        return state;
    }
    default:
        break;
    }
    if (IsDebuggerCommand(id))
        return Enabled(HasDebugger());
    if (IsBlockCommand(id))
        return Enabled(false);
    return std::nullopt;
}
