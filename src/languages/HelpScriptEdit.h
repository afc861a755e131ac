#pragma once

#include "editor/SourceEdit.h"

// A source editor whose language has a context-help script under the Tools
// folder (the language table names it by the editor's class): the help
// command runs it, and so does F1 while text is selected for the languages
// that ask for a selection. Without the script installed nothing happens.
// UI thread only.
class CHelpScriptEdit : public CSourceEdit {
    Q_OBJECT

public:
    // "Displays help for active editor".
    static constexpr int HelpCommand = 40180;

    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

protected:
    // F1 with text selected runs the help script; the key then goes on to
    // the editor as every key does.
    void keyPressEvent(QKeyEvent* event) override;
    // For the languages whose F1 asks for help whatever is selected: F1
    // without modifiers runs the help command and is taken (true).
    bool TakeHelpKey(QKeyEvent* event);
};
