#pragma once

#include "platform/automation/MemberTable.h"

#include <span>

namespace platform {

// Runs a row of a program class's table as a method call or a property read,
// with the arguments in the order the script wrote them: what an engine that
// already holds the row calls instead of Invoke, with no identifier to look
// up and no argument list to reverse. Answers as Invoke would for
// DISPATCH_METHOD / DISPATCH_PROPERTYGET without named arguments.
HResult CallMemberInOrder(AutomationObject& self, const MemberEntry& entry, InvokeFlags flags,
    std::span<const Variant> argumentsInOrder, Variant* result, ExcepInfo* exception);

} // namespace platform
