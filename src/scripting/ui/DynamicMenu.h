#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

class QMenu;

// A submenu whose items a script builds each time it opens: Host.newDynamicMenu
// makes one in a script menu and registers it for the life of the program;
// before the submenu pops up, its script's OnUpdate(menu, this) fills it
// (after all its items were removed, with `clearFirst`; only at the first
// popup, with `updateOnce`, until forceUpdate). User-interface thread, apart
// from the script members, which may come from any thread.
class CXDynamicMenu final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXDynamicMenu;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXDynamicMenu; }
    const platform::MemberTable& DispatchMembers() const override;

    CXDynamicMenu() = default;
    CXDynamicMenu(
        QMenu* menu, QString name, QString fileType, QString scriptPath, bool clearFirst, bool updateOnce);

    QString GetType() const { return QStringLiteral("DynamicMenu"); }
    void ForceUpdate() { m_updateCount = 0; }

    // Before the submenu pops up.
    void UpdatePopup();
    // The script's OnInitAccelerators(fileType), right after it is made.
    void InitAccelerators();
    bool UpdateOnce() const noexcept { return m_updateOnce; }
    int UpdateCount() const noexcept { return m_updateCount; }

private:
    int m_menu = 0; // the submenu's handle
    QString m_name;
    QString m_fileType;
    QString m_scriptPath;
    bool m_clearFirst = false;
    bool m_updateOnce = false;
    int m_updateCount = 0;
};

// The program-wide table of dynamic menus (each held by a reference), from
// which the menu host asks for a submenu's update; emptied by scripting's
// clean-up. User-interface thread.
void RegisterDynamicMenu(QMenu* menu, const platform::DispatchRef<CXDynamicMenu>& dynamicMenu);
void ReleaseDynamicMenus();
