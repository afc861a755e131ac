#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"
#include "workspace/project/Package.h"

#include <mutex>
#include <vector>

// The script object `Browser`: build packages that scripts show in the
// workspace panel's Package tab besides the project's own. It holds one
// reference to each package it shows and drops them from the tab before it
// lets them go. The script sites share one; each page's external object has
// its own. Any thread: the list is guarded by one lock, and the panel is
// told on the user-interface thread.
class CXBrowser final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXBrowser;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXBrowser; }
    const platform::MemberTable& DispatchMembers() const override;

    CXBrowser() = default;
    ~CXBrowser() override;

    // False without a workspace panel or when the package is shown already.
    bool AddPackage(platform::Variant package);
    // False when the package is not one this object shows.
    bool RemovePackage(platform::Variant package);
    platform::Variant GetPackageList() const;

private:
    mutable std::mutex m_mutex;
    std::vector<platform::DispatchRef<CXPackage>> m_packages; // guarded by m_mutex; in the order added
};
