#pragma once

#include "platform/automation/Variant.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QString>
#include <map>
#include <mutex>

// The named values a script object lets scripts attach to it (documents,
// layout rectangles): a copy of each value is kept under its name and handed
// out as a copy; a value replaced or removed is released outside the lock.
// Any thread: one lock of its own.
class CNamedValues {
public:
    // The value under the name; without one, a copy of the default (empty when none is given).
    platform::Variant Get(const QString& name, const platform::Variant& defaultValue) const
    {
        {
            std::lock_guard lock(m_mutex);
            if (const auto found = m_values.find(name); found != m_values.end())
                return found->second;
        }
        return defaultValue.IsMissing() ? platform::Variant() : StoredCopy(defaultValue);
    }
    void Set(const QString& name, const platform::Variant& value)
    {
        platform::Variant stored = StoredCopy(value);
        std::lock_guard lock(m_mutex);
        std::swap(m_values[name], stored);
    }
    // Removes the value and hands it back; empty when there was none.
    platform::Variant Remove(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_values.find(name);
        if (found == m_values.end())
            return {};
        platform::Variant value = std::move(found->second);
        m_values.erase(found);
        return value;
    }
    std::map<QString, platform::Variant> All() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    void Replace(std::map<QString, platform::Variant> values)
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_values, values);
    }

private:
    mutable std::mutex m_mutex;
    std::map<QString, platform::Variant> m_values; // guarded by m_mutex
};
