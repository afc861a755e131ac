#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>
#include <mutex>
#include <vector>

namespace platform {

// The member names an object without a member table of its own (a page's
// functions, a page's objects) has been asked for, numbered in the order
// they were first asked for: a name's identifier is its position + 1, and
// stays the same for the object's life. Any thread.
class DispatchNames {
public:
    DispId IdOf(const QString& name);
    // Empty for an identifier never handed out.
    QString NameOf(DispId id) const;

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_names; // guarded by m_mutex
};

} // namespace platform
