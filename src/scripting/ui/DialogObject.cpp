#include "scripting/ui/DialogObject.h"

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "scripting/ui/PropertyTree.h"
#include "scripting/ui/PropertyTreeDialog.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/UiThread.h"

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

// The Move Items dialog is not built yet: it answers FALSE, as Cancel does.
bool CXDialog::ShowMoveListItemsDialog(QString, QString, QString, QString, Variant, Variant, Variant)
{
    return false;
}

bool CXDialog::ShowPropertyTreeDialog(
    QString caption, QString text, Variant tree, Variant keypath, Variant callback)
{
    auto* propertyTree = VariantToObjectOf<CXPropertyTree>(tree, CXPropertyTree::classCXPropertyTree);
    if (!propertyTree)
        ThrowScriptError(
            u"Invalid parameter 3 in call to showPropertyTreeDialog. Expected PropertyTree object."_s);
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
            report = [&function](const QString& label, bool checked) {
                CallDefaultMember(*function, { Variant(label), Variant(checked) });
            };
        }
        CPropertyTreeDialog dialog(ScriptDialogOwner(), caption, text, *held, start, report);
        accepted = dialog.exec() == QDialog::Accepted;
    });
    PumpUiMessages();
    return accepted;
}
