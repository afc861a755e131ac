#pragma once

// The command ids of the main window's menus, toolbar and keys. The numbers
// are fixed: scripts, stored tool bars and the window list refer to them.
namespace cmd {

// File
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;
inline constexpr int FileSaveAll = 32922;
inline constexpr int FileCloseAll = 32919;
inline constexpr int AppExit = 57665;
inline constexpr int AppAbout = 57664;

// Edit
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditFind = 57636;
inline constexpr int EditPaste = 57637;
inline constexpr int EditReplace = 57641;
inline constexpr int EditUndo = 57643;
inline constexpr int EditRedo = 57644;
inline constexpr int EditRepeat = 57640;
inline constexpr int EditClear = 57632;
inline constexpr int EditSelectAll = 57642;
inline constexpr int FindInFiles = 40062;
inline constexpr int ReplaceInFiles = 40063;
inline constexpr int FindNext = 40066;
inline constexpr int GotoLine = 40068;
inline constexpr int FindPrevious = 40067;
inline constexpr int FindCaseSensitive = 40217;
inline constexpr int FindRegularExpression = 40218;
inline constexpr int FindWholeWord = 40219;
inline constexpr int FindSmartReplace = 40369;
inline constexpr int FindUpdateFindWhat = 40389;
inline constexpr int ExpandCollapse = 40226;
inline constexpr int GoToDelimiter = 40161;
inline constexpr int SelectToDelimiter = 40160;
inline constexpr int ReplaceNext = 40215;
inline constexpr int ReplaceAll = 40216;
inline constexpr int PasteIndent = 347;
inline constexpr int Indent = 32840;
inline constexpr int Unindent = 32841;
inline constexpr int ReformatFile = 32900;
inline constexpr int AutoIndent = 338;
inline constexpr int RefreshFolding = 40265;
inline constexpr int RemoveFolding = 40267;

// Debug: starts a debug session for the active file.
inline constexpr int Debug = 32916;
// Debug: runs the active Java file's class in the "MSJ Debugger" window.
inline constexpr int DebugInMSJDebugger = 32917;
// Debug: runs the active Java file's class under the JDK's own jdb.
inline constexpr int DebugWithJdb = 32918;
// Debug: ends the running debug session together with the program it debugs.
inline constexpr int StopDebugging = 32920;
// Debug: the editor runs these through the debugger that a script published.
inline constexpr int ToggleBreakpoint = 40254;
inline constexpr int DebugContinue = 40264;
inline constexpr int DebugStep = 40259;
inline constexpr int DebugStepInto = 40258;
inline constexpr int DebugStepOut = 40257;
inline constexpr int DebugRunToCaret = 40256;
inline constexpr int DebugStackUp = 40262;
inline constexpr int DebugStackDown = 40263;
inline constexpr int DebugDumpState = 40255;

// View and settings
inline constexpr int ViewWorkspacePanel = 40095;
inline constexpr int ViewOutputPanel = 40003;
inline constexpr int ToolbarWorkspacePanel = 40194;
inline constexpr int ToolbarOutputPanel = 40195;
inline constexpr int FirstControlBar = 59392;
inline constexpr int LastControlBar = 59492;
inline constexpr int ViewToolbars = 40187;
inline constexpr int ViewFullScreen = 40392;
inline constexpr int ShowWhiteSpace = 40416;
inline constexpr int NewWindow = 40316;
inline constexpr int WindowTabsEnable = 40317;
inline constexpr int WindowTabsBottom = 40348;
inline constexpr int WindowTabsSingleRow = 40349;
inline constexpr int WindowTabsSplit = 40351;
inline constexpr int FontAll = 1004;
inline constexpr int FontEditor = 40246;
inline constexpr int FontOutput = 40307;
inline constexpr int FontPrinter = 32770;
inline constexpr int FontWorkspace = 339;
inline constexpr int FontEditControls = 340;
inline constexpr int SyntaxColor = 40021;
inline constexpr int TabOptions = 1005;
inline constexpr int Preferences = 40100;
inline constexpr int SmartKeys = 40228;
inline constexpr int FileAssociations = 40271;
// The file kinds that File New offers and that open in their own editors.
inline constexpr int EnableFileTypes = 40520;
inline constexpr int ShowCommandInfo = 40075;
inline constexpr int TraceScripts = 40167;
inline constexpr int ConfigurationInfo = 40361;
inline constexpr int ResetAllData = 40359;
inline constexpr int ResetPanels = 40360;
inline constexpr int HelpNothing = 40050;
inline constexpr int Unchanged = 32927;

// Project
inline constexpr int NewProject = 40285;
inline constexpr int OpenProject = 40053;
inline constexpr int SaveProject = 40290;
inline constexpr int CloseProject = 40069;
inline constexpr int AddBuildPackage = 40502;
inline constexpr int ManagePlaces = 40415;
inline constexpr int LocateActiveEditor = 40362;

// Tools
inline constexpr int CheckSyntax = 40132;
inline constexpr int CompileSyntaxCheck = 32910;
// Runs the active Java file's class, compiled first when its class is older.
inline constexpr int Run = 32915;
inline constexpr int ConfigureSyntaxCheck = 40070;
inline constexpr int RunBrowser = 40091;
inline constexpr int Stop = 40166;
inline constexpr int ClearOutput = 40221;
inline constexpr int NextError = 40500;
// Tools > Java: the JDK tools' commands follow one another in the order of
// the Java tool table.
inline constexpr int NewJavaFile = 40510;
inline constexpr int JavaClasspaths = 40511;
inline constexpr int ConfigureJavaCompileTool = 40512;
inline constexpr int ConfigureJavaRunTool = 40513;
inline constexpr int ConfigureJavaDebugTool = 40514;
inline constexpr int PreviousError = 40501;
inline constexpr int SpellCheck = 40353;
inline constexpr int SpellingOptions = 40356;
inline constexpr int OpenWebBrowser = 40283;
inline constexpr int ManageFtpSites = 40430;
inline constexpr int OpenFtpSite = 40431;
// The toolbar's Back and Next: the active browser view's previous and next page.
inline constexpr int BrowserBack = 40311;
inline constexpr int BrowserNext = 40312;

// Window
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTileHorizontal = 57651;
inline constexpr int WindowTileVertical = 57652;
// Commands the frame accepts and does nothing for (no menu item of ours holds them).
inline constexpr int IdleCommands[] = { 40045, 40046, 40047, 40365 };
inline constexpr int Windows = 40222;
inline constexpr int FirstWindowListItem = 29400;

// Help
inline constexpr int HelpContents = 29001;
inline constexpr int HelpTopic = 29002;
inline constexpr int GettingStarted = 29003;
inline constexpr int OnlinePage = 30001;
inline constexpr int HelpEditor = 40224;
inline constexpr int HelpJava = 40126;
inline constexpr int HelpFinder = 57667;
inline constexpr int DefaultHelp = 57671;
inline constexpr int TipOfTheDay = 109;
inline constexpr int Support = 40189;
inline constexpr int MakerWebSite = 40190;

// Script commands and the ranges the application routes.
inline constexpr int FirstMainScriptCommand = 20000;
inline constexpr int LastMainScriptCommand = 24999;
inline constexpr int FirstTemplateScriptCommand = 25000;
inline constexpr int LastTemplateScriptCommand = 28999;
// The active document's code-page menu starts the range, the default code
// page's menu starts in its middle.
inline constexpr int FirstCodePageCommand = 29010;
inline constexpr int FirstDefaultCodePageCommand = 29200;
inline constexpr int LastCodePageCommand = 29399;

} // namespace cmd
