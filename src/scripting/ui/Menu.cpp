/*
 * Lets scripts read and change live Qt menus through an object that holds only a menu handle.
 * Members that work on the menu look the handle up again through Menu() inside OnUi, and keep
 * their preset answer if it is gone. An item that runs a command carries the command's id in an
 * action property: BindItem finds or registers the command first, and the item is then made from
 * the id it returns. Submenus hang in their parent by their menuAction, so searching and deleting
 * go down recursively. Argument checks that raise script errors stand before the lambdas.
 */
#include "scripting/ui/Menu.h"

#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "platform/MenuHandles.h"
#include "scripting/objects/application/Command.h"
#include "scripting/ui/ScriptMenuHost.h"
#include "scripting/ui/UiThread.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <functional>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXMenu::classCXMenu { "CXMenu", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXMenu> };
static const RegisterRuntimeClass registerMenu(CXMenu::classCXMenu);

namespace {

// The property the program's menu items carry their command id in.
constexpr const char* CommandIdProperty = "commandId";

// Gives 0 for a null action and for one without the property, since an invalid QVariant converts
// to 0. SetLabelAt reads 0 as "no command".
int CommandIdOf(const QAction* action)
{
    return action ? action->property(CommandIdProperty).toInt() : 0;
}

bool IsScriptCommandId(int id)
{
    return id >= FirstScriptCommandId && id <= LastScriptCommandId;
}

// An insert position: at or past the count, before the last item; negative, 0.
int ClampPosition(int position, int count)
{
    // With five items, positions 5 and 9 both become 4, so the new item goes before the fifth.
    // With no items the count gives -1, which the next step raises to 0.
    if (position >= count)
        position = count - 1;
    return std::max(position, 0);
}

// The null for a position out of range is relied on: it ends the loop in EmptyMenu and makes
// InsertAction append.
QAction* ItemAt(QWidget* menu, int position)
{
    const QList<QAction*> items = menu->actions();
    return position >= 0 && position < items.size() ? items[position] : nullptr;
}

void InsertAction(QWidget* menu, QAction* action, int position)
{
    // QWidget::insertAction appends when the "before" action is null, which is how the first item
    // gets into an empty menu.
    menu->insertAction(ItemAt(menu, position), action);
}

// Searches depth first in menu order, so of several items with one id the first is returned. An
// item that opens a submenu is never itself the answer; only its contents are searched.
QAction* FindCommandItem(QWidget* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (CommandIdOf(action) == id && !action->menu())
            return action;
        if (QMenu* sub = action->menu())
            if (QAction* found = FindCommandItem(sub, id))
                return found;
    }
    return nullptr;
}

QAction* NewCommandItem(QWidget* menu, const QString& label, int id)
{
    // The menu becomes the action's parent. DeleteItem goes by that to tell which items it may
    // delete. Adding the action to the menu is left to the caller.
    auto* action = new QAction(label, menu);
    action->setProperty(CommandIdProperty, id);
    return action;
}

// Automation passes an omitted optional argument as VT_ERROR, so that type counts as missing just
// as VT_EMPTY does. A VT_NULL counts as given.
bool IsGiven(const Variant& value)
{
    const VarType type = value.Resolved().Type();
    return type != VT_EMPTY && type != VT_ERROR;
}

} // namespace

QString StripMenuItemLabel(const QString& label)
{
    if (label.size() >= 260)
        return label;
    // "&Save\tCtrl+S" becomes "Save". Only the first '&' goes, so "Save && Close" becomes "Save &
    // Close".
    QString stripped = label.left(label.indexOf(u'\t') < 0 ? label.size() : label.indexOf(u'\t'));
    if (const qsizetype mark = stripped.indexOf(u'&'); mark >= 0)
        stripped.remove(mark, 1);
    return stripped;
}

// Keeps the handle instead of the widget pointer, so that an object a script still holds does not
// point at a deleted menu.
CXMenu::CXMenu(QString name, QString fileType, QWidget* menu)
    : m_menu(MenuHandleOf(menu))
    , m_name(std::move(name))
    , m_fileType(std::move(fileType))
{
}

const MemberTable& CXMenu::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXMenu::GetCount>(u"count"),
        ReadOnlyProperty<&CXMenu::GetType>(u"type"),
        ReadOnlyProperty<&CXMenu::GetValid>(u"valid"),
        ReadOnlyProperty<&CXMenu::GetFileType>(u"fileType"),
        Method<&CXMenu::AppendSeparator>(u"appendSeparator"),
        Method<&CXMenu::AppendMenu>(u"appendMenu"),
        Method<&CXMenu::InsertMenu>(u"insertMenu"),
        Method<&CXMenu::InsertSeparator>(u"insertSeparator"),
        Method<&CXMenu::RemoveAll>(u"removeAll"),
        Method<&CXMenu::DrawMenuBar>(u"drawMenuBar"),
        Method<&CXMenu::SetItemLabel>(u"setItemLabel"),
        Method<&CXMenu::GetItemLabel>(u"getItemLabel"),
        Method<&CXMenu::Remove>(u"remove"),
        Method<&CXMenu::GetMenu>(u"getMenu"),
        Method<&CXMenu::Enable>(u"enable"),
        Method<&CXMenu::GetItemIndex>(u"getItemIndex"),
        Method<&CXMenu::AppendItem>(u"appendItem"),
        Method<&CXMenu::InsertItem>(u"insertItem"),
    };
    return table;
}

// Gives null both for a lost handle and for a widget that is neither a QMenu nor a QMenuBar;
// callers treat the two alike. In the return the "||" binds tighter than the "?", so either cast
// is enough.
QWidget* CXMenu::Menu() const
{
    QWidget* menu = MenuOfHandle(m_menu);
    return qobject_cast<QMenu*>(menu) || qobject_cast<QMenuBar*>(menu) ? menu : nullptr;
}

std::int32_t CXMenu::GetCount()
{
    // Stays -1 when the menu is gone, which a script can tell from the 0 of an empty menu.
    std::int32_t count = -1;
    OnUi([&] {
        if (QWidget* menu = Menu())
            count = std::int32_t(menu->actions().size());
    });
    return count;
}

bool CXMenu::GetValid()
{
    bool valid = false;
    OnUi([&] { valid = Menu() != nullptr; });
    return valid;
}

std::int32_t CXMenu::AppendSeparator()
{
    std::int32_t count = -1;
    OnUi([&] {
        if (QWidget* menu = Menu()) {
            // Parented to the menu so that DeleteItem deletes it when it is removed.
            auto* separator = new QAction(menu);
            separator->setSeparator(true);
            menu->addAction(separator);
            count = std::int32_t(menu->actions().size());
        }
    });
    return count;
}

// Hangs a pop-up at the end of this menu. The answer is the number of items in the pop-up, not in
// this menu, or -1 when nothing was added.
std::int32_t CXMenu::AppendMenu(Variant submenu)
{
    auto* sub
        = static_cast<CXMenu*>(RequireObjectParameter(u"1"_s, submenu, classCXMenu, u"Menu.appendMenu()"_s));
    std::int32_t result = -1;
    OnUi([&] {
        QWidget* menu = Menu();
        auto* popup = qobject_cast<QMenu*>(sub->Menu());
        // Refuses a menu bar as submenu (the cast gives null), the menu itself, and a pop-up that
        // is already a child widget of this menu.
        if (!menu || !popup || popup == menu || menu->isAncestorOf(popup))
            return;
        // A pop-up's title is the text of its menuAction, so this is what labels the item in the
        // parent menu.
        popup->setTitle(sub->m_name);
        menu->addAction(popup->menuAction());
        // The submenu takes over the command table of its parent, so items bound through its
        // object from now on register their commands there.
        sub->m_fileType = m_fileType;
        if (IScriptMenuHost* host = ScriptMenuHost())
            host->WatchPopup(popup);
        result = std::int32_t(popup->actions().size());
    });
    return result;
}

// Works like AppendMenu but answers the position used after clamping: asked for position 9 in a
// menu of four items, it inserts before the last and returns 3.
std::int32_t CXMenu::InsertMenu(Variant submenu, std::int32_t position)
{
    auto* sub
        = static_cast<CXMenu*>(RequireObjectParameter(u"1"_s, submenu, classCXMenu, u"Menu.insertMenu()"_s));
    std::int32_t result = -1;
    OnUi([&] {
        QWidget* menu = Menu();
        auto* popup = qobject_cast<QMenu*>(sub->Menu());
        if (!menu || !popup || popup == menu)
            return;
        const int at = ClampPosition(position, int(menu->actions().size()));
        popup->setTitle(sub->m_name);
        InsertAction(menu, popup->menuAction(), at);
        sub->m_fileType = m_fileType;
        if (IScriptMenuHost* host = ScriptMenuHost())
            host->WatchPopup(popup);
        result = at;
    });
    return result;
}

std::int32_t CXMenu::InsertSeparator(std::int32_t position)
{
    std::int32_t count = -1;
    OnUi([&] {
        if (QWidget* menu = Menu()) {
            auto* separator = new QAction(menu);
            separator->setSeparator(true);
            // The separator is not among the actions yet, so the count is the one before the
            // insertion. With three items, position 3 becomes 2 and the call returns 4.
            InsertAction(menu, separator, ClampPosition(position, int(menu->actions().size())));
            count = std::int32_t(menu->actions().size());
        }
    });
    return count;
}

void CXMenu::DeleteItem(QWidget* menu, QAction* item)
{
    // A pop-up item goes with its pop-up, emptied first, as a menu's
    // deletion takes its submenu with it.
    if (QMenu* popup = item->menu()) {
        // EmptyMenu and DeleteItem call each other, so nested submenus are taken apart from the
        // inside out.
        EmptyMenu(popup);
        menu->removeAction(item);
        delete popup;
        // The pop-up owns its menuAction, which is this item, so the item is gone after the delete
        // and must not be touched below.
        return;
    }
    menu->removeAction(item);
    // An action with another parent is only taken out of the menu, because its owner may still use
    // it elsewhere.
    if (item->parent() == menu)
        delete item;
}

void CXMenu::EmptyMenu(QWidget* menu)
{
    // Takes the first item each time, since the list shrinks as it goes. The loop ends only
    // because both branches of DeleteItem remove the item from the menu.
    while (QAction* first = ItemAt(menu, 0))
        DeleteItem(menu, first);
}

void CXMenu::RemoveAll()
{
    OnUi([&] {
        if (QWidget* menu = Menu())
            EmptyMenu(menu);
    });
}

void CXMenu::DrawMenuBar()
{
    // The menu bar shows its items as they change; a repaint is all that is asked.
    OnUi([] {
        // This object's own menu plays no part: the first menu bar found in each top-level window
        // is scheduled for a repaint.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* bar = widget->findChild<QMenuBar*>())
                bar->update();
        }
    });
}

void CXMenu::SetLabelAt(const QString& label, int position)
{
    QWidget* menu = Menu();
    QAction* item = menu ? ItemAt(menu, position) : nullptr;
    if (!item)
        return;
    item->setText(label);
    const int id = CommandIdOf(item);
    // Separators, submenus and items without a command id get the new text and nothing more.
    if (item->isSeparator() || item->menu() || id == 0)
        return;
    CXCommand* command = LookupContextCommandById(m_fileType, id);
    if (!command) {
        // The program's own command gets a script command of its id, so
        // that the shortcut text of its label works.
        DispatchRef<CXCommand> builtIn(new CXCommand(id));
        // The id is part of the name, so each built-in command has an entry of its own: id 300 is
        // named "300:buildin".
        builtIn->SetName(u"%1:buildin"_s.arg(id));
        // The plain pointer is used after builtIn has gone out of scope, so this relies on the
        // table holding a reference. If registration fails, command stays null and no shortcut is
        // set.
        if (RegisterContextCommand(m_fileType, builtIn.get()))
            command = builtIn.get();
    }
    // A label without a tab leaves the command's present shortcut as it is.
    if (command && label.contains(u'\t'))
        command->SetAccelerator(label);
}

bool CXMenu::SetItemLabel(QString label, std::int32_t position)
{
    OnUi([&] { SetLabelAt(label, position); });
    return false;
}

QString CXMenu::GetItemLabel(std::int32_t position)
{
    QString label;
    OnUi([&] {
        if (QWidget* menu = Menu())
            if (QAction* item = ItemAt(menu, position))
                label = item->text();
    });
    return label;
}

// Takes a position or a label. An argument that converts to an integer other than -1 is a
// position; anything else must pass as a string and is compared with the item texts.
bool CXMenu::Remove(Variant item)
{
    const Variant& given = item.Resolved();
    bool byPosition = false;
    int position = -1;
    if (IsGiven(given)) {
        const Converted<Variant> number = given.ChangeType(VT_I4);
        if (number && number.value.IntValue() != -1) {
            byPosition = true;
            position = number.value.IntValue();
        }
    }
    // Stands outside the lambda so that a wrong argument type is reported before the menu is
    // touched.
    const QString label = byPosition ? QString() : RequireStringParameter(u"1"_s, item, u"Menu.remove()"_s);
    bool removed = false;
    OnUi([&] {
        QWidget* menu = Menu();
        if (!menu)
            return;
        const QList<QAction*> items = menu->actions();
        QAction* target = nullptr;
        if (byPosition) {
            if (position < 0 || items.isEmpty())
                return;
            // A position past the end means the last item: with four items, 9 removes the one at
            // index 3. Negative positions have already returned.
            target = items[std::min<qsizetype>(position, items.size() - 1)];
        } else {
            for (QAction* each : items) {
                // Compares the whole text, with its '&' and shortcut part, ignoring case. To
                // remove "&Save\tCtrl+S" the script must give just that; "Save" does not match
                // here, though GetItemIndex would find it.
                if (each->text().compare(label, Qt::CaseInsensitive) == 0) {
                    target = each;
                    break;
                }
            }
        }
        if (target) {
            DeleteItem(menu, target);
            removed = true;
        }
    });
    return removed;
}

Variant CXMenu::GetMenu(QString label)
{
    Variant result;
    OnUi([&] {
        QWidget* menu = Menu();
        IScriptMenuHost* host = ScriptMenuHost();
        if (!menu || !host)
            return;
        // The label is tried as given first, then stripped, so a script may pass it with its
        // mnemonic mark and shortcut text.
        QWidget* found = host->FindSubmenu(menu, label);
        if (!found)
            found = host->FindSubmenu(menu, StripMenuItemLabel(label));
        // Each call makes a new object over the found menu. It takes this object's command table,
        // so items added through it bind their commands in the same place.
        if (found)
            result = Variant(DispatchPtr(new CXMenu(label, m_fileType, found)));
    });
    return result;
}

// Looks for the id in submenus too, and answers the state before the change: 1 for enabled, 0 for
// disabled, -1 when no item has the id.
std::int32_t CXMenu::Enable(std::int32_t commandId, bool enable)
{
    std::int32_t previous = -1;
    OnUi([&] {
        QWidget* menu = Menu();
        QAction* item = menu ? FindCommandItem(menu, commandId) : nullptr;
        if (!item)
            return;
        previous = item->isEnabled() ? 1 : 0;
        item->setEnabled(enable);
    });
    return previous;
}

std::int32_t CXMenu::GetItemIndex(QString label)
{
    std::int32_t index = 0;
    OnUi([&] {
        QWidget* menu = Menu();
        if (!menu)
            return;
        const QList<QAction*> items = menu->actions();
        for (int position = 0; position < items.size(); ++position) {
            const QString text = items[position]->text();
            // Only the item's text is stripped, not the label asked for. The item "&Save\tCtrl+S"
            // is found by "Save" and by its full text, but not by "&Save".
            if (label.compare(StripMenuItemLabel(text), Qt::CaseInsensitive) == 0
                || label.compare(text, Qt::CaseInsensitive) == 0) {
                index = position;
                return;
            }
        }
    });
    return index;
}

int CXMenu::BindItem(const QString& label, const QString& scriptPath, const QString& description,
    bool runAsync, const Variant& data, const QString& key, bool wantsUpdate, const QString& call)
{
    QString resolved = scriptPath;
    // ResolveScriptPath works on the string in place, so the resolved path, not the one the script
    // gave, is used from here on. The error is raised before a command is looked up or registered.
    if (ResolveScriptPath(resolved) == InvalidFileAttributes) {
        ThrowScriptError(
            u"Script path, \""_s + scriptPath + u"\", is not a valid path in call to method "_s + call);
    }
    // Path and key together identify the command. The same script with another key gets a command
    // of its own, while the same pair finds the existing one again.
    const QString name = resolved + key;
    int id = -1;
    OnUi([&] {
        DispatchRef<CXCommand> command(LookupContextCommand(m_fileType, name));
        if (!command) {
            command = DispatchRef<CXCommand>(new CXCommand(name, resolved, description, {}, runAsync));
            RegisterContextCommand(m_fileType, command.get());
        }
        // A command that already existed is brought up to date as well, so earlier items bound to
        // it take on the new description, data and flags.
        command->SetPath(resolved);
        command->SetDescription(description);
        command->SetRunAsync(runAsync);
        command->SetWantsUpdate(wantsUpdate);
        command->SetData(data);
        if (label.contains(u'\t'))
            command->SetAccelerator(label);
        // Only ids in the script command range are handed out. The callers test for a negative id
        // and then add no item.
        id = IsScriptCommandId(command->CommandId()) ? command->CommandId() : -1;
    });
    return id;
}

std::int32_t CXMenu::AppendItem(QString label, QString scriptPath, QString description, Variant runAsync,
    Variant data, Variant key, Variant update)
{
    const bool async = VariantToBool(runAsync, false);
    const bool wantsUpdate = VariantToBool(update, true);
    // Tested before BindItem so that a lost menu leaves no command registered and raises no path
    // error.
    if (!GetValid())
        return -1;
    // Without a key the data stands in for it: data "5" gives the key ":5", so items that run one
    // script with different data get separate commands.
    const QString keyText = IsGiven(key) ? VariantToString(key) : u":"_s + VariantToString(data);
    const int id
        = BindItem(label, scriptPath, description, async, data, keyText, wantsUpdate, u"Menu.appendItem()"_s);
    if (id < 0)
        return -1;
    OnUi([&] {
        // The menu is looked up again because it may have gone since the first check.
        if (QWidget* menu = Menu())
            menu->addAction(NewCommandItem(menu, label, id));
    });
    return id;
}

std::int32_t CXMenu::InsertItem(QString label, QString scriptPath, QString description, Variant position,
    Variant runAsync, Variant data, Variant key, Variant update)
{
    const bool async = VariantToBool(runAsync, false);
    const bool wantsUpdate = VariantToBool(update, true);
    int at = -1;
    bool valid = false;
    OnUi([&] {
        QWidget* menu = Menu();
        if (!menu)
            return;
        valid = true;
        const Variant& given = position.Resolved();
        if (IsGiven(given)) {
            // An argument that converts to an integer is a position; only what does not convert is
            // tried as a label.
            if (const Converted<Variant> number = given.ChangeType(VT_I4)) {
                at = number.value.IntValue();
            } else {
                // A label names the item to insert after: the first that begins with it.
                const QString text = VariantToString(given);
                const QList<QAction*> items = menu->actions();
                for (int i = 0; i < items.size(); ++i) {
                    // The match is case-sensitive and against the full text, so a leading '&' in
                    // the item's label has to be given too.
                    if (items[i]->text().startsWith(text)) {
                        at = i + 1;
                        break;
                    }
                }
            }
        }
        // A position left out or a label not found is still -1 here and becomes 0, so the item
        // goes to the top of the menu.
        at = ClampPosition(at, int(menu->actions().size()));
    });
    if (!valid)
        return -1;
    const int id = BindItem(label, scriptPath, description, async, data, VariantToString(key), wantsUpdate,
        u"Menu.insertItem()"_s);
    if (id < 0)
        return -1;
    bool inserted = false;
    OnUi([&] {
        if (QWidget* menu = Menu()) {
            // The position was worked out before the command was bound. If the menu has shrunk
            // below it since, ItemAt finds nothing and the item is appended.
            InsertAction(menu, NewCommandItem(menu, label, id), at);
            inserted = true;
        }
    });
    return inserted ? id : -1;
}
