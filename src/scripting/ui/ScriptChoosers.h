#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <vector>

class CXList;
class QWidget;
namespace platform {
class Dispatch;
}

// What the script dialogs share: the rows a script list gives and the
// window they show over.

// The row text of a value: the display function's answer for it (called as
// the function object's default member; a failed call gives no text), else
// the value's own text.
QString ScriptRowText(const platform::Variant& value, platform::Dispatch* displayFunction);

// The values of a list that have a row text, with their texts. Values whose
// text is empty give no row.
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
