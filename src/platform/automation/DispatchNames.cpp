/*
 * Numbers member names by their position in a list that only grows, so an identifier stays valid
 * once given out.
 */
#include "platform/automation/DispatchNames.h"

#include <algorithm>

namespace platform {

DispId DispatchNames::IdOf(const QString& name)
{
    std::lock_guard lock(m_mutex);
    // Names compare exactly, so "Item" and "item" get two identifiers.
    const auto known = std::find(m_names.begin(), m_names.end(), name);
    if (known != m_names.end())
        return DispId(known - m_names.begin() + 1);
    m_names.push_back(name);
    return DispId(m_names.size());
}

QString DispatchNames::NameOf(DispId id) const
{
    std::lock_guard lock(m_mutex);
    return id >= 1 && std::size_t(id) <= m_names.size() ? m_names[std::size_t(id) - 1] : QString();
}

} // namespace platform
