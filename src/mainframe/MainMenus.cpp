/*
 * Describes the main window's menu bar as constant data and hands it out as read-only spans; no
 * menu is built here. One flat table holds the whole menu tree in display order, with marker rows
 * that open and close popups, so the position of a row decides which menu it belongs to. Each
 * ordinary row ties a command id to its label and, after a tab character, its key text. A second,
 * separate list holds a command that has a key but no row in the menu table. Both arrays have
 * static storage, so the spans stay valid for the whole run.
 */
#include "mainframe/MainMenus.h"

#include "mainframe/CommandIds.h"

namespace {

// These three markers stand in the first field, where other rows have a command id, so no command
// id may share a value with them. A separator row carries no text.
constexpr int Sep = CMenuItemSpec::Separator;
// Opens a submenu named by the row's text; the rows that follow belong to it until its own End.
constexpr int Popup = CMenuItemSpec::Popup;
// Closes the innermost open popup. A missing End would nest every later top-level menu inside the
// one left open.
constexpr int End = CMenuItemSpec::End;
// Marks the rows whose keys the editor handles itself, here Tab and Shift+Tab.
constexpr CMenuItemSpec::Key ViewKey = CMenuItemSpec::Key::Shown;

// Nesting is by Popup and End pairs, and the depth must be back at zero after the last row. In
// Tools, for example, the popup raises the depth to 1, Spelling raises it to 2, and the two End
// rows in succession bring it to 1 and then 0. In a label the ampersand precedes the mnemonic
// letter. An id may occur in more than one menu, as FileCloseAll does in File and Window, but no
// key text occurs twice.
constexpr CMenuItemSpec Table[] = {
    { Popup, u"&File" },
    { cmd::FileNew, u"&New ...\tCtrl+N" },
    { cmd::FileOpen, u"&Open...\tCtrl+O" },
    { cmd::FileClose, u"&Close\tCtrl+W" },
    { Sep },
    { cmd::FileSave, u"&Save\tCtrl+S" },
    { cmd::FileSaveAs, u"Save &As..." },
    { cmd::FileSaveAll, u"Sa&ve All" },
    { cmd::FileCloseAll, u"Cl&ose All" },
    { Sep },
    { cmd::FilePrint, u"&Print...\tCtrl+P" },
    { cmd::FilePrintSetup, u"Print Set&up..." },
    { Sep },
    { cmd::AppExit, u"E&xit" },
    { End },

    { Popup, u"&Edit" },
    { cmd::EditUndo, u"&Undo\tCtrl+Z" },
    { cmd::EditRedo, u"&Redo\tCtrl+Y" },
    { cmd::EditRepeat, u"Repeat\tCtrl+R" },
    { Sep },
    { cmd::EditCut, u"Cu&t\tCtrl+X" },
    { cmd::EditCopy, u"&Copy\tCtrl+C" },
    { cmd::EditPaste, u"&Paste\tCtrl+V" },
    { cmd::PasteIndent, u"Paste Indent\tShift+Ctrl+V" },
    { cmd::EditClear, u"&Delete\tDel" },
    { cmd::EditSelectAll, u"Select A&ll\tCtrl+A" },
    { Sep },
    { cmd::EditFind, u"&Find...\tCtrl+F" },
    { cmd::FindNext, u"Find &Next\tF3" },
    { cmd::FindPrevious, u"Find Pre&vious\tShift+F3" },
    { cmd::EditReplace, u"R&eplace...\tCtrl+H" },
    { cmd::ReplaceNext, u"Replace next" },
    { cmd::ReplaceAll, u"Replace all" },
    { cmd::GotoLine, u"&Go to...\tCtrl+G" },
    { cmd::GoToDelimiter, u"G&o to Delimiter" },
    { cmd::SelectToDelimiter, u"Se&lect to Delimiter" },
    { cmd::FindInFiles, u"Find in F&iles..." },
    { cmd::ReplaceInFiles, u"Replace in Fi&les..." },
    { Popup, u"Find &Options" },
    { cmd::FindCaseSensitive, u"Case sensitive" },
    { cmd::FindRegularExpression, u"Regular expression" },
    { cmd::FindWholeWord, u"Whole word" },
    { cmd::FindSmartReplace, u"Smart Replace" },
    { cmd::FindUpdateFindWhat, u"Update Find What" },
    { End },
    { Sep },
    // Tab and Shift+Tab shift the selected lines in the editor itself.
    { cmd::Indent, u"&Indent\tTab", ViewKey },
    { cmd::Unindent, u"U&nindent\tShift+Tab", ViewKey },
    { cmd::ReformatFile, u"Reformat (autoindent) file" },
    { cmd::AutoIndent, u"Auto Indent" },
    { Sep },
    { cmd::RefreshFolding, u"Refres&h Code Folding" },
    { cmd::RemoveFolding, u"Remo&ve Code Folding" },
    { End },

    { Popup, u"&View" },
    { cmd::ViewWorkspacePanel, u"&Workspace Panel" },
    { cmd::ViewOutputPanel, u"&Output Panel" },
    { cmd::ViewToolbars, u"&Toolbars..." },
    { cmd::ViewFullScreen, u"F&ull Screen\tShift+Alt+Enter" },
    { cmd::ShowWhiteSpace, u"Show &WhiteSpace" },
    { cmd::NewWindow, u"New Window" },
    { Popup, u"Window Tabs" },
    { cmd::WindowTabsEnable, u"Enable" },
    { cmd::WindowTabsBottom, u"Bottom" },
    { cmd::WindowTabsSingleRow, u"Single Row" },
    { cmd::WindowTabsSplit, u"Split" },
    { End },
    { Sep },
    { Popup, u"&Fonts" },
    { cmd::FontAll, u"&All.." },
    { cmd::FontEditor, u"&Editor..." },
    { cmd::FontOutput, u"&Output..." },
    { cmd::FontPrinter, u"&Printer..." },
    { cmd::FontWorkspace, u"&Workspace..." },
    { cmd::FontEditControls, u"Edit &Controls..." },
    { End },
    { cmd::SyntaxColor, u"Syntax &Color..." },
    { cmd::TabOptions, u"Ta&b Options..." },
    { cmd::SmartKeys, u"Smart &Keys..." },
    { cmd::FileAssociations, u"File &Associations..." },
    { cmd::Preferences, u"&Preferences..." },
    { Sep },
    { cmd::ShowCommandInfo, u"Show command i&nfo" },
    { cmd::TraceScripts, u"T&race executing scripts" },
    { Sep },
    { cmd::ConfigurationInfo, u"Confi&guration Files..." },
    { cmd::ResetPanels, u"Reset &Panels" },
    { cmd::ResetAllData, u"Reset &All Data" },
    { End },

    { Popup, u"&Project" },
    { cmd::NewProject, u"New Projec&t..." },
    { cmd::OpenProject, u"Op&en Project..." },
    { cmd::SaveProject, u"Save P&roject" },
    { cmd::CloseProject, u"Close Projec&t" },
    { Sep },
    { cmd::ManagePlaces, u"Mana&ge Places..." },
    { End },

    { Popup, u"&Debug" },
    { cmd::ToggleBreakpoint, u"Set/Clear &breakpoint\tF9" },
    { Sep },
    { cmd::DebugContinue, u"&Continue\tF5" },
    { cmd::DebugStep, u"&Step\tF10" },
    { cmd::DebugStepInto, u"Step &into method\tF11" },
    { cmd::DebugStepOut, u"Step &out of current method\tShift+F11" },
    { cmd::DebugRunToCaret, u"&Run to caret\tCtrl+F10" },
    { Sep },
    { cmd::DebugStackUp, u"Move &up stack" },
    { cmd::DebugStackDown, u"Move &down stack" },
    { cmd::DebugDumpState, u"Dump s&tate" },
    { End },

    { Popup, u"&Tools" },
    { cmd::Stop, u"Stop" },
    { cmd::ClearOutput, u"Clear output" },
    { Sep },
    { cmd::OpenWebBrowser, u"Open Web Browser..." },
    { Sep },
    { cmd::CheckSyntax, u"Check Syntax" },
    { cmd::RunBrowser, u"Run Browser..." },
    { cmd::ConfigureSyntaxCheck, u"Configure..." },
    { Popup, u"S&pelling" },
    { cmd::SpellingOptions, u"&Options..." },
    { End },
    { End },

    { Popup, u"&Window" },
    { cmd::WindowCascade, u"&Cascade" },
    { cmd::WindowTileHorizontal, u"Tile &Horizontally" },
    { cmd::WindowTileVertical, u"Tile &Vertically" },
    { cmd::WindowArrange, u"&Arrange Icons" },
    { Sep },
    { cmd::FileCloseAll, u"C&lose All" },
    { End },

    { Popup, u"&Help" },
    { cmd::HelpContents, u"&Contents..." },
    { cmd::HelpEditor, u"&Editor" },
    { cmd::HelpJava, u"&Java" },
    { Sep },
    { cmd::TipOfTheDay, u"&Tip of the Day..." },
    { Sep },
    { cmd::Support, u"&Support..." },
    { cmd::MakerWebSite, u"Brackwater on the &Web..." },
    { Sep },
    { cmd::AppAbout, u"&About.." },
    { End },
};

} // namespace

// The span covers marker rows too, so a reader has to track popup depth and cannot treat each row
// as a command.
std::span<const CMenuItemSpec> MainMenuTable()
{
    // The span takes its length from the array type, so adding or removing rows needs no count to
    // be updated.
    return Table;
}

// F6 is bound here because its command has no menu row; a key added here must not already be in
// the menu table.
std::span<const CMenuItemSpec> MainWindowKeys()
{
    // Static is essential: the span only points at the array, and an automatic one would be gone
    // once the function returned.
    static constexpr CMenuItemSpec keys[] = {
        { cmd::CompileSyntaxCheck, u"Compile - Syntax Check\tF6" },
    };
    return keys;
}
