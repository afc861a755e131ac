#pragma once

class CCommandMap;
class QWidget;

// The spelling commands of the main window: Spell Check over the active
// editor (greyed without one) and the spelling Options; the options are
// saved as the program ends.
void RegisterSpellingCommands(CCommandMap& commands, QWidget* mainWindow);
