// The Host and Application members of the script-built user interface. They
// hand their arguments to the module that registered itself in
// ScriptUiLink.h; most Host members first answer empty (or false) for a
// script that is being stopped.

#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/application/Command.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/ScriptUiLink.h"

using namespace platform;

namespace {

// The registered members, or null while the script is being stopped (the
// members marked so answer empty then) or while none are registered.
IScriptUiMembers* Members(const CXHost& host, bool unlessInterrupted = true)
{
    // Callers get one null for both cases and turn it into their empty answer, so a script cannot
    // tell from that answer whether it was being stopped or no module is registered.
    if (unlessInterrupted && host.IsInterrupted())
        return nullptr;
    // The pointer is fetched anew on each call and not kept, so a module that registers later is
    // found by the next call.
    return ScriptUiMembers();
}

} // namespace

Variant CXHost::NewProgressBar(QString title, Variant message, Variant low, Variant high, Variant step)
{
    DispatchRef<CScriptSite> site;
    {
        // The site is copied under the lock and the lock is released before the module is called.
        // Holding it through that call could block other users of m_site, or this thread itself if
        // the call came back to a member that takes the lock. The copied reference also keeps the
        // site alive.
        std::lock_guard lock(m_siteMutex);
        site = m_site;
    }
    IScriptUiMembers* members = Members(*this);
    // The module needs the site as well as the arguments, so a Host without one gets an empty
    // answer even when the members are registered.
    return members && site ? members->NewProgressBar(site, title, message, low, high, step) : Variant();
}

Variant CXHost::GetMenu(QString name, QString fileType)
{
    IScriptUiMembers* members = Members(*this);
    // The module's own answer is passed back unchanged, so an empty one may also come from there.
    return members ? members->GetMenu(name, fileType) : Variant();
}

Variant CXHost::NewMenu(QString name, QString fileType, QString after, Variant parent)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->NewMenu(name, fileType, after, parent) : Variant();
}

Variant CXHost::NewDynamicMenu(
    QString name, QString after, Variant parent, Variant scriptPath, Variant clearFirst, Variant updateOnce)
{
    // The script path goes on as given and is not looked up here, unlike in NewCommand, which
    // refuses a path it cannot resolve.
    IScriptUiMembers* members = Members(*this);
    return members ? members->NewDynamicMenu(name, after, parent, scriptPath, clearFirst, updateOnce)
                   : Variant();
}

Variant CXHost::GetToolBar(QString name)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->GetToolBar(name) : Variant();
}

Variant CXHost::NewToolBar(QString name, Variant kind, Variant editor)
{
    // Optional arguments left out by the script stay as they are; no defaults are filled in here,
    // so that is left to the module.
    IScriptUiMembers* members = Members(*this);
    return members ? members->NewToolBar(name, kind, editor) : Variant();
}

Variant CXHost::NewToolBarButton(QString kind)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->NewToolBarButton(kind) : Variant();
}

// A command that no table holds yet: a menu, toolbar or hot-key binding
// registers it.
Variant CXHost::NewCommand(QString scriptPath, QString description, Variant toolTip, Variant runAsync)
{
    // This member makes its object itself, so it works while no module is registered and does not
    // test for a script being stopped. A path that cannot be resolved gives an empty answer, not a
    // script error.
    if (ResolveScriptPath(scriptPath) == InvalidFileAttributes)
        return {};
    // An omitted tool tip becomes an empty text, and the command does not run asynchronously
    // unless the script asks for it.
    return Variant(DispatchPtr(new CXCommand(
        QString(), scriptPath, description, VariantToString(toolTip), VariantToBool(runAsync, false))));
}

Variant CXHost::GetOutput(Variant name, Variant activate)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->GetOutput(name, activate) : Variant();
}

Variant CXHost::NewTool(Variant output)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->NewTool(output) : Variant();
}

Variant CXHost::NewProcess()
{
    // The stop test runs once, before the module is called. A script stopped during the call is
    // not noticed here.
    IScriptUiMembers* members = Members(*this);
    return members ? members->NewProcess() : Variant();
}

Variant CXHost::ChooseFindParameters(QString title, Variant findText, Variant matchCase, Variant wholeWord,
    Variant regularExpression, Variant direction)
{
    // The search settings are handed on as raw values, without a type check or conversion, so a
    // wrong type is not caught at this point.
    IScriptUiMembers* members = Members(*this);
    return members
        ? members->ChooseFindParameters(title, findText, matchCase, wholeWord, regularExpression, direction)
        : Variant();
}

Variant CXHost::ChooseReplaceParameters(QString title, Variant findText, Variant replaceText,
    Variant matchCase, Variant wholeWord, Variant regularExpression)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->ChooseReplaceParameters(
               title, findText, replaceText, matchCase, wholeWord, regularExpression)
                   : Variant();
}

Variant CXHost::ChooseReplaceInFilesParameters(QString title)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->ChooseReplaceInFilesParameters(title) : Variant();
}

Variant CXHost::ChooseApplication(QString label, QString chooserTitle, Variant application, Variant filter,
    Variant parametersLabel, Variant parameters, Variant caption, Variant helpText, Variant helpObject,
    Variant initialPath, Variant applications, Variant directoryText, Variant directoryObject)
{
    // Most of these arguments are Variants, so the compiler will not notice two that change
    // places. The order here must follow the interface's parameter order exactly, and a new
    // parameter has to be added in both.
    IScriptUiMembers* members = Members(*this);
    return members
        ? members->ChooseApplication(label, chooserTitle, application, filter, parametersLabel, parameters,
            caption, helpText, helpObject, initialPath, applications, directoryText, directoryObject)
        : Variant();
}

Variant CXHost::ChooseFromList(
    QString label, Variant list, Variant displayFunction, Variant multiple, Variant sorted)
{
    // The display function is only passed along and never called here. The same holds for the
    // function and handler arguments of the list members that follow.
    IScriptUiMembers* members = Members(*this);
    return members ? members->ChooseFromList(label, list, displayFunction, multiple, sorted) : Variant();
}

Variant CXHost::ChooseItem(QString caption, QString label, Variant list, Variant initialIndex,
    Variant displayFunction, Variant sorted)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->ChooseItem(caption, label, list, initialIndex, displayFunction, sorted)
                   : Variant();
}

Variant CXHost::ChooseOptions(QString caption, QString label, Variant items, Variant checks, Variant handlers,
    Variant multiple, Variant auxLabel, Variant auxHandler)
{
    IScriptUiMembers* members = Members(*this);
    return members
        ? members->ChooseOptions(caption, label, items, checks, handlers, multiple, auxLabel, auxHandler)
        : Variant();
}

Variant CXHost::EditList(QString caption, QString label, Variant list, Variant displayFunction,
    Variant addHandler, Variant helpHandler, Variant sorted, Variant special1Handler, Variant special1Label,
    Variant special2Handler, Variant special2Label)
{
    // The special handlers each come before their label, the reverse of auxLabel and auxHandler in
    // ChooseOptions, so the pairs are easy to swap when editing.
    IScriptUiMembers* members = Members(*this);
    return members ? members->EditList(caption, label, list, displayFunction, addHandler, helpHandler, sorted,
               special1Handler, special1Label, special2Handler, special2Label)
                   : Variant();
}

Variant CXHost::ReorderList(QString caption, QString label, Variant list, Variant displayFunction)
{
    IScriptUiMembers* members = Members(*this);
    return members ? members->ReorderList(caption, label, list, displayFunction) : Variant();
}

bool CXHost::EditProperties(QString caption, QString label, QString nameTitle, QString valueTitle,
    Variant names, Variant values, Variant actions)
{
    IScriptUiMembers* members = Members(*this);
    // The null test must stay on the left, as it guards the call. False can mean no module, a
    // script being stopped, or the module's own false.
    return members && members->EditProperties(caption, label, nameTitle, valueTitle, names, values, actions);
}

Variant CXHost::ModifyMenus(Variant menus, Variant title)
{
    // Passing false skips the stop test, so this still reaches the module for a script that is
    // being stopped. Null then means only that no module is registered.
    IScriptUiMembers* members = Members(*this, false);
    return members ? members->ModifyMenus(menus, title) : Variant();
}

Variant CXApplication::NewInfoPanel(QString name)
{
    // Application members ask for the module directly, because the helper above needs a Host to
    // test for a stopped script. They therefore go ahead without that test.
    IScriptUiMembers* members = ScriptUiMembers();
    return members ? members->NewInfoPanel(name) : Variant();
}

Variant CXApplication::GetInfoPanel(QString name, Variant create)
{
    IScriptUiMembers* members = ScriptUiMembers();
    return members ? members->GetInfoPanel(name, create) : Variant();
}

Variant CXApplication::GetPropertyTree(Variant mapName)
{
    IScriptUiMembers* members = ScriptUiMembers();
    // The map name goes on as it was given, omitted or not, and an empty answer stands for a
    // module that is not registered.
    return members ? members->GetPropertyTree(mapName) : Variant();
}

void CXHost::ShowPopupList(Variant editor, Variant position, Variant size, Variant list, Variant scriptPath,
    Variant name, Variant images)
{
    // This too goes ahead for a script being stopped. With no module registered the call does
    // nothing, and since there is no result the script is not told.
    if (IScriptUiMembers* members = Members(*this, false))
        members->ShowPopupList(editor, position, size, list, scriptPath, name, images);
}
