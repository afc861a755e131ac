#pragma once

// The command ids the source editor answers beyond the main window's own
// (find, delimiters, indentation, folding, the debuggers, printing, the HTML
// paste commands). The numbers are fixed: menus, key bindings, stored tool
// bars and scripts refer to them.
namespace editorcmd {

inline constexpr int GotoLine = 40068;
inline constexpr int NewWindow = 40316;

// Find and replace.
inline constexpr int Find = 57636;
inline constexpr int Replace = 57641;
inline constexpr int FindNext = 40066;
inline constexpr int FindPrevious = 40067;
inline constexpr int ReplaceNext = 40215;
inline constexpr int ReplaceAll = 40216;
inline constexpr int ActivateFindNext = 40380;
inline constexpr int ActivateFindPrevious = 40381;
inline constexpr int ActivateReplaceNext = 40382;

// Delimiters.
inline constexpr int GoToDelimiter = 40161;
inline constexpr int SelectToDelimiter = 40160;

// Indentation.
inline constexpr int Indent = 32840;
inline constexpr int Unindent = 32841;
inline constexpr int ReformatFile = 32900;
inline constexpr int AutoIndent = 338;
inline constexpr int PasteIndent = 347;
// Smart Keys...: the smart-key preferences script.
inline constexpr int SmartKeys = 40228;

// Help on the editor's text: the text help script, else the help contents.
inline constexpr int Help = 40180;
// The Spelling dialog over the selection, or the whole text.
inline constexpr int SpellCheck = 40353;

// Folding and the debuggers.
inline constexpr int RefreshFolding = 40265;
inline constexpr int RemoveFolding = 40267;
inline constexpr int ToggleBreakpoint = 40254;

inline constexpr int Print = 57607;

// The HTML paste commands: the whole HTML text, or its fragment.
inline constexpr int PasteHtml = 40405;
inline constexpr int PasteHtmlDocument = 40411;
inline constexpr int PasteHtmlFragment = 40410;

} // namespace editorcmd
