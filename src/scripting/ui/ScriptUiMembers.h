/*
 * Declares the object through which script calls reach the menus, tool bars, dialogs and panels.
 * RegisterScriptUi keeps one static instance and passes its address to SetScriptUiMembers, so it
 * stays valid while the program runs. The class has no fields of its own, so a call's input comes
 * through its arguments or from state kept elsewhere. Each method overrides one in
 * IScriptUiMembers, and a changed signature has to change there too.
 */
#pragma once

#include "scripting/objects/links/ScriptUiLink.h"

// The Host and Application members of the script-built user interface (see
// ScriptUiLink.h), registered by RegisterScriptUi. Each member does its
// window work on the user-interface thread; the dialogs run modally there
// while a script on another thread waits. The members live in the files of
// their subjects: HostMenus.cpp, HostToolBars.cpp, HostDialogs.cpp,
// HostPanels.cpp.
class CScriptUiMembers final : public IScriptUiMembers {
public:
    // The one member that takes a script site. The bounds and the step come as variants, so their
    // conversion to numbers is left to the implementation.
    platform::Variant NewProgressBar(const platform::DispatchRef<CScriptSite>& owner, const QString& title,
        const platform::Variant& message, const platform::Variant& low, const platform::Variant& high,
        const platform::Variant& step) override;
    platform::Variant GetMenu(const QString& name, const QString& fileType) override;
    platform::Variant NewMenu(const QString& name, const QString& fileType, const QString& after,
        const platform::Variant& parent) override;
    // Unlike GetMenu and NewMenu, this takes no file type. Dynamic menus are released by
    // FreeScriptUiTables when scripting is cleaned up.
    platform::Variant NewDynamicMenu(const QString& name, const QString& after,
        const platform::Variant& parent, const platform::Variant& scriptPath,
        const platform::Variant& clearFirst, const platform::Variant& updateOnce) override;
    platform::Variant GetToolBar(const QString& name) override;
    platform::Variant NewToolBar(
        const QString& name, const platform::Variant& kind, const platform::Variant& editor) override;
    platform::Variant NewToolBarButton(const QString& kind) override;
    platform::Variant GetOutput(const platform::Variant& name, const platform::Variant& activate) override;
    platform::Variant NewTool(const platform::Variant& output) override;
    platform::Variant NewProcess() override;
    platform::Variant ChooseFindParameters(const QString& title, const platform::Variant& findText,
        const platform::Variant& matchCase, const platform::Variant& wholeWord,
        const platform::Variant& regularExpression, const platform::Variant& direction) override;
    // The replace text comes second here, so the flags sit one place later than in
    // ChooseFindParameters, and there is no direction. These arguments are all variants, so the
    // compiler does not notice a swapped pair.
    platform::Variant ChooseReplaceParameters(const QString& title, const platform::Variant& findText,
        const platform::Variant& replaceText, const platform::Variant& matchCase,
        const platform::Variant& wholeWord, const platform::Variant& regularExpression) override;
    platform::Variant ChooseReplaceInFilesParameters(const QString& title) override;
    // Two texts are followed by eleven variants in a row; a caller must keep this exact order, as
    // a misplaced argument still compiles.
    platform::Variant ChooseApplication(const QString& label, const QString& chooserTitle,
        const platform::Variant& application, const platform::Variant& filter,
        const platform::Variant& parametersLabel, const platform::Variant& parameters,
        const platform::Variant& caption, const platform::Variant& helpText,
        const platform::Variant& helpObject, const platform::Variant& initialPath,
        const platform::Variant& applications, const platform::Variant& directoryText,
        const platform::Variant& directoryObject) override;
    // Takes a label but no caption, while ChooseItem, ChooseOptions and EditList take the caption
    // first and then the label.
    platform::Variant ChooseFromList(const QString& label, const platform::Variant& list,
        const platform::Variant& displayFunction, const platform::Variant& multiple,
        const platform::Variant& sorted) override;
    platform::Variant ChooseItem(const QString& caption, const QString& label, const platform::Variant& list,
        const platform::Variant& initialIndex, const platform::Variant& displayFunction,
        const platform::Variant& sorted) override;
    platform::Variant ChooseOptions(const QString& caption, const QString& label,
        const platform::Variant& items, const platform::Variant& checks, const platform::Variant& handlers,
        const platform::Variant& multiple, const platform::Variant& auxLabel,
        const platform::Variant& auxHandler) override;
    // Each special handler comes just before its label, and the help handler before the sorted
    // flag. The handlers match fields of CReorderListDialog::Setup by name, where a null handler
    // hides its button.
    platform::Variant EditList(const QString& caption, const QString& label, const platform::Variant& list,
        const platform::Variant& displayFunction, const platform::Variant& addHandler,
        const platform::Variant& helpHandler, const platform::Variant& sorted,
        const platform::Variant& special1Handler, const platform::Variant& special1Label,
        const platform::Variant& special2Handler, const platform::Variant& special2Label) override;
    // Has no argument for sorting. CReorderListDialog::Setup is sorted by default and hides the
    // move buttons then, so code that uses that dialog for reordering must clear the flag.
    platform::Variant ReorderList(const QString& caption, const QString& label, const platform::Variant& list,
        const platform::Variant& displayFunction) override;
    // The result is a plain bool, so edited values cannot come back through it.
    bool EditProperties(const QString& caption, const QString& label, const QString& nameTitle,
        const QString& valueTitle, const platform::Variant& names, const platform::Variant& values,
        const platform::Variant& actions) override;
    platform::Variant ModifyMenus(const platform::Variant& menus, const platform::Variant& title) override;
    // Returns nothing, so a caller cannot learn from the call itself what was picked.
    void ShowPopupList(const platform::Variant& editor, const platform::Variant& position,
        const platform::Variant& size, const platform::Variant& list, const platform::Variant& scriptPath,
        const platform::Variant& name, const platform::Variant& images) override;
    platform::Variant NewInfoPanel(const QString& name) override;
    platform::Variant GetInfoPanel(const QString& name, const platform::Variant& create) override;
    // CXPropertyTree works on a map file's values or on a private map; only in the first case are
    // its items saved with a file.
    platform::Variant GetPropertyTree(const platform::Variant& mapName) override;
    // Gives a plain C++ pointer, not a variant, so the result cannot go to a script as it is.
    COutputEdit* OutputEditOf(const platform::Variant& output) override;
};
