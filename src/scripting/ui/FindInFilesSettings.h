#pragma once

#include "tools/FindInFilesDialog.h"

class CFindSettings;

// The program's find settings as the Find In Files and Replace In Files
// dialogs show them (with the histories), and back. `firstOutputTab` is the
// find tab the dialog proposes.
CFindInFilesValues FindInFilesValuesFromSettings(const CFindSettings& settings, bool firstOutputTab);
// Stores what the user chose (a trailing separator of the place removed) and
// updates the histories; Replace In Files also stores the replacement and
// Smart replace, Find In Files the chosen find tab.
void StoreFindInFilesValues(CFindInFilesValues values, CFindSettings& settings, bool replace);
