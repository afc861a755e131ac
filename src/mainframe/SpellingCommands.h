#pragma once

class CCommandMap;
class QWidget;

// The spelling command of the main window: the spelling Options, saved as
// the program ends. Spell Check is each editor's own command.
void RegisterSpellingCommands(CCommandMap& commands, QWidget* mainWindow);
