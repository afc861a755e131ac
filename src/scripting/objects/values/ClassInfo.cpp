/*
 * Holds plain descriptive texts that scripts can read and change by name, with no checks and no
 * links between them. Each accessor passes its object's mutex and one field to the two small
 * helpers Read and Write, which do all the locking. Since every call locks for itself, reading two
 * properties in a row is not one consistent snapshot.
 */
#include "scripting/objects/values/ClassInfo.h"

using namespace platform;

// Marked NotSerializable and without a Serialize of its own, unlike the array, association and
// list classes, which carry a 1 here. The creation function needs the default constructor.
const RuntimeClass CXClassInfo::classCXClassInfo { "CXClassInfo", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXClassInfo> };
static const RegisterRuntimeClass registerClassInfo(CXClassInfo::classCXClassInfo);

const RuntimeClass CXClassMemberInfo::classCXClassMemberInfo { "CXClassMemberInfo",
    RuntimeClass::NotSerializable, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXClassMemberInfo> };
static const RegisterRuntimeClass registerClassMemberInfo(CXClassMemberInfo::classCXClassMemberInfo);

namespace {

// The returned copy is made before the guard is destroyed, so the field cannot change halfway
// through. The mutex parameter is not const; const getters can still pass theirs because it is
// declared mutable.
QString Read(std::mutex& mutex, const QString& field)
{
    std::lock_guard lock(mutex);
    return field;
}

// The text arrives by value, so any copying is done before the lock is taken and only a move
// happens under it.
void Write(std::mutex& mutex, QString& field, QString value)
{
    std::lock_guard lock(mutex);
    field = std::move(value);
}

} // namespace

const MemberTable& CXClassInfo::DispatchMembers() const
{
    using C = CXClassInfo;
    // The seven list names share one getter and setter pair, so giving one of them real contents
    // needs its own field and accessors first. Scripts may assign to any of them without an error.
    static const MemberTable table {
        Property<&C::GetFullClassName, &C::SetFullClassName>(u"fullClassName"), // 1
        Property<&C::GetExtendedFullClassName, &C::SetExtendedFullClassName>(u"extendedFullClassName"), // 2
        // The name is spelled so.
        Property<&C::GetList, &C::SetList>(u"implemementedInterfaceList"), // 3
        Property<&C::GetList, &C::SetList>(u"privateFieldList"), // 4
        Property<&C::GetList, &C::SetList>(u"protectedFieldList"), // 5
        Property<&C::GetList, &C::SetList>(u"publicFieldList"), // 6
        Property<&C::GetList, &C::SetList>(u"privateMethodList"), // 7
        Property<&C::GetList, &C::SetList>(u"protectedMethodList"), // 8
        Property<&C::GetList, &C::SetList>(u"publicMethodList"), // 9
    };
    return table;
}

QString CXClassInfo::GetFullClassName() const
{
    return Read(m_mutex, m_fullClassName);
}
void CXClassInfo::SetFullClassName(QString name)
{
    Write(m_mutex, m_fullClassName, std::move(name));
}
QString CXClassInfo::GetExtendedFullClassName() const
{
    return Read(m_mutex, m_extendedFullClassName);
}
void CXClassInfo::SetExtendedFullClassName(QString name)
{
    Write(m_mutex, m_extendedFullClassName, std::move(name));
}

const MemberTable& CXClassMemberInfo::DispatchMembers() const
{
    using M = CXClassMemberInfo;
    // GetType is not declared in this class and comes from the base; CXClassInfo does not offer it
    // to scripts.
    static const MemberTable table {
        Property<&M::GetModifiers, &M::SetModifiers>(u"modifiers"), // 1
        Property<&M::GetName, &M::SetName>(u"name"), // 2
        Property<&M::GetMethodSignature, &M::SetMethodSignature>(u"methodSignature"), // 3
        Property<&M::GetFieldType, &M::SetFieldType>(u"fieldType"), // 4
        ReadOnlyProperty<&M::GetType>(u"type"), // 5
    };
    return table;
}

QString CXClassMemberInfo::GetModifiers() const
{
    return Read(m_mutex, m_modifiers);
}
void CXClassMemberInfo::SetModifiers(QString text)
{
    Write(m_mutex, m_modifiers, std::move(text));
}
QString CXClassMemberInfo::GetName() const
{
    return Read(m_mutex, m_name);
}
void CXClassMemberInfo::SetName(QString text)
{
    Write(m_mutex, m_name, std::move(text));
}
// Signature and field type are independent texts: setting one does not clear the other, and
// nothing here records whether the object stands for a method or a field.
QString CXClassMemberInfo::GetMethodSignature() const
{
    return Read(m_mutex, m_methodSignature);
}
void CXClassMemberInfo::SetMethodSignature(QString text)
{
    Write(m_mutex, m_methodSignature, std::move(text));
}
QString CXClassMemberInfo::GetFieldType() const
{
    return Read(m_mutex, m_fieldType);
}
void CXClassMemberInfo::SetFieldType(QString text)
{
    Write(m_mutex, m_fieldType, std::move(text));
}
