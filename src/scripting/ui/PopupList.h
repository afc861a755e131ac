#pragma once

#include "platform/automation/AutomationObject.h"

// A script class made only by its class name, whose one member `show` does
// nothing; kept so that scripts which make one keep working. No state.
class CXPopupList final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPopupList;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPopupList; }
    const platform::MemberTable& DispatchMembers() const override;

    void Show() { }
};
