/*
 * Builds the main window that a test runs against and swaps in a script host that records what
 * scripts output. The fixture makes the frame over a scratch folder, then wires the program's
 * links to it, and drops the frame before the test's members go. The scope saves the Tools folder
 * and host links, installs its own and puts both back at its end. Recorded text lives in one list
 * shared by the host objects, behind a lock.
 */
#include "FrameTestSupport.h"

#include "app/ProgramLinks.h"
#include "base/FolderLayout.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MenuModel.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/MemberTable.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/values/List.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

std::mutex g_lock;
QStringList g_outputs;

class CXFrameTestHost final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXFrameTestHost;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXFrameTestHost; }
    const platform::MemberTable& DispatchMembers() const override
    {
        // Built on the first call and shared by every host object.
        static const platform::MemberTable table { platform::Method<&CXFrameTestHost::Output>(u"output"),
            platform::Method<&CXFrameTestHost::NewList>(u"newList") };
        return table;
    }
    platform::Variant NewList() { return platform::Variant(platform::DispatchPtr(new CXList)); }
    void Output(QString text)
    {
        std::lock_guard lock(g_lock);
        g_outputs << text;
    }
};

const platform::RuntimeClass CXFrameTestHost::classCXFrameTestHost { "CXFrameTestHost",
    platform::RuntimeClass::NotSerializable, &platform::AutomationObject::classAutomationObject, nullptr };

} // namespace

MainFrameFixture::MainFrameFixture()
    : m_profile(m_dir.filePath(u"Tavelin Prime.ini"_s))
    , m_frame(std::make_unique<CMainFrame>(m_profile, m_preferences, m_dir.filePath(u"Output"_s)))
{
    WireProgramLinks();
    WireMainFrameLinks(*m_frame);
    SetMainFrameShuttingDown(false);
}

MainFrameFixture::~MainFrameFixture()
{
    m_frame.reset();
    // Cleared again once the frame is gone, so the next test does not start with the flag set.
    SetMainFrameShuttingDown(false);
}

QAction* MainFrameFixture::Item(int id) const
{
    return m_frame->Menus().FindItem(id);
}

void MainFrameFixture::OpenMenu(QMenu* menu) const
{
    // What the pop-up's opening does: the menu initialisation, then the items.
    emit menu->aboutToShow();
}

QMenu* MainFrameFixture::TopMenu(const QString& label) const
{
    for (QAction* top : m_frame->menuBar()->actions()) {
        // The match is exact, ampersand included: "&Window" finds the menu, "Window" gives null.
        if (top->text() == label)
            return top->menu();
    }
    return nullptr;
}

ScriptHostScope::ScriptHostScope(const QString& tools)
{
    RegisterScriptEngines();
    CFolderLayout layout = CFolderLayout::Current();
    m_previousTools = layout.tools;
    layout.tools = tools;
    CFolderLayout::Publish(layout);
    // A copy with one member replaced, so the other links stay as they were.
    CScriptHostLinks links = m_previousLinks;
    links.makeHost = [](CScriptSite&) { return platform::DispatchPtr(new CXFrameTestHost); };
    SetScriptHostLinks(links);
    std::lock_guard lock(g_lock);
    // Emptied on entry, not on exit: the texts stay readable after the scope ends, until another
    // begins.
    g_outputs.clear();
}

ScriptHostScope::~ScriptHostScope()
{
    DeleteAllScriptCacheEntries();
    SetScriptHostLinks(m_previousLinks);
    // Read afresh so that changes made to other folders meanwhile survive; the Tools folder alone
    // goes back.
    CFolderLayout layout = CFolderLayout::Current();
    layout.tools = m_previousTools;
    CFolderLayout::Publish(layout);
}

QStringList ScriptHostScope::Outputs()
{
    std::lock_guard lock(g_lock);
    return g_outputs;
}
