#include "platform/RuntimeClass.h"

namespace platform {

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& other) const noexcept
{
    for (const RuntimeClass* current = this; current; current = current->base) {
        if (current == &other)
            return true;
    }
    return false;
}

std::unique_ptr<Object> RuntimeClass::CreateObject() const
{
    return create ? create() : nullptr;
}

void Object::Serialize(Archive&)
{
}

RuntimeClassRegistry& RuntimeClassRegistry::Instance()
{
    static RuntimeClassRegistry registry;
    return registry;
}

bool RuntimeClassRegistry::Register(const RuntimeClass& runtimeClass)
{
    std::lock_guard lock(m_mutex);
    const auto [it, inserted] = m_classes.emplace(runtimeClass.className, &runtimeClass);
    return inserted || it->second == &runtimeClass;
}

const RuntimeClass* RuntimeClassRegistry::Find(QStringView className) const
{
    const std::string key = className.toLatin1().toStdString();
    std::lock_guard lock(m_mutex);
    const auto it = m_classes.find(key);
    return it == m_classes.end() ? nullptr : it->second;
}

QStringList RuntimeClassRegistry::Names() const
{
    QStringList names;
    std::lock_guard lock(m_mutex);
    for (const auto& [name, record] : m_classes)
        names += QString::fromStdString(name);
    names.sort();
    return names;
}

} // namespace platform
