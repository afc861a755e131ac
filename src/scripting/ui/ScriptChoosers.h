#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <vector>

class CXList;
class QWidget;

// What the script dialogs share: the rows a script list gives and the
// window they show over.

// The values of a list that have a text, with their texts: a display
// function's result for the value (called as the function object's default
// member; a failed call gives no text), else the value's own text. Values
// whose text is empty give no row. Called on the script's thread.
struct ScriptRows {
    std::vector<QString> texts;
    std::vector<platform::Variant> values;
};
ScriptRows ListRows(const CXList& list, const platform::Variant& displayFunction);

// The function object an argument holds (also by reference), or null.
platform::Dispatch* FunctionArgument(const platform::Variant& value);

// The window a script dialog shows over: the active window, else the main
// window. User-interface thread.
QWidget* ScriptDialogOwner();
