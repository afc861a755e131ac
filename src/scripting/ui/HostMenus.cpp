// The Host's menu members: menu objects for the main window's menus and a
// kind's context menu, new pop-ups, dynamic pop-ups filled by a script, and
// the Edit Menus dialog over a script's menu tree.

#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "documents/DocumentKindRequests.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorContextMenu.h"
#include "platform/MenuHandles.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/DynamicMenu.h"
#include "scripting/ui/EditMenusDialog.h"
#include "scripting/ui/Menu.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/ScriptMenuHost.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The text by which the main window names a menu: "." in front of a file type.
QString MenuKey(const QString& fileType)
{
    // An empty type stays empty and a leading dot is kept, so "txt" and ".txt" both give ".txt".
    return fileType.isEmpty() || fileType.startsWith(u'.') ? fileType : u'.' + fileType;
}

// Callers run this inside OnUi and must expect null when the main window has no menu for the key.
QWidget* MenuOfKey(const QString& key)
{
    return MenuOfHandle(MainFrameRequests().GetMenu(key));
}

// A null menu becomes an empty Variant, so callers can hand over a lookup's result untested.
Variant MenuValue(const QString& name, const QString& fileType, QWidget* menu)
{
    return menu ? Variant(DispatchPtr(new CXMenu(name, fileType, menu))) : Variant();
}

// The item after which a new pop-up goes: the first whose label matches,
// compared as `matches` says; null when none does.
QAction* FindAfterItem(QWidget* menu, const std::function<bool(const QString& label)>& matches)
{
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && matches(item->text()))
            return item;
    }
    return nullptr;
}

// A new empty pop-up labelled `name`, placed after `after` in `menu` (at the
// end when `after` is null), made for scripts.
QMenu* NewPopup(QWidget* menu, QAction* after, const QString& name)
{
    auto* popup = new QMenu(name, menu);
    if (menu) {
        const QList<QAction*> items = menu->actions();
        // Qt inserts before an action, so the place is one past `after`: with `after` at index 1
        // of 4 items, the popup goes before items[2]. When `after` is null or the last item, `at`
        // equals the size, and the null action passed instead makes insertAction append.
        const qsizetype at = after ? items.indexOf(after) + 1 : items.size();
        menu->insertAction(at < items.size() ? items[at] : nullptr, popup->menuAction());
    }
    // Without a menu host the popup is still returned, but it is neither adopted nor watched.
    if (IScriptMenuHost* host = ScriptMenuHost()) {
        host->AdoptScriptPopup(popup);
        host->WatchPopup(popup);
    }
    return popup;
}

} // namespace

// The answer has three forms: a list when the file type contains "*", a kind's context menu for
// "$Context", and otherwise one menu of the main window. The list form answers a list even when
// nothing matched; the other two answer empty.
Variant CScriptUiMembers::GetMenu(const QString& name, const QString& fileType)
{
    Variant result;
    OnUi([&] {
        IScriptMenuHost* host = ScriptMenuHost();
        if (fileType.contains(u'*')) {
            // The main menu's submenu, then each kind's, in the kinds' order.
            const DispatchRef<CXList> list(new CXList);
            QStringList keys { u".main"_s };
            // The walk ends at the first index without a template. Kinds with an empty filter
            // extension are left out, having no key to look up.
            for (int index = 0; CEditorMultiDocTemplate* kind = FindEditorTemplate(index, nullptr); ++index) {
                if (!kind->FilterExtension().isEmpty())
                    keys << kind->FilterExtension();
            }
            for (const QString& each : keys) {
                QWidget* menu = MenuOfKey(each);
                if (QWidget* found = menu && host ? host->FindSubmenu(menu, name) : nullptr)
                    list->AddTailObject(DispatchPtr(new CXMenu(name, each, found)));
            }
            result = Variant(DispatchPtr(list));
            return;
        }
        const QString key = MenuKey(fileType);
        // This comes before the main window lookup, so a context menu is found even if the type
        // has no menu there. The kind is looked up by the type as the script wrote it; only the
        // new object gets the dotted key.
        if (name.compare(u"$Context"_s, Qt::CaseInsensitive) == 0) {
            const QString type = fileType;
            CEditorMultiDocTemplate* kind = FindEditorTemplate(0, &type);
            result = MenuValue(name, key, kind ? TemplateContextMenu(kind, false) : nullptr);
            return;
        }
        QWidget* menu = MenuOfKey(key);
        if (!menu)
            return;
        // "main" stands for the whole menu and needs no host; any other name is searched as a
        // submenu, and without a host the answer stays empty.
        if (name.compare(u"main"_s, Qt::CaseInsensitive) == 0)
            result = MenuValue(name, key, menu);
        else if (host)
            result = MenuValue(name, key, host->FindSubmenu(menu, name));
    });
    return result;
}

// A parent menu object takes precedence over the file type, both for the key and for the menu
// searched. With `after` given, nothing is created unless an item matches; without it, the popup
// goes at the parent's end.
Variant CScriptUiMembers::NewMenu(
    const QString& name, const QString& fileType, const QString& after, const Variant& parent)
{
    auto* parentMenu = VariantToObjectOf<CXMenu>(parent, CXMenu::classCXMenu);
    Variant result;
    OnUi([&] {
        const QString key = parentMenu ? parentMenu->GetFileType() : MenuKey(fileType);
        if (!after.isEmpty()) {
            QWidget* menu = parentMenu ? parentMenu->Menu() : MenuOfKey(MenuKey(fileType));
            if (!menu)
                return;
            // Either the label as it stands or its stripped form may equal `after`, ignoring case.
            QAction* item = FindAfterItem(menu, [&](const QString& label) {
                return label.compare(after, Qt::CaseInsensitive) == 0
                    || StripMenuItemLabel(label).compare(after, Qt::CaseInsensitive) == 0;
            });
            if (item)
                result = MenuValue(name, key, NewPopup(menu, item, name));
            return;
        }
        if (parentMenu) {
            if (QWidget* menu = parentMenu->Menu())
                result = MenuValue(name, key, NewPopup(menu, nullptr, name));
            return;
        }
        // With neither `after` nor a parent the popup is put into no menu; the file type only
        // serves as the key of the new object.
        result = MenuValue(name, key, NewPopup(nullptr, nullptr, name));
    });
    return result;
}

// Answers empty, creating no popup, when the parent is not a menu object, its menu is null, or
// `after` is given and matches no item.
Variant CScriptUiMembers::NewDynamicMenu(const QString& name, const QString& after, const Variant& parent,
    const Variant& scriptPath, const Variant& clearFirst, const Variant& updateOnce)
{
    auto* parentMenu = VariantToObjectOf<CXMenu>(parent, CXMenu::classCXMenu);
    if (!parentMenu)
        return {};
    DispatchRef<CXDynamicMenu> dynamicMenu;
    OnUi([&] {
        QWidget* menu = parentMenu->Menu();
        if (!menu)
            return;
        QAction* item = nullptr;
        if (!after.isEmpty()) {
            // Only the part before a tab is compared, so "Open\tCtrl+O" matches "open". An "&" in
            // the label counts as a character here.
            item = FindAfterItem(menu, [&](const QString& label) {
                return label.left(label.indexOf(u'\t') < 0 ? label.size() : label.indexOf(u'\t'))
                           .compare(after, Qt::CaseInsensitive)
                    == 0;
            });
            if (!item)
                return;
        }
        QMenu* popup = NewPopup(menu, item, name);
        // The script path is found as the other script paths are (".script"
        // added, the Tools folder tried).
        QString path = VariantToString(scriptPath);
        ResolveScriptPath(path);
        dynamicMenu = DispatchRef<CXDynamicMenu>(new CXDynamicMenu(popup, name, parentMenu->GetFileType(),
            path, VariantToBool(clearFirst, false), VariantToBool(updateOnce, false)));
        RegisterDynamicMenu(popup, dynamicMenu);
    });
    if (!dynamicMenu)
        return {};
    // Done as a separate step once the object is registered and known to exist.
    OnUi([&] { dynamicMenu->InitAccelerators(); });
    return Variant(DispatchPtr(dynamicMenu));
}

// The first argument must be a script list; the title names the root and falls back to
// "Favorites". The edited tree comes back as the dialog's result list, and leaving the dialog
// without OK answers empty.
Variant CScriptUiMembers::ModifyMenus(const Variant& menus, const Variant& title)
{
    const auto* tree = static_cast<CXList*>(
        RequireObjectParameter(u"1"_s, menus, CXList::classCXList, u"modifyMenus()"_s));
    const QString rootName = VariantToText(u"Favorites"_s, title);
    DispatchRef<CXList> edited;
    OnUi([&] {
        // The dialog lives only inside this call, so its result is taken here into the reference
        // held outside.
        platform::ModalDialog<CEditMenusDialog> dialog(ScriptDialogOwner(), rootName, *tree);
        if (dialog.exec() == QDialog::Accepted)
            edited = dialog->Result();
    });
    PumpUiMessages();
    return edited ? Variant(DispatchPtr(edited)) : Variant();
}
