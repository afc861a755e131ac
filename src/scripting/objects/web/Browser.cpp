/*
 * Keeps the list of packages a script has put into the workspace panel and matches each change of
 * the list with a call to the panel. Calls check their argument, work on the list under the lock,
 * and talk to the panel with the lock released, since that step runs on the user-interface thread.
 */
#include "scripting/objects/web/Browser.h"

#include "base/ScriptArguments.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/List.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/project/Package.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXBrowser::classCXBrowser { "CXBrowser", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXBrowser> };
static const RegisterRuntimeClass registerBrowser(CXBrowser::classCXBrowser);

namespace {

CXPackage& PackageArgument(const Variant& package, const QString& method)
{
    return *static_cast<CXPackage*>(
        RequireObjectParameter(u"1"_s, package, CXPackage::classCXPackage, method));
}

// Shows or drops the package in the panel's Package tab; false without a panel.
bool ShowInPanel(CXPackage& package, bool shown)
{
    // The lambda writes this local by reference, so the function depends on RunOnUiThread
    // returning only after the lambda has run.
    bool done = false;
    RunOnUiThread([&] {
        if (!g_workspaceBar)
            return;
        g_workspaceBar->ShowBrowserPackage(package, shown);
        done = true;
    });
    return done;
}

} // namespace

const MemberTable& CXBrowser::DispatchMembers() const
{
    using C = CXBrowser;
    static const MemberTable table {
        ReadOnlyProperty<&C::GetType>(u"type"),
        Method<&C::AddPackage>(u"addPackage"),
        Method<&C::RemovePackage>(u"removePackage"),
        Method<&C::GetPackageList>(u"getPackageList"),
    };
    return table;
}

CXBrowser::~CXBrowser()
{
    // Runs before the members are destroyed, so each package is still referenced while the panel
    // drops it.
    for (const DispatchRef<CXPackage>& package : m_packages)
        ShowInPanel(*package, false);
}

bool CXBrowser::AddPackage(Variant package)
{
    CXPackage& added = PackageArgument(package, u"Browser.addPackage()"_s);
    {
        std::lock_guard lock(m_mutex);
        // Packages are compared by object identity, so two separate objects for the same build
        // package count as different.
        if (std::any_of(m_packages.begin(), m_packages.end(),
                [&](const DispatchRef<CXPackage>& held) { return held.get() == &added; }))
            return false;
    }
    if (!ShowInPanel(added, true))
        return false;
    std::lock_guard lock(m_mutex);
    // Recorded only after the panel has taken the package, so a call without a panel leaves the
    // list unchanged.
    m_packages.emplace_back(&added);
    return true;
}

bool CXBrowser::RemovePackage(Variant package)
{
    CXPackage& removed = PackageArgument(package, u"Browser.removePackage()"_s);
    DispatchRef<CXPackage> held; // released after the panel let go of it
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_packages.begin(), m_packages.end(),
            [&](const DispatchRef<CXPackage>& entry) { return entry.get() == &removed; });
        if (found == m_packages.end())
            return false;
        held = std::move(*found);
        m_packages.erase(found);
    }
    // The result is ignored: the package has left the list, so the removal counts even when there
    // is no panel.
    ShowInPanel(removed, false);
    return true;
}

Variant CXBrowser::GetPackageList() const
{
    // A new list for each call, so a script that edits it does not change which packages are
    // shown.
    DispatchRef<CXList> list(new CXList);
    std::lock_guard lock(m_mutex);
    for (const DispatchRef<CXPackage>& package : m_packages)
        list->AddTail(Variant(DispatchPtr(package.get())));
    return Variant(DispatchPtr(list));
}
