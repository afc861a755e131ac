/*
 * Gives menus lasting integer handles and finds the menus again. MenuHandleOf() stores the number
 * as a property on the widget and in one shared table, where MenuOfHandle() looks it up.
 */
#include "platform/MenuHandles.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <unordered_map>

namespace platform {

namespace {

constexpr const char* HandleProperty = "menuHandle";

struct HandleTable {
    std::unordered_map<int, QPointer<QWidget>> menus;
    // Starts at 1, because 0 is the answer for a null menu.
    int next = 1;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

} // namespace

int MenuHandleOf(QWidget* menu)
{
    if (!menu)
        return 0;
    if (const QVariant handle = menu->property(HandleProperty); handle.isValid())
        return handle.toInt();
    HandleTable& table = Table();
    // Entries of menus that went are dropped now and then, so the table stays small.
    if (table.menus.size() > 64 && table.menus.size() % 64 == 0)
        std::erase_if(table.menus, [](const auto& entry) { return entry.second.isNull(); });
    const int handle = table.next++;
    menu->setProperty(HandleProperty, handle);
    table.menus[handle] = menu;
    return handle;
}

QWidget* MenuOfHandle(int handle)
{
    const HandleTable& table = Table();
    const auto it = table.menus.find(handle);
    // An entry can outlast its menu until the next sweep; its QPointer is then null.
    return it == table.menus.end() ? nullptr : it->second.data();
}

} // namespace platform
