/*
 * Keeps one replaceable function that builds file objects, and recognizes such objects when
 * scripts pass them in. Making goes from a path through the registered maker; reading goes back
 * from a variant, through its class chain, to its path property.
 */
#include "scripting/objects/links/ObjectFactories.h"

#include "platform/RuntimeClass.h"
#include "platform/Sync.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/Dispatch.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

Guarded<FileObjectMaker>& FileMaker()
{
    static Guarded<FileObjectMaker> maker;
    return maker;
}

// Compares class names up the base chain, so derived classes count too; a null class gives false.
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
    // The call runs on a local copy, so replacing the maker meanwhile cannot destroy it mid-call.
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
    // A path that does not convert to text becomes an empty string, not "none".
    return path.value.ToText().ValueOr(QString());
}
