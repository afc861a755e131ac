/*
 * Builds, caches, extends and runs the editors' context menus. A document kind's menu is made from
 * a constant row table on first request, handed to the load scripts and kept in the kind's own
 * slot. Each opening can then add script items: a snapshot of the existing actions is taken first,
 * and the same snapshot later tells which items to take out again. Command ids travel as a dynamic
 * property on the actions, which is how a chosen item is turned back into a command. The snapshot,
 * the script, the showing and the removal must happen in that order on the same menu.
 */
#include "editor/EditorContextMenu.h"

#include "base/CommandPrompts.h"
#include "base/FolderLayout.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/ViewCommandTarget.h"
#include "editor/EditorLinks.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Key of the dynamic property that carries an item's command id; AddRows writes it and
// ContextMenuCommandId reads it back.
constexpr const char* CommandIdProperty = "commandId";
// The marker ids share the id field with real commands, so a command in a table must be positive.
// Zero also doubles as "no command" in ContextMenuCommandId.
constexpr int Separator = 0;
constexpr int PopupStart = -1;
constexpr int PopupEnd = -2;

// One table row; text may be null only where AddRows does not read it, for a separator or a popup
// end. An ampersand marks the mnemonic and a tab starts the shortcut column.
struct CMenuRow {
    int id;
    const char16_t* text;
};

// The editor menu (189).
constexpr CMenuRow EditorMenu[] = {
    { 57635, u"Cu&t\tCtrl+X" },
    { 57634, u"&Copy\tCtrl+C" },
    { 57637, u"&Paste\tCtrl+V" },
    { 347, u"Paste Indent\tShift+Ctrl+V" },
    { Separator, nullptr },
    { 57636, u"&Find...\tCtrl+F" },
    { 57641, u"R&eplace...\tCtrl+H" },
    { 40068, u"&Go to...\tCtrl+G" },
    { Separator, nullptr },
    { 40161, u"G&o to Delimiter" },
    { 40160, u"Se&lect to Delimiter" },
    { Separator, nullptr },
    { 32840, u"&Indent\tTab" },
    { 32841, u"U&nindent\tShift+Tab" },
    { 32900, u"Reformat (autoindent) file" },
    { Separator, nullptr },
    { 40265, u"Refres&h Code Folding" },
    { 40267, u"Remo&ve Code Folding" },
    { Separator, nullptr },
    { 57607, u"&Print...\tCtrl+P" },
    // The refusal to edit a file sends the user here to switch editing on.
    { Separator, nullptr },
    { 40339, u"E&dit File" },
};

// The HTML editor menu (315): the editor menu, the HTML paste commands and
// the page in the visual editor.
constexpr CMenuRow HtmlMenuExtra[] = {
    { Separator, nullptr },
    { PopupStart, u"Paste &HTML" },
    { 40411, u"&Document" },
    { 40410, u"&Fragment" },
    { PopupEnd, nullptr },
    { 313, u"Open this document in the visual editor" },
};

// The script editor menu (202).
constexpr CMenuRow ScriptMenu[] = {
    { 40289, u"Open Above..." },
    { 57602, u"&Close" },
    { Separator, nullptr },
    { 57603, u"&Save" },
    { 57604, u"Save &As..." },
    { 57611, u"Save &Copy As..." },
    { 32922, u"Save All" },
    { 32919, u"Cl&ose All" },
    { Separator, nullptr },
    { 57635, u"Cut" },
    { 57634, u"Copy" },
    { 57637, u"Paste" },
    { Separator, nullptr },
    { 346, u"Read Only" },
    { 40339, u"E&dit File" },
    { 40340, u"&Lock File" },
    { Separator, nullptr },
    { 338, u"Auto Indent" },
    { 40341, u"&Auto Reload" },
    { Separator, nullptr },
    { 40161, u"Go to Delimiter" },
    { 40160, u"Select to Delimiter" },
    { Separator, nullptr },
    { 40184, u"Run Script" },
};

// The output editor menu (310).
constexpr CMenuRow OutputMenu[] = {
    { 57634, u"&Copy\tCtrl+C" },
    { Separator, nullptr },
    { 57636, u"&Find...\tCtrl+F" },
    { 40068, u"&Go to...\tCtrl+G" },
    { Separator, nullptr },
    { 57607, u"&Print...\tCtrl+P" },
};

template <std::size_t N> void AddRows(QMenu* menu, const CMenuRow (&rows)[N])
{
    // Rows go into `current`, which is either the menu itself or one open popup. Popups cannot
    // nest in a table, because an end marker returns to the top menu and not to the parent popup.
    QMenu* current = menu;
    for (const CMenuRow& row : rows) {
        if (row.id == Separator) {
            current->addSeparator();
        } else if (row.id == PopupStart) {
            current = current->addMenu(QString::fromUtf16(row.text));
            // The name drops the mnemonic mark, so "Paste &HTML" is named "Paste HTML".
            current->setObjectName(QString(QString::fromUtf16(row.text)).remove(u'&'));
        } else if (row.id == PopupEnd) {
            current = menu;
        } else {
            QAction* action = current->addAction(QString::fromUtf16(row.text));
            action->setProperty(CommandIdProperty, row.id);
            action->setStatusTip(CommandPrompt(row.id));
            // Gives the item a name made from its id, for example Command57634 for Copy.
            action->setObjectName(u"Command%1"_s.arg(row.id));
        }
    }
}

// Lists actions depth first, a submenu's own action before its contents, so that a later
// comparison also covers items added inside existing submenus.
void Collect(const QMenu* menu, QList<const QAction*>& into)
{
    for (const QAction* action : menu->actions()) {
        into.append(action);
        if (const QMenu* sub = action->menu())
            Collect(sub, into);
    }
}

void RemoveAdded(QMenu* menu, const QList<const QAction*>& before)
{
    // actions() returns a list by value, so taking items out of the menu does not disturb this
    // loop.
    for (QAction* action : menu->actions()) {
        if (!before.contains(action)) {
            // The submenu pointer is read before its action is deleted. The submenu is then
            // deleted as well, but only when this menu is its parent; one owned elsewhere is left
            // to its owner.
            QMenu* sub = action->menu();
            menu->removeAction(action);
            delete action;
            if (sub && sub->parent() == menu)
                delete sub;
        } else if (QMenu* sub = action->menu()) {
            // The submenu was there before, but a script may have added items to it, so it is
            // searched in turn.
            RemoveAdded(sub, before);
        }
    }
}

} // namespace

void RunMenuLoadHooks(QMenu* menu, const CEditorMultiDocTemplate& kind, const QString& scriptName)
{
    const platform::DispatchPtr object = MenuScriptObject(menu, kind.FilterExtension());
    if (!object)
        return;
    // Both scripts receive the same menu object, so the kind's own script sees what the Tools
    // folder's script did.
    const platform::Variant argument(object);
    RunScriptFileWithArg(
        platform::PathHelpers::Join(GetToolsFolder(), u"EventHandlers/File/"_s + scriptName), argument);
    const QString own = kind.EventScript(scriptName);
    if (!own.isEmpty())
        RunScriptFileWithArg(own, argument);
}

QMenu* TemplateContextMenu(CEditorMultiDocTemplate* kind, bool outputEditor)
{
    if (!kind)
        return nullptr;
    // A reference to the slot inside the kind, so the assignment below is what caches the menu. A
    // later call returns it as it is, and `outputEditor` counts only on the call that builds it.
    std::unique_ptr<QMenu>& menu = kind->ContextMenu();
    if (menu)
        return menu.get();
    menu = std::make_unique<QMenu>();
    const bool html = kind->FilterExtension().compare(u".html"_s, Qt::CaseInsensitive) == 0
        || kind->FilterExtension().compare(u".htm"_s, Qt::CaseInsensitive) == 0;
    const bool script = kind->FilterExtension().compare(u".script"_s, Qt::CaseInsensitive) == 0;
    // The name is the number of the menu table; an output editor takes 310 whatever its extension
    // is.
    menu->setObjectName(outputEditor ? u"310"_s : html ? u"315"_s : script ? u"202"_s : u"189"_s);
    if (outputEditor) {
        AddRows(menu.get(), OutputMenu);
    } else if (script) {
        AddRows(menu.get(), ScriptMenu);
    } else {
        AddRows(menu.get(), EditorMenu);
        // An HTML menu is the plain editor menu followed by the extra rows, both in one QMenu.
        if (html)
            AddRows(menu.get(), HtmlMenuExtra);
    }
    RunMenuLoadHooks(menu.get(), *kind, u"onLoadContextMenu.script"_s);
    return menu.get();
}

bool RunContextMenuScript(
    CContextMenuSnapshot& before, const QString& name, const platform::Variant& argument, QMenu* menu)
{
    // The snapshot is taken before any early return. When no script runs it therefore matches the
    // menu, and RemoveContextMenuItems finds nothing to remove.
    before.actions.clear();
    if (menu)
        Collect(menu, before.actions);
    // The name comes from a kind's extension: it names a file in one folder, nothing else.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return true;
    const QString path = ResolveEventScriptPath(u"\\EventHandlers\\Context Menus\\"_s + name + u".script"_s);
    if (path.isEmpty() || !menu)
        return true;
    const platform::Variant object(MenuScriptObject(menu, u".main"_s));
    const platform::Variant menuName(name);
    return RunScriptOnEventBool(path, &object, &argument, &menuName);
}

void RemoveContextMenuItems(QMenu* menu, const CContextMenuSnapshot& before)
{
    if (menu)
        RemoveAdded(menu, before.actions);
}

int ContextMenuCommandId(const QAction* action)
{
    // A missing property converts to 0, so separators and submenu entries count as having no
    // command.
    return action ? action->property(CommandIdProperty).toInt() : 0;
}

void ShowCommandContextMenu(QMenu& menu, QPoint screen, CViewCommandTarget& target, QWidget* view)
{
    const CEditorLinks& router = EditorLinks();
    // A lambda cannot name itself, so it is passed to itself as `self` to descend into submenus.
    const auto update = [&target, &router](QMenu* each, auto& self) -> void {
        if (router.updateContextMenu)
            router.updateContextMenu(each);
        for (QAction* action : each->actions()) {
            if (QMenu* sub = action->menu()) {
                self(sub, self);
            } else if (const int id = ContextMenuCommandId(action); id && !router.updateContextMenu) {
                // Asked only when the main window has no update hook. A command the target does
                // not know gives no state, and its item is disabled.
                const std::optional<CCommandState> state = target.UpdateCommand(id);
                action->setEnabled(state && state->enabled);
            }
        }
    };
    update(&menu, update);
    // exec runs its own event loop, in which the view can be destroyed. The guard is checked
    // before `target` is used again.
    QPointer<QWidget> alive(view);
    QAction* chosen = menu.exec(screen);
    const int id = ContextMenuCommandId(chosen);
    if (!id || !alive)
        return;
    if (router.runContextMenuCommand)
        router.runContextMenuCommand(id);
    else
        target.OnCommand(id);
}
