/*
 * Lets a test run script handlers from a scratch folder and read back what they output. The
 * constructor registers the engines, publishes a layout whose tools path is that folder and
 * installs a host factory; the destructor restores the old path and links. What scripts pass to
 * `output` gathers in one process-wide list behind a mutex, so two scopes alive at once would mix
 * their texts.
 */
#include "ControlsTestSupport.h"

#include "base/FolderLayout.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/MemberTable.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "support/TestSupport.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

std::mutex g_lock;
QStringList g_outputs; // guarded by g_lock

class CXControlsTestHost final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXControlsTestHost;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXControlsTestHost; }
    const platform::MemberTable& DispatchMembers() const override
    {
        static const platform::MemberTable table { platform::Method<&CXControlsTestHost::Output>(u"output") };
        return table;
    }
    void Output(QString text)
    {
        std::lock_guard lock(g_lock);
        g_outputs << text;
    }
};

const platform::RuntimeClass CXControlsTestHost::classCXControlsTestHost { "CXControlsTestHost",
    platform::RuntimeClass::NotSerializable, &platform::AutomationObject::classAutomationObject, nullptr };

} // namespace

ControlsScriptScope::ControlsScriptScope()
{
    RegisterScriptEngines();
    CFolderLayout layout = CFolderLayout::Current();
    m_previousTools = layout.tools;
    layout.tools = m_tools.path();
    CFolderLayout::Publish(layout);
    // Starting from the saved links means only makeHost differs while the scope lives.
    CScriptHostLinks links = m_previousLinks;
    links.makeHost = [](CScriptSite&) { return platform::DispatchPtr(new CXControlsTestHost); };
    SetScriptHostLinks(links);
    // The list outlives each scope, so text left by an earlier test is dropped here.
    TakeOutputs();
}

ControlsScriptScope::~ControlsScriptScope()
{
    // The scratch folder still exists at this point: m_tools is destroyed only after this body
    // ends.
    DeleteAllScriptCacheEntries();
    SetScriptHostLinks(m_previousLinks);
    CFolderLayout layout = CFolderLayout::Current();
    layout.tools = m_previousTools;
    CFolderLayout::Publish(layout);
}

QString ControlsScriptScope::WriteScript(const QString& name, const QByteArray& text)
{
    const QString path = m_tools.filePath(name);
    testsupport::WriteFile(path, text);
    return path;
}

QStringList ControlsScriptScope::TakeOutputs()
{
    std::lock_guard lock(g_lock);
    return std::exchange(g_outputs, {});
}
