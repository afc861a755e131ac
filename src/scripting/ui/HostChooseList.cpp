// The Host's list choosers: chooseFromList and chooseItem show a script
// list's items (as their display function or their own text gives them) in
// the Choose List dialog and hand back copies of the chosen items;
// chooseOptions shows them as check boxes and hands back their states.

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "controls/ChooseListDialog.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/ChooseOptionsDialog.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

using Mode = CChooseListDialog::Mode;

// Shows the dialog over the rows of the list's values; the chosen values in
// row order, or none on Cancel.
std::vector<Variant> Choose(Mode mode, const QString& caption, const QString& prompt, const CXList& list,
    const Variant& displayFunction, int initialRow)
{
    // Texts and values are parallel: the same index names a row's shown text and the value behind
    // it.
    const ScriptRows rows = ListRows(list, displayFunction);
    std::vector<CChooseListDialog::Row> dialogRows;
    // Each row carries its index in the script's list, so a choice can be traced back however the
    // dialog arranges its rows. For the texts "b", "a", choosing "a" reports place 1, which is
    // values[1].
    for (std::size_t i = 0; i < rows.texts.size(); ++i)
        dialogRows.push_back({ rows.texts[i], int(i) });
    std::vector<Variant> chosen;
    // The lambda fills a local by reference, so this relies on OnUi returning only after the
    // dialog has closed.
    OnUi([&] {
        platform::ModalDialog<CChooseListDialog> dialog(
            ScriptDialogOwner(), mode, caption, prompt, dialogRows, initialRow);
        if (dialog.exec() != QDialog::Accepted)
            return;
        for (int place : dialog->Chosen())
            chosen.push_back(rows.values[std::size_t(place)]);
    });
    PumpUiMessages();
    return chosen;
}

} // namespace

Variant CScriptUiMembers::ChooseFromList(const QString& label, const Variant& list,
    const Variant& displayFunction, const Variant& multiple, const Variant& sorted)
{
    // The cast is justified only by the class passed to RequireObjectParameter, so the two must
    // name the same class.
    auto* items = static_cast<CXList*>(
        RequireObjectParameter(u"2"_s, list, CXList::classCXList, u"Host.chooseFromList()"_s));
    const bool several = VariantToBool(multiple, true);
    // Inverted: the script passes whether to sort, while the choice of mode below asks whether to
    // keep the list's order. With both flags true the mode is SeveralSorted; with multiple false
    // it is Simple, and with both false OneInOrder.
    const bool inOrder = !VariantToBool(sorted, true);
    PumpUiMessages();
    Mode mode = Mode::Simple;
    if (several)
        mode = inOrder ? Mode::SeveralInOrder : Mode::SeveralSorted;
    else if (inOrder)
        mode = Mode::OneInOrder;
    const std::vector<Variant> chosen = Choose(mode, QString(), label, *items, displayFunction, -1);
    // Covers Cancel as well as OK with nothing chosen; the script gets an empty value for both,
    // not an empty list.
    if (chosen.empty())
        return {};
    // A single choice is returned as the bare value; only a multiple choice is wrapped in a list,
    // even when it holds one item.
    if (!several)
        return chosen.front();
    const DispatchRef<CXList> result(new CXList);
    for (const Variant& value : chosen)
        result->AddTailVariant(value);
    return Variant(DispatchPtr(result));
}

// Always a single choice. Unlike ChooseFromList, it passes a caption and an initial row, where -1
// stands for none given, and uses OneSorted for the sorted case.
Variant CScriptUiMembers::ChooseItem(const QString& caption, const QString& label, const Variant& list,
    const Variant& initialIndex, const Variant& displayFunction, const Variant& sorted)
{
    auto* items = static_cast<CXList*>(
        RequireObjectParameter(u"3"_s, list, CXList::classCXList, u"Host.chooseItem()"_s));
    const Mode mode = VariantToBool(sorted, true) ? Mode::OneSorted : Mode::OneInOrder;
    const std::vector<Variant> chosen
        = Choose(mode, caption, label, *items, displayFunction, VariantToInt(initialIndex, -1));
    return chosen.empty() ? Variant() : chosen.front();
}

Variant CScriptUiMembers::ChooseOptions(const QString& caption, const QString& label, const Variant& items,
    const Variant& checks, const Variant& handlers, const Variant& multiple, const Variant& auxLabel,
    const Variant& auxHandler)
{
    CChooseOptionsDialog::Setup setup;
    setup.items = static_cast<CXList*>(
        RequireObjectParameter(u"3"_s, items, CXList::classCXList, u"chooseOptions()"_s));
    setup.caption = caption;
    setup.prompt = label;
    // Only the items are required. Checks and handlers go through the lenient conversion, so the
    // dialog's setup must accept null for either.
    setup.checks = VariantToObjectOf<CXList>(checks, CXList::classCXList);
    setup.handlers = VariantToObjectOf<CXList>(handlers, CXList::classCXList);
    setup.several = VariantToBool(multiple, true);
    setup.auxLabel = VariantToText(QString(), auxLabel);
    setup.auxHandler = FunctionArgument(auxHandler);
    std::vector<bool> checked;
    bool confirmed = false;
    OnUi([&] {
        platform::ModalDialog<CChooseOptionsDialog> dialog(ScriptDialogOwner(), setup);
        confirmed = dialog.Accepted();
        if (confirmed)
            checked = dialog->Checks();
    });
    PumpUiMessages();
    // Tested apart from the states, so that Cancel gives an empty value while OK with no box
    // checked still gives a list. Three options with the second checked come back as false, true,
    // false.
    if (!confirmed)
        return {};
    const DispatchRef<CXList> result(new CXList);
    for (bool on : checked)
        result->AddTailVariant(Variant(on));
    return Variant(DispatchPtr(result));
}
