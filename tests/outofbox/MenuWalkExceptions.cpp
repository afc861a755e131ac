/*
 * Holds the table of menu and toolbar commands that the menu walk excuses, and hands it out as a
 * read-only span. FindCommandException scans that span from the top for a command id and a
 * context, and the walk asks it once for each command before running anything. A NotWalked row
 * makes the walk skip the command, a Greyed row excuses only a disabled item, and a Silent row
 * also excuses an enabled one that leaves the snapshot unchanged. No row excuses a new "Error" in
 * the output panel, which is reported whatever the kind. The rows are constants, so the table
 * needs no setup and keeps no state between walks.
 */
#include "MenuWalkExceptions.h"

#include "editor/EditorCommandIds.h"

namespace {

using Kind = CommandException::Kind;

// The toolbar's Run, Run appletviewer and Debug buttons.
constexpr int RunButton = 32915;
// Unlike the other two buttons, this one has a single row with an empty context list, so even
// "java" may find it greyed. Should it ever be enabled, the walk does run it and expects a visible
// change, since Greyed excuses nothing but the disabled state.
constexpr int RunInButton = 40010;
// Has two rows below whose order matters: for "java" the first gives NotWalked, so the walk never
// starts a debugger, and for "txt" that row is passed over and the catch-all gives Greyed.
// RunButton is arranged the same way.
constexpr int DebugButton = 32916;

// Every kind but HTML, where the page checker works.
constexpr const char16_t* NotHtml = u"none txt js java cs vbs wrl script tex";
// Both lists are split at single blanks and compared as whole words, so "js" matches only the word
// "js" and a doubled blank would add an empty entry. The words are the extensions of the walk's
// sample files, plus "none" for no document. A sample of a new kind has to be added to both lists
// if these commands are greyed for it, or the walk reports them. Java is left out here because
// CompileSyntaxCheck has a NotWalked row of its own for it.
constexpr const char16_t* NotHtmlOrJava = u"none txt js cs vbs wrl script tex";

// The first row that fits both id and context wins, so a row for named contexts must stand before
// a catch-all row for the same id. FileSaveAll shows this: in "none" the Greyed row is found, so
// an enabled item would still have to do something; in "txt" that row does not fit and the later
// Silent row with the empty list applies. Swapped, the Silent row would answer for "none" too and
// the stricter one would never be reached. A context that no row names stays under the full rule:
// ReformatFile has rows for "none" and "txt", so with "java" it must be enabled and change
// something.
constexpr CommandException Exceptions[] = {
    { cmd::AppExit, Kind::NotWalked, u"", u"ends the session" },

    // Commands of an editor, rightly greyed while none is open.
    { cmd::FileClose, Kind::Greyed, u"none", u"closes the active document" },
    { cmd::FileSave, Kind::Greyed, u"", u"the document has no changes" },
    { cmd::FileSaveAs, Kind::Greyed, u"none", u"saves the active document" },
    { cmd::FileSaveAll, Kind::Greyed, u"none", u"nothing is open to save" },
    { cmd::FilePrint, Kind::Greyed, u"none", u"prints the active editor" },
    { cmd::SpellCheck, Kind::Greyed, u"none", u"checks the active editor" },
    { cmd::FileCloseAll, Kind::Silent, u"none", u"nothing is open to close" },
    { cmd::EditUndo, Kind::Greyed, u"", u"nothing has been done to undo" },
    { cmd::EditRedo, Kind::Greyed, u"", u"nothing has been undone" },
    { cmd::EditRepeat, Kind::Greyed, u"", u"nothing has been done to repeat" },
    { cmd::EditCut, Kind::Greyed, u"none", u"works in the active editor" },
    { cmd::EditCopy, Kind::Greyed, u"none", u"works in the active editor" },
    { cmd::EditPaste, Kind::Greyed, u"none", u"works in the active editor" },
    { cmd::EditClear, Kind::Greyed, u"none", u"works in the active editor" },
    { cmd::EditSelectAll, Kind::Greyed, u"none", u"works in the active editor" },
    { cmd::EditFind, Kind::Greyed, u"none", u"searches the active editor" },
    { cmd::EditReplace, Kind::Greyed, u"none", u"works in the active editor" },
    { cmd::GotoLine, Kind::Greyed, u"none", u"moves in the active editor" },
    { editorcmd::AutoIndent, Kind::Greyed, u"none", u"an option of the active editor" },
    { editorcmd::PasteIndent, Kind::Greyed, u"none", u"works in the active editor" },
    { editorcmd::ReformatFile, Kind::Greyed, u"none", u"works in the active editor" },
    { editorcmd::ReformatFile, Kind::Silent, u"txt", u"plain text keeps the indentation it has" },
    { editorcmd::Help, Kind::Greyed, u"none", u"looks up the word at an editor's caret" },
    { cmd::ShowWhiteSpace, Kind::Greyed, u"none", u"an option of the active editor" },
    { cmd::NewWindow, Kind::Greyed, u"none", u"opens a second window on the active document" },
    { cmd::ViewFullScreen, Kind::Greyed, u"none", u"shows the active window alone" },
    { cmd::WindowCascade, Kind::Greyed, u"none", u"arranges open windows" },
    { cmd::WindowTileHorizontal, Kind::Greyed, u"none", u"arranges open windows" },
    { cmd::WindowTileVertical, Kind::Greyed, u"none", u"arranges open windows" },
    { cmd::WindowArrange, Kind::Greyed, u"none", u"arranges minimised windows" },
    { cmd::WindowTabsBottom, Kind::Greyed, u"none", u"places the window tabs, which show with windows" },
    { cmd::WindowTabsSingleRow, Kind::Greyed, u"none", u"places the window tabs, which show with windows" },
    { cmd::WindowArrange, Kind::Silent, u"", u"moves only minimised windows" },
    { cmd::FileSaveAll, Kind::Silent, u"", u"none has changes" },
    { cmd::ClearOutput, Kind::Silent, u"", u"the output panel is empty" },
    { cmd::FirstWindowListItem, Kind::Silent, u"", u"activates the window that is already active" },
    { cmd::LocateActiveEditor, Kind::Silent, u"",
        u"selects the active editor's file only in a workspace tab in front that lists it" },
    { cmd::FirstCodePageCommand, Kind::Greyed, u"none", u"reads the active document in another code page" },
    { cmd::FirstCodePageCommand + 1, Kind::Greyed, u"none",
        u"reads the active document in another code page" },
    { cmd::FirstCodePageCommand + 2, Kind::Greyed, u"none",
        u"reads the active document in another code page" },
    { cmd::FirstCodePageCommand + 3, Kind::Greyed, u"none",
        u"reads the active document in another code page" },
    { cmd::FirstDefaultCodePageCommand + 1, Kind::Silent, u"",
        u"UTF-8, the default code page that is already chosen" },
    { editorcmd::ReplaceAll, Kind::Silent, u"",
        u"replaces what the last Replace looked for, and there was none" },

    // Greyed until the state they work on exists.
    { editorcmd::FindNext, Kind::Greyed, u"", u"needs a search first (Find...)" },
    { editorcmd::FindPrevious, Kind::Greyed, u"", u"needs a search first (Find...)" },
    { editorcmd::ReplaceNext, Kind::Greyed, u"", u"needs a search first (Replace...)" },
    { editorcmd::Indent, Kind::Greyed, u"", u"shifts selected lines; Tab does it in the editor" },
    { editorcmd::Unindent, Kind::Greyed, u"", u"shifts selected lines; Shift+Tab does it in the editor" },
    { editorcmd::GoToDelimiter, Kind::Greyed, u"", u"needs the caret at a bracket or tag" },
    { editorcmd::SelectToDelimiter, Kind::Greyed, u"", u"needs the caret at a bracket or tag" },
    { editorcmd::RefreshFolding, Kind::Greyed, u"none txt", u"plain text has no blocks to fold" },
    { editorcmd::RefreshFolding, Kind::Silent, u"", u"folds anew what opening the file folded" },
    { editorcmd::RemoveFolding, Kind::Greyed, u"none txt", u"nothing is folded" },
    { cmd::Stop, Kind::Greyed, u"", u"no tool or script is running" },
    { cmd::CloseProject, Kind::Greyed, u"", u"no project is open" },
    { cmd::SaveProject, Kind::Greyed, u"", u"no project is open" },
    { cmd::AddBuildPackage, Kind::Greyed, u"", u"no project is open" },
    { cmd::BrowserBack, Kind::Greyed, u"",
        u"goes back in the active help or browser view, and none is open" },
    { cmd::BrowserNext, Kind::Greyed, u"",
        u"goes forward in the active help or browser view, and none is open" },
    { cmd::WindowTabsSplit, Kind::Greyed, u"",
        u"applies to window tabs in several rows, and they show in one row until Single Row is off" },

    // The page checker reads HTML pages; Java files are compiled.
    { cmd::CheckSyntax, Kind::Greyed, NotHtml, u"checks HTML pages" },
    { cmd::CompileSyntaxCheck, Kind::NotWalked, u"java",
        u"compiles the file's classes; the Java compile and run tests drive it" },
    { cmd::CompileSyntaxCheck, Kind::Greyed, NotHtmlOrJava, u"checks HTML pages and compiles Java files" },
    { cmd::ConfigureSyntaxCheck, Kind::Greyed, NotHtml, u"configures the HTML page checker" },
    { cmd::RunBrowser, Kind::Greyed, u"",
        u"starts the browser the settings name ([ApplicationDirectories] HTMLBrowser), and none is named" },

    // The Java tools and the debuggers.
    { RunButton, Kind::NotWalked, u"java",
        u"runs the file's class; the Java compile and run tests drive it" },
    { RunButton, Kind::Greyed, u"", u"only Java files are run" },
    { RunInButton, Kind::Greyed, u"", u"the JDK has no appletviewer to run" },
    { DebugButton, Kind::NotWalked, u"java",
        u"starts the file's class under the Java debugger; the debug session tests drive it" },
    { DebugButton, Kind::Greyed, u"", u"only Java files are debugged" },
    { cmd::DebugWithJdb, Kind::NotWalked, u"java",
        u"starts the file's class under jdb; the debug session tests drive it" },
    { cmd::DebugWithJdb, Kind::Greyed, u"", u"only Java files are debugged" },
    { cmd::DebugInMSJDebugger, Kind::NotWalked, u"java",
        u"starts the file's class in the MSJ Debugger window; its menu test drives it" },
    { cmd::DebugInMSJDebugger, Kind::Greyed, u"", u"only Java files are debugged" },
    { editorcmd::ToggleBreakpoint, Kind::Silent, u"java",
        u"the breakpoint's mark in the margin is not seen" },
    { editorcmd::ToggleBreakpoint, Kind::Greyed, u"", u"breakpoints are set in Java files only" },
    { cmd::DebugContinue, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::DebugStep, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::DebugStepInto, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::DebugStepOut, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::DebugRunToCaret, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::DebugStackUp, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::DebugStackDown, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::DebugDumpState, Kind::Greyed, u"", u"greyed until a debug session stops" },
    { cmd::StopDebugging, Kind::Greyed, u"", u"greyed while no debug session runs" },
};

} // namespace

// The span only points at the table and copies nothing. It stays valid for the whole run because
// the array has static storage, and so do the row pointers that FindCommandException returns; a
// table built inside this function as an ordinary local would leave both dangling.
std::span<const CommandException> CommandExceptions()
{
    // The span takes its length from the array's type, so a row can be added or removed without
    // keeping a count anywhere.
    return Exceptions;
}
