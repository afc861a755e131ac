/*
 * Guards five independent fields with one lock and hands out copies of them, so a caller never
 * holds a reference into the object. Setters prepare the new value first, swap it in under the
 * lock and let the old one go afterwards. The combined setters for C++ code mostly funnel into
 * SetKeyTextAndValue, which changes key and value in one step. Comparison and text lookup go
 * through the locking getters and therefore must be called without the lock held.
 */
#include "scripting/objects/values/Association.h"

#include "base/ScriptArguments.h"
#include "platform/Archive.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXAssociation::classCXAssociation { "CXAssociation", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXAssociation> };
static const RegisterRuntimeClass registerAssociation(CXAssociation::classCXAssociation);

// No lock is needed here, as no other thread can know the object yet.
CXAssociation::CXAssociation(Variant key, Variant value)
    : m_key(StoredCopy(key))
    , m_value(StoredCopy(value))
{
}

const MemberTable& CXAssociation::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXAssociation::GetName, &CXAssociation::SetName>(u"name"),
        Property<&CXAssociation::GetKey, &CXAssociation::SetKey>(u"key"),
        Property<&CXAssociation::GetValue, &CXAssociation::SetValue>(u"value"),
        ReadOnlyProperty<&CXAssociation::GetType>(u"type"),
        Property<&CXAssociation::GetSortValue, &CXAssociation::SetSortValue>(u"sortValue"),
        Property<&CXAssociation::GetInfo, &CXAssociation::SetInfo>(u"info"),
    };
    return table;
}

QString CXAssociation::GetName() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXAssociation::SetName(QString name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

Variant CXAssociation::GetKey() const
{
    std::lock_guard lock(m_mutex);
    return m_key;
}

void CXAssociation::SetKey(Variant key)
{
    Variant stored = StoredCopy(key);
    std::lock_guard lock(m_mutex);
    std::swap(m_key, stored); // the old value is released after the lock
}

Variant CXAssociation::GetValue() const
{
    std::lock_guard lock(m_mutex);
    return m_value;
}

void CXAssociation::SetValue(Variant value)
{
    Variant stored = StoredCopy(value);
    std::lock_guard lock(m_mutex);
    // The old value leaves in `stored`, which was declared before the guard and so is released
    // once the lock is free. SetInfo relies on the same order.
    std::swap(m_value, stored);
}

QString CXAssociation::GetSortValue() const
{
    std::lock_guard lock(m_mutex);
    return m_sortValue;
}

void CXAssociation::SetSortValue(QString text)
{
    std::lock_guard lock(m_mutex);
    m_sortValue = std::move(text);
}

Variant CXAssociation::GetInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

void CXAssociation::SetInfo(Variant info)
{
    Variant stored = StoredCopy(info);
    std::lock_guard lock(m_mutex);
    std::swap(m_info, stored);
}

// Works in two locked steps: the first sets the key and empties the value, the second sets the
// value. A reader in between sees the new key with an empty value.
void CXAssociation::SetKeyAndValueText(const QString& key, const QString& value)
{
    SetKeyTextAndValue(key, nullptr);
    SetValue(Variant(value));
}

// A null `value` pointer empties the value instead of keeping the old one. Name, info and sort
// text stay as they were.
void CXAssociation::SetKeyTextAndValue(const QString& key, const Variant* value)
{
    Variant newKey(key);
    Variant newValue = value ? StoredCopy(*value) : Variant();
    std::lock_guard lock(m_mutex);
    // Both swaps happen under one lock, so code that takes the pair in one go, as Serialize does,
    // never sees a new key with an old value.
    std::swap(m_key, newKey);
    std::swap(m_value, newValue);
}

void CXAssociation::SetKeyTextAndBool(const QString& key, bool flag)
{
    const Variant value(flag);
    // The address of a local is enough, since the callee makes its own copy before it returns.
    SetKeyTextAndValue(key, &value);
}

void CXAssociation::SetKeyAndValueObjects(DispatchPtr key, DispatchPtr value)
{
    Variant newKey = key ? Variant(std::move(key)) : Variant();
    Variant newValue = value ? Variant(std::move(value)) : Variant();
    std::lock_guard lock(m_mutex);
    std::swap(m_key, newKey);
    std::swap(m_value, newValue);
}

void CXAssociation::SetKeyTextAndObject(const QString& key, DispatchPtr value)
{
    const Variant newValue = value ? Variant(std::move(value)) : Variant();
    SetKeyTextAndValue(key, &newValue);
}

void CXAssociation::SetInfoObject(DispatchPtr info)
{
    SetInfo(info ? Variant(std::move(info)) : Variant());
}

void CXAssociation::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        QString name;
        Variant key;
        Variant value;
        {
            // The three fields are copied together, and the archive is written with the lock
            // released, since storing a value may lead into other objects.
            std::lock_guard lock(m_mutex);
            name = m_name;
            key = m_key;
            value = m_value;
        }
        archive.WriteString(name);
        StoreVariant(archive, key);
        StoreVariant(archive, value);
        return;
    }
    // One map serves both key and value. No version number precedes the fields, so this order must
    // match the storing branch exactly. Everything is read into locals first, so an exception
    // while reading leaves the object unchanged.
    LoadedObjectMap objects;
    QString name = archive.ReadString();
    Variant key;
    Variant value;
    LoadVariant(archive, key, objects);
    LoadVariant(archive, value, objects);
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
    m_key = std::move(key);
    m_value = std::move(value);
}

QString CXAssociation::KeyText() const
{
    // GetKey returns a copy, so the conversion to text runs outside the lock.
    return VariantToString(GetKey());
}

int CXAssociation::ListCompare(const AutomationObject& other) const
{
    // The cast is unchecked: callers must pass another CXAssociation.
    const auto& association = static_cast<const CXAssociation&>(other);
    const QString mine = GetSortValue();
    const QString theirs = association.GetSortValue();
    // One missing sort text is enough to fall back to the keys: with sort texts "b" and none, and
    // keys "x" and "Y", the keys decide and this one comes first. Each getter releases its lock
    // before the next call, so two associations are never locked at once.
    if (!mine.isEmpty() && !theirs.isEmpty())
        return QString::compare(mine, theirs, Qt::CaseInsensitive);
    return QString::compare(KeyText(), association.KeyText(), Qt::CaseInsensitive);
}

QString CXAssociation::ListMatchText() const
{
    return KeyText();
}
