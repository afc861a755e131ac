// The Host's list editors: editList and reorderList show a copy of a script
// list in the List Manager and hand back a new list on OK; the script's own
// list stays as it was.

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/ReorderListDialog.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Shared end of both editors: runs the dialog on the interface thread, then builds a new list from
// what it returned, so the source list is not written to here.
Variant ManageList(const CReorderListDialog::Setup& setup)
{
    std::vector<Variant> items;
    bool confirmed = false;
    OnUi([&] {
        platform::ModalDialog<CReorderListDialog> dialog(ScriptDialogOwner(), setup);
        confirmed = dialog.Accepted();
        // The result is copied out while the dialog still exists, and only after OK. The separate
        // flag keeps a list the user emptied, returned as an empty list, distinct from Cancel,
        // which returns an empty value.
        if (confirmed)
            items = dialog->Result();
    });
    PumpUiMessages();
    if (!confirmed)
        return {};
    const DispatchRef<CXList> result(new CXList);
    for (const Variant& item : items)
        result->AddTailVariant(item);
    return Variant(DispatchPtr(result));
}

} // namespace

Variant CScriptUiMembers::EditList(const QString& caption, const QString& label, const Variant& list,
    const Variant& displayFunction, const Variant& addHandler, const Variant& helpHandler,
    const Variant& sorted, const Variant& special1Handler, const Variant& special1Label,
    const Variant& special2Handler, const Variant& special2Label)
{
    CReorderListDialog::Setup setup;
    setup.source
        = static_cast<CXList*>(RequireObjectParameter(u"3"_s, list, CXList::classCXList, u"editList()"_s));
    setup.caption = caption;
    setup.prompt = label;
    setup.displayFunction = FunctionArgument(displayFunction);
    // The values are kept only when a display function supplies the shown texts; without one, this
    // flag is off and the items are handled by their text.
    setup.keepValues = setup.displayFunction != nullptr;
    setup.sorted = VariantToBool(sorted, true);
    setup.addHandler = FunctionArgument(addHandler);
    setup.helpHandler = FunctionArgument(helpHandler);
    setup.special1Handler = FunctionArgument(special1Handler);
    setup.special1Label = VariantToText(QString(), special1Label);
    setup.special2Handler = FunctionArgument(special2Handler);
    setup.special2Label = VariantToText(QString(), special2Label);
    return ManageList(setup);
}

// Uses the same dialog with the setup fixed for ordering: no handlers or special buttons are
// passed, and the fields for them keep their defaults.
Variant CScriptUiMembers::ReorderList(
    const QString& caption, const QString& label, const Variant& list, const Variant& displayFunction)
{
    CReorderListDialog::Setup setup;
    setup.source
        = static_cast<CXList*>(RequireObjectParameter(u"3"_s, list, CXList::classCXList, u"editList1()"_s));
    setup.caption = caption;
    setup.prompt = label;
    setup.displayFunction = FunctionArgument(displayFunction);
    // Set even without a display function, unlike in EditList, so that reordering returns the
    // items themselves.
    setup.keepValues = true;
    setup.noRemove = true;
    // The order is the result here, so sorting must stay off or the user's arrangement would be
    // lost.
    setup.sorted = false;
    return ManageList(setup);
}
