/*
 * Answers name lookups and calls on script objects from the member table their class supplies, and
 * creates such objects from a class name or class record. Objects count their own references; one
 * that came from an archive also holds a shared pointer to itself, which FromArchiveObject sets
 * and FinalRelease gives up.
 */
#include "platform/automation/AutomationObject.h"

namespace platform {

const RuntimeClass AutomationObject::classAutomationObject { "AutomationObject",
    RuntimeClass::NotSerializable, nullptr, nullptr };

std::optional<DispId> AutomationObject::GetIdOfName(QStringView name)
{
    if (const MemberEntry* entry = DispatchMembers().Find(name))
        return entry->id;
    return std::nullopt;
}

QString AutomationObject::GetNameOfId(DispId id)
{
    const MemberEntry* entry = DispatchMembers().Find(id);
    return entry ? entry->name : QString();
}

HResult AutomationObject::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    const MemberTable& table = DispatchMembers();
    const MemberEntry* entry = table.Find(id);
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    return table.Invoke(*this, *entry, flags, params, result, exception);
}

QString AutomationObject::ScriptClassName(const RuntimeClass& runtimeClass)
{
    return runtimeClass.Name().mid(2);
}

DispatchRef<AutomationObject> AutomationObject::CreateByName(QStringView className)
{
    const RuntimeClass* runtimeClass = RuntimeClassRegistry::Instance().Find(className);
    return runtimeClass ? CreateByClass(*runtimeClass) : DispatchRef<AutomationObject>();
}

DispatchRef<AutomationObject> AutomationObject::CreateByClass(const RuntimeClass& runtimeClass)
{
    // A record without a create function, or one not derived from this class, gives null before
    // anything is made.
    if (!runtimeClass.create || !runtimeClass.IsDerivedFrom(classAutomationObject))
        return {};
    std::unique_ptr<Object> object = runtimeClass.create();
    // The unique pointer still owns the object here, so a failed cast deletes it on return;
    // ownership is given up only once the cast has succeeded.
    auto* scriptObject = dynamic_cast<AutomationObject*>(object.get());
    if (!scriptObject)
        return {};
    object.release(); // now owned by its reference count
    return DispatchRef<AutomationObject>(scriptObject);
}

DispatchRef<AutomationObject> AutomationObject::FromArchiveObject(const std::shared_ptr<Object>& object)
{
    auto* scriptObject = dynamic_cast<AutomationObject*>(object.get());
    if (!scriptObject)
        return {};
    // The object now owns itself, so it lives on after the archive drops its pointer. Further
    // calls while references exist keep the first owner; once FinalRelease has emptied the field,
    // a later call sets it again.
    if (!scriptObject->m_sharedOwner)
        scriptObject->m_sharedOwner = object;
    return DispatchRef<AutomationObject>(scriptObject);
}

AutomationObject* AutomationObject::FromDispatch(Dispatch* object) noexcept
{
    return dynamic_cast<AutomationObject*>(object);
}

void AutomationObject::FinalRelease() noexcept
{
    if (m_sharedOwner) {
        // The shared owner (and any archive still holding the object) decides
        // when it goes; moving it out first keeps this call valid until then.
        std::shared_ptr<Object> owner = std::move(m_sharedOwner);
        return;
    }
    Dispatch::FinalRelease();
}

} // namespace platform
