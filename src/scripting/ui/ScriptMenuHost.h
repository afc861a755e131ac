#pragma once

#include <QString>
#include <functional>

class CXCommand;
class QMenu;
class QWidget;

// What the main window's menus do for the menus scripts make and change:
// a pop-up made by a script has its items brought up to date each time it
// opens (and its items run as commands, as the main menu's do), a dynamic
// pop-up is filled by its update function first, and a pop-up made for a
// script goes when scripting is cleaned up. The main window registers its
// menu model here while it exists; without it script menus still hold their
// items but nothing updates them. User-interface thread.
class IScriptMenuHost {
public:
    using DynamicUpdate = std::function<void(QMenu* menu)>;

    virtual ~IScriptMenuHost() = default;
    virtual void WatchPopup(QMenu* menu) = 0;
    // A pop-up that a script fills as it opens; the items' own updates run
    // afterwards only when `updateItemsOnce` is set.
    virtual void SetDynamicMenu(QMenu* menu, DynamicUpdate update, bool updateItemsOnce) = 0;
    // The submenu of `menu` whose item label begins with `name` (any case): "main" gives the menu itself; a
    // plain item that matches becomes an empty pop-up made for scripts. Null when nothing matches.
    virtual QWidget* FindSubmenu(QWidget* menu, const QString& name) = 0;
    // A pop-up made by a script (Host.newMenu), destroyed with the others
    // when scripting is cleaned up.
    virtual void AdoptScriptPopup(QMenu* menu) = 0;
};

void SetScriptMenuHost(IScriptMenuHost* host);
IScriptMenuHost* ScriptMenuHost();

// The command tables of menu contexts (".main" or a document kind's name),
// reached through the main window. The table keeps its reference; callers
// that keep a command take their own. User-interface thread.
CXCommand* LookupContextCommand(const QString& context, const QString& name);
CXCommand* LookupContextCommandById(const QString& context, int id);
bool RegisterContextCommand(const QString& context, CXCommand* command);

// The ids of script commands: ".main" from 20000, document kinds from 25000.
inline constexpr int FirstScriptCommandId = 20000;
inline constexpr int LastScriptCommandId = 28999;
