/*
 * Runs the stock dialogs for scripts. The methods check and convert their arguments on the calling
 * thread, show the dialog inside OnUi(), and then read the answer from locals that the lambda
 * filled by reference, so they depend on OnUi() waiting for the dialog to end. Wrong list or tree
 * arguments raise a script error before a window opens. The script's lists are changed only after
 * the user accepts.
 */
#include "scripting/ui/DialogObject.h"

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "controls/DualListDialog.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/PropertyTree.h"
#include "scripting/ui/PropertyTreeDialog.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/UiThread.h"
#include "tools/FtpSitesDialog.h"
#include "tools/OutputEdit.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXDialog::classCXDialog { "CXDialog", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXDialog> };
static const RegisterRuntimeClass registerDialog(CXDialog::classCXDialog);

const MemberTable& CXDialog::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXDialog::ShowMoveListItemsDialog>(u"showMoveListItemsDialog"),
        Method<&CXDialog::ShowPropertyTreeDialog>(u"showPropertyTreeDialog"),
        Method<&CXDialog::ShowManageFtpSites>(u"showManageFTPSites"),
        Method<&CXDialog::OpenFtpSite>(u"openFTPSite"),
    };
    return table;
}

namespace {

// A value's text in the Move Items lists: the display function's answer or
// the value's own text; "No Value" for an empty value, a failed call or a
// text that cannot be made.
QString MoveItemText(const Variant& value, Dispatch* displayFunction)
{
    Variant shown = value;
    if (displayFunction) {
        const InvokeOutcome outcome = CallDefaultMember(*displayFunction, { value });
        // A failing display function costs just this row its text; the dialog still opens with the
        // other values.
        if (!outcome.Succeeded())
            return u"No Value"_s;
        shown = outcome.value;
    }
    if (shown.Resolved().Type() == VT_EMPTY || shown.IsMissing())
        return u"No Value"_s;
    const Converted<QString> text = shown.ToText();
    return text ? text.value : u"No Value"_s;
}

} // namespace

bool CXDialog::ShowMoveListItemsDialog(QString caption, QString text, QString availableLabel,
    QString chosenLabel, Variant available, Variant chosen, Variant displayFunction)
{
    const QString call = u"showMoveListItemsDialog()"_s;
    // "5" and "6" are the one-based places of the two lists in the script call, so they must
    // change if a parameter is added before them. The pointers are used below without a null test,
    // which relies on this call throwing for a wrong type.
    auto* availableList
        = static_cast<CXList*>(RequireObjectParameter(u"5"_s, available, CXList::classCXList, call));
    auto* chosenList
        = static_cast<CXList*>(RequireObjectParameter(u"6"_s, chosen, CXList::classCXList, call));
    // Every value gets an id: its place among the available values, then the chosen ones.
    std::vector<Variant> values = availableList->Values();
    // Taken before the chosen values are appended, because it marks the border between the two
    // groups. With 3 available and 2 chosen values, ids 0 to 2 start as available and ids 3 and 4
    // as chosen.
    const std::size_t availableCount = values.size();
    for (Variant& value : chosenList->Values())
        values.push_back(std::move(value));
    Dispatch* display = FunctionArgument(displayFunction);
    std::vector<CDualListDialog::Item> availableItems;
    std::vector<CDualListDialog::Item> chosenItems;
    // The texts are made here, on the calling thread and before the dialog opens, with one call of
    // the display function for each value. The dialog works with ids and texts and never sees the
    // values themselves.
    for (std::size_t i = 0; i < values.size(); ++i) {
        (i < availableCount ? availableItems : chosenItems)
            .push_back({ CDualListHelper::Id(i), MoveItemText(values[i], display) });
    }
    bool accepted = false;
    std::vector<CDualListHelper::Id> availableIds;
    std::vector<CDualListHelper::Id> chosenIds;
    OnUi([&] {
        platform::ModalDialog<CDualListDialog> dialog(ScriptDialogOwner(),
            CDualListDialog::Labels { caption, text, availableLabel, chosenLabel }, availableItems,
            chosenItems);
        accepted = dialog.Accepted();
        // The dialog is destroyed when the lambda ends, so the ids have to be copied out here.
        if (accepted) {
            availableIds = dialog->AvailableIds();
            chosenIds = dialog->ChosenIds();
        }
    });
    PumpUiMessages();
    if (!accepted)
        return false;
    // Both lists can be emptied first because `values` holds its own copy of every entry. If the
    // user moved id 1 of the example above across, the available list gets values 0 and 2 back and
    // the chosen list gets 1, 3 and 4, each in the order the dialog reports.
    availableList->RemoveAll();
    chosenList->RemoveAll();
    for (CDualListHelper::Id id : availableIds)
        availableList->AddTailVariant(values[id]);
    for (CDualListHelper::Id id : chosenIds)
        chosenList->AddTailVariant(values[id]);
    return true;
}

bool CXDialog::ShowPropertyTreeDialog(
    QString caption, QString text, Variant tree, Variant keypath, Variant callback)
{
    auto* propertyTree = VariantToObjectOf<CXPropertyTree>(tree, CXPropertyTree::classCXPropertyTree);
    if (!propertyTree)
        ThrowScriptError(
            u"Invalid parameter 3 in call to showPropertyTreeDialog. Expected PropertyTree object."_s);
    // Holds a reference for the whole modal run, during which the script's callback may let go of
    // its own.
    const DispatchRef<CXPropertyTree> held(propertyTree);
    const QString start = VariantToString(keypath);
    // The parents of the start item must be there (else the tree's parent error).
    for (QString each = start; each.contains(u'/'); each = each.section(u'/', 0, -2))
        held->ParentItem(each);
    const DispatchPtr function(FunctionArgument(callback));
    bool accepted = false;
    OnUi([&] {
        CPropertyTreeDialog::Report report;
        if (function) {
            // Runs on the user-interface thread while the dialog is open. Capturing `function` by
            // reference works because it is declared outside the lambda and outlives the dialog.
            report = [&function](const QString& label, bool checked) {
                CallDefaultMember(*function, { Variant(label), Variant(checked) });
            };
        }
        platform::ModalDialog<CPropertyTreeDialog> dialog(
            ScriptDialogOwner(), caption, text, *held, start, report);
        accepted = dialog.exec() == QDialog::Accepted;
    });
    PumpUiMessages();
    return accepted;
}

namespace {

// Serves both FTP members, which differ in the mode and the preselected name. Cancel gives an
// empty Variant rather than an empty text, so a script can tell it from a name.
Variant ShowFtpSitesDialog(CFTPSitesDialog::Mode mode, const QString& preselect)
{
    QString chosen;
    bool accepted = false;
    OnUi([&] {
        // The connection test writes to the "FTP" tab: it comes forward first.
        if (HasMainFrame()) {
            QString tabName = u"FTP"_s;
            if (COutputEdit* tab = MainFrameRequests().FindOutputTab(&tabName)) {
                // Both flags stay set after the dialog closes. Without a main window or an "FTP"
                // tab this step is skipped and the dialog still opens.
                tab->m_autoActivate = true;
                tab->m_autoShow = true;
                MainFrameRequests().ActivateOutputWindow(false, tab);
            }
        }
        platform::ModalDialog<CFTPSitesDialog> dialog(ScriptDialogOwner(), mode, preselect);
        accepted = dialog.Accepted();
        if (accepted)
            chosen = dialog->ChosenName();
    });
    return accepted ? Variant(chosen) : Variant();
}

} // namespace

// The argument is the name of the site to preselect; the returned name may be a different one.
Variant CXDialog::ShowManageFtpSites(Variant siteName)
{
    return ShowFtpSitesDialog(CFTPSitesDialog::Mode::Ok, VariantToString(siteName));
}

Variant CXDialog::OpenFtpSite()
{
    return ShowFtpSitesDialog(CFTPSitesDialog::Mode::Open, QString());
}
