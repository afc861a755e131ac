#pragma once

class CFindSettingsLink;

// The main window's find-option commands (case, expression, whole word,
// smart replace) on the program's find settings; they do nothing while no
// settings are registered. UI thread.
CFindSettingsLink& ProgramFindSettingsLink();
