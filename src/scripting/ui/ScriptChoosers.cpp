/*
 * Turns script values into row texts for dialogs and finds the window to show them over. ListRows
 * looks up the display function once and then uses ScriptRowText for each value, so lists and
 * single values follow the same rule.
 */
#include "scripting/ui/ScriptChoosers.h"

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptArguments.h"
#include "scripting/objects/values/List.h"

#include <QApplication>

using namespace platform;

// Null for anything but a dispatch object, which ScriptRowText takes as having no display
// function.
Dispatch* FunctionArgument(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    return resolved.Type() == VT_DISPATCH || resolved.Type() == (VT_BYREF | VT_DISPATCH)
        ? resolved.DispatchValue()
        : nullptr;
}

QString ScriptRowText(const Variant& value, Dispatch* displayFunction)
{
    if (!displayFunction)
        return VariantToText(QString(), value);
    const InvokeOutcome outcome = CallDefaultMember(*displayFunction, { value });
    return outcome.Succeeded() ? VariantToText(QString(), outcome.value) : QString();
}

// Texts and values are added together, so the same index in both belongs to one row even after
// skipped values.
ScriptRows ListRows(const CXList& list, const Variant& displayFunction)
{
    Dispatch* display = FunctionArgument(displayFunction);
    ScriptRows rows;
    for (const Variant& value : list.Values()) {
        const QString text = ScriptRowText(value, display);
        if (text.isEmpty())
            continue;
        rows.texts.push_back(text);
        rows.values.push_back(value);
    }
    return rows;
}

QWidget* ScriptDialogOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return HasMainFrame() ? MainFrameRequests().FramePartWidget(CMainFrameRequests::FramePart::Main)
                          : nullptr;
}
