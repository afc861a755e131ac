#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>

// The object through which scripts (as HelpEngine) and trusted pages ask the
// help index to show a keyword. Every member answers empty.
class CXHelpEngine final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXHelpEngine;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHelpEngine; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { }

    void Lookup(QString keyword, platform::Variant a, platform::Variant b);
    // Shows the keyword's targets once the help index has loaded; nothing before.
    void ShowKeyword(QString keyword, platform::Variant a, platform::Variant b);
    void ShowContent(platform::Variant a, platform::Variant b);
};

// Makes the HelpEngine object that every script site shares.
void RegisterHelpObjects();
