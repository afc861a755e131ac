/*
 * Maps class names, in lower case, to functions that make objects, and falls back to the program's
 * own script classes when a name has no maker.
 */
#include "platform/automation/AutomationClasses.h"

#include "platform/automation/AutomationObject.h"

#include <QHash>
#include <mutex>

namespace platform {

namespace {

struct ClassTable {
    std::mutex mutex;
    QHash<QString, AutomationClassMaker> makers; // guarded by mutex; key: the name in lower case
};

ClassTable& Classes()
{
    static ClassTable classes;
    return classes;
}

} // namespace

void RegisterAutomationClass(const QString& name, AutomationClassMaker maker)
{
    std::lock_guard lock(Classes().mutex);
    Classes().makers.insert(name.toLower(), std::move(maker));
}

void UnregisterAutomationClass(const QString& name)
{
    std::lock_guard lock(Classes().mutex);
    Classes().makers.remove(name.toLower());
}

DispatchPtr CreateAutomationObject(const QString& name)
{
    // The maker is copied out and runs after the lock is released: the mutex is not recursive, so
    // a maker that itself creates or registers a class would otherwise deadlock.
    AutomationClassMaker maker;
    {
        std::lock_guard lock(Classes().mutex);
        maker = Classes().makers.value(name.toLower());
    }
    if (maker)
        return maker();
    return DispatchPtr(AutomationObject::CreateByName(name));
}

} // namespace platform
