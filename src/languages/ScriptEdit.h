#pragma once

#include "languages/WebEditViews.h"

// The editor of the program's own script files (event handlers, commands,
// macros): JavaScript colouring inside the "!!Script" regions of plain text,
// the JavaScript bracket sets and keyword bindings, the script context-help
// script on F1 and the help command, and Run Script, which saves a modified
// script and runs the file as a command. Created by class name from the
// script files' template; UI thread only.
class CScriptEdit : public CJScriptEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCScriptEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCScriptEdit; }

    // "Run Script".
    static constexpr int RunScriptCommand = 40184;

    void ConfigureFromTemplate() override;
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

protected:
    // F1 asks for help whatever is selected.
    void keyPressEvent(QKeyEvent* event) override;
};
