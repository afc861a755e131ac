#pragma once

#include "platform/automation/AutomationObject.h"

// An automation object without members, which scripts may create by class
// name to pass where a member takes an object of optional settings. The
// program makes none itself. Any thread.
class CXOptionalParameters final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXOptionalParameters;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXOptionalParameters; }
    const platform::MemberTable& DispatchMembers() const override;
};
