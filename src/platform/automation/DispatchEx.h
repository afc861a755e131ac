#pragma once

#include "platform/automation/Dispatch.h"

#include <QStringView>
#include <cstdint>
#include <optional>

namespace platform {

// How DispatchEx looks a name up.
using NameFlags = std::uint32_t;
inline constexpr NameFlags NameCaseSensitive = 0x1;
inline constexpr NameFlags NameEnsure = 0x2; // create the member (empty) when missing
inline constexpr NameFlags NameCaseInsensitive = 0x8;

// An object whose members scripts add, enumerate and delete at run time, as
// with a script's own objects: engines put a value on an unknown name by
// ensuring the member first, read a missing member as undefined, walk the
// members for `for … in` in creation order and delete members by name.
// Invoke of a member that holds a script function calls it with the object
// as its `this` (the named argument DISPID_THIS).
class DispatchEx : public Dispatch {
public:
    virtual std::optional<DispId> GetDispId(QStringView name, NameFlags flags) = 0;
    // Clears the member and hides it from lookups and enumeration; nothing
    // happens when there is no such member.
    virtual void DeleteMemberByName(QStringView name, NameFlags flags) = 0;
    // The member after `id` in creation order (DISPID_STARTENUM: the first),
    // skipping deleted ones; none at the end.
    virtual std::optional<DispId> GetNextDispId(DispId id) = 0;
};

} // namespace platform
