/*
 * Lets scripts fill menus when the host asks for an update. RegisterDynamicMenu() puts the object
 * in a table and gives the host a callback that looks it up again, and UpdatePopup() passes the
 * wrapped menu to the script's OnUpdate function. The table keeps the objects alive until
 * ReleaseDynamicMenus(); a callback that comes later finds no entry and does nothing. The table
 * has no lock, so registration, updates and release belong on one thread.
 */
#include "scripting/ui/DynamicMenu.h"

#include "platform/MenuHandles.h"
#include "scripthost/EventScripts.h"
#include "scripting/ui/Menu.h"
#include "scripting/ui/ScriptMenuHost.h"

#include <QMenu>
#include <vector>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXDynamicMenu::classCXDynamicMenu { "CXDynamicMenu", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXDynamicMenu> };
static const RegisterRuntimeClass registerDynamicMenu(CXDynamicMenu::classCXDynamicMenu);

namespace {

std::vector<DispatchRef<CXDynamicMenu>>& Table()
{
    static std::vector<DispatchRef<CXDynamicMenu>> table;
    return table;
}

} // namespace

CXDynamicMenu::CXDynamicMenu(
    QMenu* menu, QString name, QString fileType, QString scriptPath, bool clearFirst, bool updateOnce)
    : m_menu(MenuHandleOf(menu))
    , m_name(std::move(name))
    , m_fileType(std::move(fileType))
    , m_scriptPath(std::move(scriptPath))
    , m_clearFirst(clearFirst)
    , m_updateOnce(updateOnce)
{
}

const MemberTable& CXDynamicMenu::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXDynamicMenu::GetType>(u"type"),
        Method<&CXDynamicMenu::ForceUpdate>(u"forceUpdate"),
    };
    return table;
}

void CXDynamicMenu::UpdatePopup()
{
    // With update-once set, the first call finds a count of 0 and goes on, and the second finds 1
    // and returns. The count is raised before the script runs, so a nested call from the script is
    // stopped too.
    if (m_updateOnce && m_updateCount != 0)
        return;
    ++m_updateCount;
    // The menu is kept as a handle and looked up for each update, so no pointer to a deleted QMenu
    // is used.
    auto* popup = qobject_cast<QMenu*>(MenuOfHandle(m_menu));
    if (!popup)
        return;
    const DispatchRef<CXMenu> menu(new CXMenu(m_name, m_fileType, popup));
    // Without this, the script adds to whatever earlier updates left in the menu.
    if (m_clearFirst)
        menu->RemoveAll();
    const Variant menuArgument { DispatchPtr(menu) };
    const Variant self { DispatchPtr(this) };
    RunScriptFunction(u"OnUpdate"_s, m_scriptPath, nullptr, &menuArgument, &self);
}

// Passes the script just the file type and leaves the menu and the update count alone.
void CXDynamicMenu::InitAccelerators()
{
    const Variant fileType(m_fileType);
    RunScriptFunction(u"OnInitAccelerators"_s, m_scriptPath, nullptr, &fileType);
}

void RegisterDynamicMenu(QMenu* menu, const DispatchRef<CXDynamicMenu>& dynamicMenu)
{
    Table().push_back(dynamicMenu);
    // The host finds the object in the table, so that the clean-up's release
    // is the object's end.
    const CXDynamicMenu* key = dynamicMenu.get();
    if (IScriptMenuHost* host = ScriptMenuHost()) {
        host->SetDynamicMenu(
            menu,
            [key](QMenu*) {
                for (const DispatchRef<CXDynamicMenu>& entry : Table()) {
                    if (entry.get() == key) {
                        // The script may register or release menus, which can move or clear the
                        // table and invalidate `entry`. This copy keeps the object alive through
                        // the update, and the return leaves the loop before its iterator is used
                        // again.
                        const DispatchRef<CXDynamicMenu> keep = entry;
                        keep->UpdatePopup();
                        return;
                    }
                }
            },
            dynamicMenu->UpdateOnce());
    }
}

void ReleaseDynamicMenus()
{
    Table().clear();
}
