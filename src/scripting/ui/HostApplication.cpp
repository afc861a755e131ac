// The Host's application question: chooseApplication shows the Choose
// Application dialog over a script's list of remembered applications (each
// an association of a program's path with its parameters), or the Run
// Application dialog without one, and answers an association of the chosen
// program with its parameters.

#include "base/HelperPreferences.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "platform/ModalDialog.h"
#include "platform/automation/Dispatch.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"
#include "tools/ApplicationDialog.h"

#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A file object's path, else the value's text.
QString PathText(const Variant& value)
{
    const Converted<DispatchPtr> object = value.Resolved().ToDispatch();
    if (const auto* file = object ? dynamic_cast<const CXFile*>(object.value.get()) : nullptr)
        return file->GetPath();
    return VariantToText(QString(), value);
}

CXAssociation* AssociationOf(const Variant& value)
{
    const Converted<DispatchPtr> object = value.Resolved().ToDispatch();
    return object ? dynamic_cast<CXAssociation*>(object.value.get()) : nullptr;
}

// The list's associations of programs that exist, in order; every other
// entry leaves the script's list.
std::vector<CXAssociation*> KeepExistingApplications(CXList& list, std::vector<CApplicationEntry>& entries)
{
    std::vector<CXAssociation*> kept;
    for (std::int32_t i = list.GetCount() - 1; i >= 0; --i) {
        CXAssociation* association = AssociationOf(list.Item(i));
        const QString path = association ? PathText(association->GetKey()) : QString();
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            list.RemoveAt(list.GetPosition(i));
            continue;
        }
        kept.insert(kept.begin(), association);
        entries.insert(entries.begin(), { path, VariantToText(QString(), association->GetValue()) });
    }
    return kept;
}

// The dialog's changes go back into the script's list: new entries at its
// head (the later one first), new parameters into the entries OK changed.
void UpdateApplications(
    CXList& list, const std::vector<CXAssociation*>& kept, const std::vector<CApplicationEntry>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CApplicationEntry& entry = entries[i];
        if (entry.isNew)
            list.AddHead(
                Variant(DispatchPtr(new CXAssociation(Variant(entry.path), Variant(entry.parameters)))));
        else if (entry.changed)
            kept[i]->SetValue(Variant(entry.parameters));
    }
}

std::function<void()> CallbackOf(const Variant& object)
{
    Dispatch* function = FunctionArgument(object);
    if (!function)
        return {};
    return [function] { CallDefaultMember(*function); };
}

} // namespace

Variant CScriptUiMembers::ChooseApplication(const QString& label, const QString& chooserTitle,
    const Variant& application, const Variant& filter, const Variant& parametersLabel,
    const Variant& parameters, const Variant& caption, const Variant& helpText, const Variant& helpObject,
    const Variant& initialPath, const Variant& applications, const Variant& directoryText,
    const Variant& directoryObject)
{
    CApplicationDialogFields fields;
    fields.prompt = label;
    fields.chooserTitle = chooserTitle;
    fields.applicationPath = PathText(application);
    fields.fileFilter = VariantToText(QString(), filter);
    fields.parameterLabel = VariantToText(QString(), parametersLabel);
    fields.parameters = VariantToText(QString(), parameters);
    fields.caption = VariantToText(QString(), caption);
    fields.helpCaption = VariantToText(QString(), helpText);
    fields.help = CallbackOf(helpObject);
    fields.initialPath = VariantToText(fields.applicationPath, initialPath);
    fields.directoryCaption = VariantToText(QString(), directoryText);
    fields.directory = CallbackOf(directoryObject);

    bool controlHeld = false;
    OnUi([&] { controlHeld = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; });
    if (!GetNamedPreference(u"Always show choose application dialog"_s, true) && !controlHeld
        && QFileInfo(fields.applicationPath).isFile())
        return Variant(DispatchPtr(new CXAssociation(
            Variant(DispatchPtr(new CXFile(fields.applicationPath))), Variant(fields.parameters))));

    const Converted<DispatchPtr> listObject = applications.Resolved().ToDispatch();
    auto* list = listObject ? dynamic_cast<CXList*>(listObject.value.get()) : nullptr;
    std::vector<CApplicationEntry> entries;
    std::vector<CXAssociation*> kept;
    if (list)
        kept = KeepExistingApplications(*list, entries);
    bool confirmed = false;
    OnUi([&] {
        platform::ModalDialog<CApplicationDialog> dialog(
            fields, list ? &entries : nullptr, ScriptDialogOwner());
        confirmed = dialog.Accepted();
        if (dialog)
            fields = dialog->Fields();
    });
    PumpUiMessages();
    // What the dialog added when it opened stays in the list after Cancel too.
    if (list)
        UpdateApplications(*list, kept, entries);
    if (!confirmed)
        return {};
    const Variant key = fields.fileFilter.isEmpty()
        ? Variant(fields.applicationPath)
        : Variant(DispatchPtr(new CXFile(fields.applicationPath)));
    return Variant(DispatchPtr(new CXAssociation(key, Variant(fields.parameters))));
}
