/*
 * Keeps one maker for file objects and a table of makers by class name, and creates objects by
 * calling them; it also recognises a file object and reads its path back. Lookups take a local
 * copy of the maker and call that copy.
 */
#include "scripting/objects/ObjectFactories.h"

#include "platform/RuntimeClass.h"
#include "platform/Sync.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/Dispatch.h"

#include <QHash>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

Guarded<FileObjectMaker>& FileMaker()
{
    static Guarded<FileObjectMaker> maker;
    return maker;
}

struct ClassTable {
    std::mutex mutex;
    QHash<QString, AutomationClassMaker> makers; // guarded by mutex; key: the name in lower case
};

ClassTable& Classes()
{
    static ClassTable classes;
    return classes;
}

// Walks from the object's own class up through its bases and compares names as text, so this code
// needs no header of the file class.
bool IsFileClass(const RuntimeClass* runtimeClass)
{
    for (; runtimeClass; runtimeClass = runtimeClass->base) {
        if (qstrcmp(runtimeClass->className, "CXFile") == 0)
            return true;
    }
    return false;
}

} // namespace

FileObjectMaker SetFileObjectMaker(FileObjectMaker maker)
{
    return FileMaker().Exchange(std::move(maker));
}

DispatchPtr MakeFileObject(const QString& path)
{
    const FileObjectMaker maker = FileMaker().Get();
    return maker ? maker(path) : nullptr;
}

std::optional<QString> FileObjectPath(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    if (resolved.BaseType() != VT_DISPATCH || !resolved.DispatchValue())
        return std::nullopt;
    AutomationObject* object = AutomationObject::FromDispatch(resolved.DispatchValue());
    if (!object || !IsFileClass(&object->GetRuntimeClass()))
        return std::nullopt;
    const InvokeOutcome path = InvokeMember(*object, u"path", DISPATCH_PROPERTYGET);
    if (!path.Succeeded())
        return std::nullopt;
    // A path that cannot be turned into text gives an empty string, not an empty optional: the
    // value is still known to be a file object.
    return path.value.ToText().ValueOr(QString());
}

void RegisterAutomationClass(const QString& name, AutomationClassMaker maker)
{
    std::lock_guard lock(Classes().mutex);
    // A second registration replaces the first, also when the names differ only in case.
    Classes().makers.insert(name.toLower(), std::move(maker));
}

void UnregisterAutomationClass(const QString& name)
{
    std::lock_guard lock(Classes().mutex);
    Classes().makers.remove(name.toLower());
}

DispatchPtr CreateAutomationObject(const QString& name)
{
    AutomationClassMaker maker;
    {
        // The lock ends before the maker runs, so a maker may itself register, remove or create
        // classes; std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(Classes().mutex);
        maker = Classes().makers.value(name.toLower());
    }
    return maker ? maker() : nullptr;
}
