#pragma once

class CCommandMap;
class CMainFrame;

// Connects the editor's commands to the main window and the application:
// the find-option commands on the program's find settings, the context
// menus' items as the main window's commands, the keyword-context scripts
// of the colour classes, and Print Setup on the program's printer. UI thread.
void RegisterEditorLinks(CMainFrame& frame, CCommandMap& appCommands);
