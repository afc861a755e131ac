#pragma once

#include "scripting/ui/ScriptMenuHost.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <span>

class CCommandRouter;
class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

// One row of a menu table: a command item (id > 0), a separator (Separator),
// the start of a pop-up (Popup, its text the pop-up's label) or its end (End).
struct CMenuItemSpec {
    static constexpr int Separator = 0;
    static constexpr int Popup = -1;
    static constexpr int End = -2;
    // Shown: the key text names a key that the focused view handles itself
    // (Tab in the editor), so that binding it to the window would take it
    // from typing, or a window key that picks one of several items (F5).
    enum class Key { Shortcut, Shown };

    int id;
    const char16_t* text = nullptr; // "&Open...\tCtrl+O": the key after the tab is the item's shortcut
    Key key = Key::Shortcut;
};

// The program's menus: the main menu bar and every pop-up in it, and the
// pop-ups that scripts add. Each menu has a stable handle (a number that
// scripts and messages pass around in place of a pointer); a handle whose
// menu is gone finds nothing. Items are actions that carry their command id,
// so the command router runs and updates them, and each pop-up updates its
// items as it is about to show. UI thread only.
class CMenuModel final : public IScriptMenuHost {
public:
    using Handle = int;

    CMenuModel(QMenuBar* menuBar, CCommandRouter& router);
    ~CMenuModel() override;
    CMenuModel(const CMenuModel&) = delete;
    CMenuModel& operator=(const CMenuModel&) = delete;

    QMenuBar* MenuBar() const;

    // Builds the table's items into a menu (the bar or a pop-up).
    void Build(QWidget* menu, std::span<const CMenuItemSpec> table);
    // Appends one command item; with KeyText::FromLabel a key text after a
    // tab also becomes its shortcut, with KeyText::None it is only shown.
    enum class KeyText { FromLabel, None };
    QAction* AddItem(QWidget* menu, int id, const QString& text, KeyText key = KeyText::FromLabel);
    QMenu* AddPopup(QWidget* menu, const QString& text);

    // The handle of a menu or the menu bar, given on first request.
    Handle HandleOf(QWidget* menu);
    // The menu of a handle; null when it is gone or was never given.
    QWidget* MenuOf(Handle handle) const;

    // Brings the items bound to a key up to date, so that a key always does
    // what its item would do now, not what the menu showed when it was last
    // open. Runs for each key pressed in the menu bar's window, before its
    // shortcuts are looked up.
    void UpdateItemsOfKey(const QKeySequence& key);

    // The first item of the bar or a pop-up whose id is `id`, searching
    // pop-ups depth first; null when none.
    QAction* FindItem(int id) const;
    // The pop-up of the bar's top-level item with one of the texts, scanning
    // from the last item to the first.
    QMenu* FindTopMenu(std::initializer_list<QStringView> texts) const;

    // The submenu of `menu` named `name`: "main" (any case) gives the menu
    // itself; otherwise the first item whose text begins with the name (any
    // case) decides: its pop-up, or a new empty pop-up that
    // the item becomes and that is remembered as made for scripts. Null when
    // no item matches.
    QWidget* FindSubmenu(QWidget* menu, const QString& name) override;
    void AdoptScriptPopup(QMenu* menu) override;
    // Destroys the pop-ups made for scripts (with the script globals).
    void DestroyScriptMenus();
    int ScriptMenuCount() const { return int(m_scriptMenus.size()); }

    // A pop-up that a script fills as it opens: `update` runs first, and the
    // items' own updates run afterwards only when `updateItemsOnce` is set.
    void SetDynamicMenu(QMenu* menu, DynamicUpdate update, bool updateItemsOnce) override;
    // Told which item the pointer or the keyboard highlights in any menu,
    // context menus too (the status prompt), and told null when a menu closes.
    void SetHoverHandler(std::function<void(QAction* action)> handler) { m_hovered = std::move(handler); }
    // Makes a pop-up made elsewhere update its items as it opens, and the
    // command items added to it later run through the router.
    void WatchPopup(QMenu* menu) override;

    // An item's text is its menu string: the label, then a tab and the key
    // text when it has one. This is the label alone.
    static QString ItemLabel(const QAction* action);

private:
    void PopupAboutToShow(QMenu* menu);
    void ShowPrompt(QAction* action);
    // An item added to a watched menu: a command item is bound to the
    // router, a pop-up item's menu is watched too.
    void ItemAdded(QAction* action);
    friend class CMenuItemWatcher;
    friend class CMenuPromptWatcher;

    QPointer<QMenuBar> m_menuBar;
    std::unique_ptr<QObject> m_itemWatcher; // hears of items added to watched menus
    CCommandRouter& m_router;
    struct ScriptMenu {
        QPointer<QAction> item;
        QPointer<QMenu> menu;
    };
    QList<ScriptMenu> m_scriptMenus;
    struct Dynamic {
        QPointer<QMenu> menu;
        DynamicUpdate update;
        bool updateItemsOnce = false;
    };
    std::map<QMenu*, Dynamic> m_dynamicMenus;
    std::function<void(QAction*)> m_hovered;
    // Sees every key before the shortcuts do (UpdateItemsOfKey); goes with the model.
    std::unique_ptr<QObject> m_keyWatcher;
    // Hooks context menus and greyed items to the hover handler.
    std::unique_ptr<QObject> m_promptWatcher;
};
