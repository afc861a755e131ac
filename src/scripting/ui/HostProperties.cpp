// Host.editProperties: the Property List dialog over three script lists
// (names, values, actions); after OK each value becomes the text the user
// left in its row.

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "controls/PropertyListDialog.h"
#include "platform/ModalDialog.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

using Row = CPropertyListDialog::Row;
using Choice = CPropertyListDialog::Choice;
using ActionResult = CPropertyListDialog::ActionResult;

bool IsAnswer(const Variant& value)
{
    const VarType type = value.Resolved().Type();
    return type != VT_EMPTY && type != VT_NULL && type != VT_ERROR;
}

// The choices of a list: its items' texts, or an association's key text
// standing for its value.
std::vector<Choice> ChoicesOf(const CXList& list)
{
    std::vector<Choice> choices;
    for (const Variant& item : list.Values()) {
        if (const QString text = VariantToText(QString(), item); !text.isEmpty()) {
            choices.push_back({ text, text });
        } else if (auto* pair = VariantToObjectOf<CXAssociation>(item, CXAssociation::classCXAssociation)) {
            if (const QString key = VariantToText(QString(), pair->GetKey()); !key.isEmpty())
                choices.push_back({ key, VariantToText(QString(), pair->GetValue()) });
        }
    }
    return choices;
}

// The "..." action of a function: called with the edit's text and the row's
// name; its answer, as text, becomes the edit's text.
ActionResult CallAction(Dispatch& function, const QString& text, const QString& name)
{
    const InvokeOutcome outcome = CallDefaultMember(function, { Variant(text), Variant(name) });
    if (!outcome.Succeeded() || !IsAnswer(outcome.value))
        return {};
    const Converted<QString> converted = outcome.value.ToText();
    if (!converted)
        return { std::nullopt, u"Result from action callback cannot be converted to a string"_s };
    return { converted.value, QString() };
}

Row RowOf(const Variant& name, const Variant& value, const Variant& action)
{
    Row row;
    row.name = VariantToText(QString(), name);
    row.value = VariantToString(value);
    if (const DispatchRef<CXList> choices(VariantToObjectOf<CXList>(action, CXList::classCXList)); choices) {
        row.choices = [choices] { return ChoicesOf(*choices); };
    } else if (Dispatch* function = FunctionArgument(action)) {
        row.action = [held = DispatchPtr(function)](const QString& text, const QString& rowName) {
            return CallAction(*held, text, rowName);
        };
    } else if (action.Resolved().Type() == VT_BSTR) {
        // A text shows the button, which then has nothing to call.
        row.action = [](const QString&, const QString&) { return ActionResult {}; };
    }
    return row;
}

} // namespace

bool CScriptUiMembers::EditProperties(const QString& caption, const QString& label, const QString& nameTitle,
    const QString& valueTitle, const Variant& names, const Variant& values, const Variant& actions)
{
    if (IsScriptingStopped())
        return false;
    const QString call = u"editProperties()"_s;
    auto* nameList = static_cast<CXList*>(RequireObjectParameter(u"5"_s, names, CXList::classCXList, call));
    auto* valueList = static_cast<CXList*>(RequireObjectParameter(u"6"_s, values, CXList::classCXList, call));
    auto* actionList
        = static_cast<CXList*>(RequireObjectParameter(u"7"_s, actions, CXList::classCXList, call));
    const std::vector<Variant> nameValues = nameList->Values();
    const std::vector<Variant> valueValues = valueList->Values();
    const std::vector<Variant> actionValues = actionList->Values();
    std::vector<Row> rows;
    const std::size_t count = std::min({ nameValues.size(), valueValues.size(), actionValues.size() });
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back(RowOf(nameValues[i], valueValues[i], actionValues[i]));

    bool accepted = false;
    std::vector<QString> edited;
    QString error;
    OnUi([&] {
        platform::ModalDialog<CPropertyListDialog> dialog(
            ScriptDialogOwner(), caption, label, nameTitle, valueTitle, std::move(rows));
        accepted = dialog.Accepted();
        if (!dialog)
            return;
        edited = dialog->Values();
        error = dialog->Error();
    });
    PumpUiMessages();
    if (!error.isEmpty())
        ThrowScriptError(error);
    if (!accepted)
        return false;
    // Every value the list holds becomes the text of its row, a string whatever it was.
    for (std::size_t i = 0; i < std::size_t(valueList->GetCount()) && i < edited.size(); ++i)
        valueList->SetValueAt(int(i), Variant(edited[i]));
    return true;
}
