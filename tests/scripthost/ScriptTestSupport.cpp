/*
 * Gives script tests a Host object whose calls can be checked afterwards, and an environment that
 * plugs it into the script host. Constructing the environment publishes the fixture Tools folder,
 * installs the Host factory and empties the recorded texts; destroying it puts the earlier Tools
 * folder back and installs empty links. Texts from output() sit in one list shared by the process,
 * while those from write() are read back through the environment's frame.
 */
#include "ScriptTestSupport.h"

#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptSite.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

std::mutex g_outputsLock;
QStringList g_outputs;

} // namespace

const RuntimeClass CXSiteTestHost::classCXSiteTestHost { "CXSiteTestHost", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXSiteTestHost> };

const MemberTable& CXSiteTestHost::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXSiteTestHost::Output>(u"output"),
        Method<&CXSiteTestHost::Write>(u"write"),
        Method<&CXSiteTestHost::Fail>(u"fail"),
        Method<&CXSiteTestHost::DropScripts>(u"dropScripts"),
    };
    return table;
}

void CXSiteTestHost::Output(QString text)
{
    std::lock_guard guard(g_outputsLock);
    g_outputs.append(std::move(text));
}

void CXSiteTestHost::Write(QString text)
{
    WriteOutputText(text);
}

void CXSiteTestHost::Fail(QString text)
{
    ThrowScriptError(text);
}

void CXSiteTestHost::DropScripts()
{
    DeleteAllScriptCacheEntries();
}

QStringList CXSiteTestHost::Outputs()
{
    std::lock_guard guard(g_outputsLock);
    // The copy is made before the guard lets go of the lock, so the caller's list cannot change
    // under it.
    return g_outputs;
}

void CXSiteTestHost::ClearOutputs()
{
    std::lock_guard guard(g_outputsLock);
    g_outputs.clear();
}

ScriptTestEnvironment::ScriptTestEnvironment()
{
    CFolderLayout layout = CFolderLayout::Current();
    m_previousTools = layout.tools;
    layout.tools = ToolsFolder();
    CFolderLayout::Publish(layout);
    CScriptHostLinks links;
    links.makeHost = [](CScriptSite&) { return DispatchPtr(new CXSiteTestHost); };
    SetScriptHostLinks(links);
    CXSiteTestHost::ClearOutputs();
}

ScriptTestEnvironment::~ScriptTestEnvironment()
{
    // Delivers what is still queued while m_frame exists: members are destroyed only after this
    // body ends.
    MessageHub::PumpPending();
    SetScriptHostLinks({});
    CFolderLayout layout = CFolderLayout::Current();
    layout.tools = m_previousTools;
    CFolderLayout::Publish(layout);
}

QString ScriptTestEnvironment::ToolsFolder()
{
    return testsupport::FixturePath(QStringLiteral("scripting/Tools"));
}

QString ScriptTestEnvironment::OutputText() const
{
    // Posted texts reach the frame only when pumped, so reading without this could miss the latest
    // ones.
    MessageHub::PumpPending();
    return m_frame.Output();
}

QStringList ScriptTestEnvironment::OutputLines() const
{
    MessageHub::PumpPending();
    return m_frame.OutputTexts();
}

void ScriptTestEnvironment::ClearOutput()
{
    m_frame.ForgetOutput();
}

int ScriptTestEnvironment::SignalWaitEventCount() const
{
    MessageHub::PumpPending();
    return m_frame.signalWaitEvents;
}
