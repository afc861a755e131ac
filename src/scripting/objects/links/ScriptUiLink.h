#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>

class COutputEdit;
class CScriptSite;

// The Host and Application members whose objects belong to the script-built
// user interface (menus, toolbars and their buttons, output tabs, progress
// bars, info panels, property trees and the list, option and property
// dialogs). That module sits above this one, so it registers its
// implementation here when it starts; until then, and after it is removed,
// those members answer an empty result (or false), as they did before the
// module existed. Arguments arrive as the member received them, in script
// order. Members run on the calling script's thread; the implementation
// takes the user-interface work to that thread itself. The Host has already
// answered empty for a script that is being stopped.
class IScriptUiMembers {
public:
    virtual ~IScriptUiMembers() = default;

    // Host members.
    // `owner` is the calling script's site (never null here).
    virtual platform::Variant NewProgressBar(const platform::DispatchRef<CScriptSite>& owner,
        const QString& title, const platform::Variant& message, const platform::Variant& low,
        const platform::Variant& high, const platform::Variant& step)
        = 0;
    virtual platform::Variant GetMenu(const QString& name, const QString& fileType) = 0;
    virtual platform::Variant NewMenu(
        const QString& name, const QString& fileType, const QString& after, const platform::Variant& parent)
        = 0;
    virtual platform::Variant NewDynamicMenu(const QString& name, const QString& after,
        const platform::Variant& parent, const platform::Variant& scriptPath,
        const platform::Variant& clearFirst, const platform::Variant& updateOnce)
        = 0;
    virtual platform::Variant GetToolBar(const QString& name) = 0;
    virtual platform::Variant NewToolBar(
        const QString& name, const platform::Variant& kind, const platform::Variant& editor)
        = 0;
    virtual platform::Variant NewToolBarButton(const QString& kind) = 0;
    virtual platform::Variant GetOutput(const platform::Variant& name, const platform::Variant& activate) = 0;
    virtual platform::Variant NewTool(const platform::Variant& output) = 0;
    virtual platform::Variant NewProcess() = 0;
    virtual platform::Variant ChooseFindParameters(const QString& title, const platform::Variant& findText,
        const platform::Variant& matchCase, const platform::Variant& wholeWord,
        const platform::Variant& regularExpression, const platform::Variant& direction)
        = 0;
    virtual platform::Variant ChooseReplaceParameters(const QString& title, const platform::Variant& findText,
        const platform::Variant& replaceText, const platform::Variant& matchCase,
        const platform::Variant& wholeWord, const platform::Variant& regularExpression)
        = 0;
    // Shows Replace In Files; true after "Replace", with the find settings updated.
    virtual platform::Variant ChooseReplaceInFilesParameters(const QString& title) = 0;
    virtual platform::Variant ChooseApplication(const QString& label, const QString& chooserTitle,
        const platform::Variant& application, const platform::Variant& filter,
        const platform::Variant& parametersLabel, const platform::Variant& parameters,
        const platform::Variant& caption, const platform::Variant& helpText,
        const platform::Variant& helpObject, const platform::Variant& initialPath,
        const platform::Variant& applications, const platform::Variant& directoryText,
        const platform::Variant& directoryObject)
        = 0;
    virtual platform::Variant ChooseFromList(const QString& label, const platform::Variant& list,
        const platform::Variant& displayFunction, const platform::Variant& multiple,
        const platform::Variant& sorted)
        = 0;
    virtual platform::Variant ChooseItem(const QString& caption, const QString& label,
        const platform::Variant& list, const platform::Variant& initialIndex,
        const platform::Variant& displayFunction, const platform::Variant& sorted)
        = 0;
    virtual platform::Variant ChooseOptions(const QString& caption, const QString& label,
        const platform::Variant& items, const platform::Variant& checks, const platform::Variant& handlers,
        const platform::Variant& multiple, const platform::Variant& auxLabel,
        const platform::Variant& auxHandler)
        = 0;
    virtual platform::Variant EditList(const QString& caption, const QString& label,
        const platform::Variant& list, const platform::Variant& displayFunction,
        const platform::Variant& addHandler, const platform::Variant& helpHandler,
        const platform::Variant& sorted, const platform::Variant& special1Handler,
        const platform::Variant& special1Label, const platform::Variant& special2Handler,
        const platform::Variant& special2Label)
        = 0;
    virtual platform::Variant ReorderList(const QString& caption, const QString& label,
        const platform::Variant& list, const platform::Variant& displayFunction)
        = 0;
    virtual bool EditProperties(const QString& caption, const QString& label, const QString& nameTitle,
        const QString& valueTitle, const platform::Variant& names, const platform::Variant& values,
        const platform::Variant& actions)
        = 0;
    virtual platform::Variant ModifyMenus(const platform::Variant& menus, const platform::Variant& title) = 0;
    virtual void ShowPopupList(const platform::Variant& editor, const platform::Variant& position,
        const platform::Variant& size, const platform::Variant& list, const platform::Variant& scriptPath,
        const platform::Variant& name, const platform::Variant& images)
        = 0;

    // Application members.
    virtual platform::Variant NewInfoPanel(const QString& name) = 0;
    virtual platform::Variant GetInfoPanel(const QString& name, const platform::Variant& create) = 0;
    virtual platform::Variant GetPropertyTree(const platform::Variant& mapName) = 0;

    // The output tab of an Output object while it lives; null for any other value.
    virtual COutputEdit* OutputEditOf(const platform::Variant& output) = 0;
};

// Registers the implementation (null removes it) and returns the previous
// one. The implementation must outlive its registration. Any thread.
IScriptUiMembers* SetScriptUiMembers(IScriptUiMembers* members);
IScriptUiMembers* ScriptUiMembers();
