/*
 * Sets up the surroundings in which script object tests run and takes them down again. The
 * constructor registers engines and objects, points the folder layout at a temporary data folder
 * and the fixture tools, and installs a message box answerer; the destructor undoes the layout and
 * the answerer. Requests reaching the frame are passed to the program's own dialog and project
 * code, or, for posted script calls and help pages, only recorded for the test to read. A script
 * run through RunScript reports back through the global "log", which TakeLog reads and clears.
 */
#include "ObjectsTestSupport.h"

#include "app/ProgramLinks.h"
#include "base/FileChoosers.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "base/ScriptCallRecords.h"
#include "platform/MessageBox.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceDoc.h"

using namespace Qt::StringLiterals;
using namespace platform;

ObjectsTestEnvironment::ObjectsTestEnvironment()
{
    RegisterScriptEngines();
    RegisterScriptObjects();
    WireProgramLinks();
    CFolderLayout layout = CFolderLayout::Current();
    // Kept so that the destructor can put back these two folders.
    m_previousData = layout.data;
    m_previousTools = layout.tools;
    layout.data = m_data.path();
    layout.tools = testsupport::FixturePath(u"scripting/objects"_s);
    CFolderLayout::Publish(layout);
    SetMessageBoxAnswerer([this](const QString& text, unsigned type, const QString&) {
        std::lock_guard guard(m_lock);
        // The mask drops icon and default-button flags: MB_YESNO | MB_ICONQUESTION is recorded as
        // "text|4".
        m_boxes.append(text + u'|' + QString::number(type & MB_TYPEMASK));
        return m_answer;
    });
    FreeScriptObjectTables();
}

ObjectsTestEnvironment::~ObjectsTestEnvironment()
{
    // Cached scripts and object tables go first, then the pump delivers what is still queued while
    // m_frame exists, since members are destroyed only after this body.
    DeleteAllScriptCacheEntries();
    FreeScriptObjectTables();
    MessageHub::PumpPending();
    // The answerer captured this, so it must not outlive the object.
    SetMessageBoxAnswerer(nullptr);
    CFolderLayout layout = CFolderLayout::Current();
    layout.data = m_previousData;
    layout.tools = m_previousTools;
    CFolderLayout::Publish(layout);
}

QString ObjectsTestEnvironment::OutputText() const
{
    // Texts still queued as messages reach the frame only when pumped; without this the result
    // could miss the latest ones.
    MessageHub::PumpPending();
    return m_frame.Output();
}

QStringList ObjectsTestEnvironment::OutputLines() const
{
    MessageHub::PumpPending();
    return m_frame.OutputTexts();
}

void ObjectsTestEnvironment::ClearOutput()
{
    m_frame.ForgetOutput();
}

bool ObjectsTestEnvironment::CFrame::ChooseDirectory(CChooseDirectoryRequest& request)
{
    // The :: is needed: unqualified, the name finds this one-argument member and the call does not
    // compile.
    return ::ChooseDirectory(&m_window, request);
}

void ObjectsTestEnvironment::CFrame::Alert(const QString& text)
{
    ShowScriptAlert(text);
}

bool ObjectsTestEnvironment::CFrame::Confirm(const QString& text)
{
    return ShowScriptConfirm(text);
}

bool ObjectsTestEnvironment::CFrame::Prompt(CPromptRequest& request)
{
    return ShowScriptPrompt(&m_window, request);
}

Dispatch* ObjectsTestEnvironment::CFrame::ChooseFile(const CChooseFileRequest& request)
{
    return ChooseScriptFile(&m_window, request);
}

void ObjectsTestEnvironment::CFrame::ShowWaitCursor(bool on)
{
    ShowScriptWaitCursor(on);
}

// The project requests as the main window answers them.
void ObjectsTestEnvironment::CFrame::OpenProject(const QString* path)
{
    CProjectHolder::Instance().OpenDocumentFile(*path);
}

void ObjectsTestEnvironment::CFrame::SaveProject()
{
    CProjectHolder::Instance().SaveProject();
}

bool ObjectsTestEnvironment::CFrame::SetDocumentProperty(void* owner, CPropertyRequest& request)
{
    // The owner is only compared by address, so a pointer to something else gives false without
    // being dereferenced.
    return owner == g_currentProject && g_currentProject->SetProperty(request.name, request.value);
}

bool ObjectsTestEnvironment::CFrame::GetDocumentProperty(void* owner, CPropertyRequest& request)
{
    return owner == g_currentProject && g_currentProject->GetProperty(request.name, request.value);
}

bool ObjectsTestEnvironment::CFrame::RemoveDocumentProperty(void* owner, CPropertyRequest& request)
{
    return owner == g_currentProject && g_currentProject->ClearProperty(request.name, request.value);
}

bool ObjectsTestEnvironment::CFrame::RunScriptFunction(CScriptFunctionCall& call)
{
    // A call that is not posted is refused and leaves no record.
    if (!call.posted)
        return false;
    QStringList arguments;
    // An argument with no text form becomes an empty string and keeps its place: f with "a" and
    // "b" is recorded as "f(a,b)", without arguments as "f()".
    for (const Variant& argument : call.arguments)
        arguments.append(argument.ToText().ValueOr(QString()));
    std::lock_guard guard(m_callsLock);
    m_postedCalls.append(call.function + u"("_s + arguments.join(u","_s) + u")"_s);
    return true;
}

CDocumentView* ObjectsTestEnvironment::CFrame::OpenUrl(const QString* page, const QString* full)
{
    std::lock_guard guard(m_callsLock);
    // Both pointers are dereferenced, so neither may be null. No view is opened, hence the null
    // result.
    m_openedUrls.append(*page + u'|' + *full);
    return nullptr;
}

QStringList ObjectsTestEnvironment::CFrame::OpenedUrls() const
{
    std::lock_guard guard(m_callsLock);
    return m_openedUrls;
}

QStringList ObjectsTestEnvironment::OpenedUrls() const
{
    return m_frame.OpenedUrls();
}

QStringList ObjectsTestEnvironment::CFrame::PostedCalls() const
{
    std::lock_guard guard(m_callsLock);
    return m_postedCalls;
}

QStringList ObjectsTestEnvironment::PostedScriptCalls() const
{
    return m_frame.PostedCalls();
}

QStringList ObjectsTestEnvironment::MessageBoxes() const
{
    std::lock_guard guard(m_lock);
    return m_boxes;
}

void ObjectsTestEnvironment::SetMessageBoxAnswer(int button)
{
    std::lock_guard guard(m_lock);
    m_answer = button;
}

QString ObjectsTestEnvironment::Fixture(const QString& name)
{
    return testsupport::FixturePath(u"scripting/objects/"_s + name);
}

DispatchRef<CScriptSite> RunScript(const QString& path)
{
    DispatchRef<CScriptSite> site(new CScriptSite);
    // A script that fails to load is not run, yet its site is still returned, so a non-null result
    // does not prove success.
    if (site->LoadScriptFile(path))
        site->Run();
    return site;
}

QString ScriptLogFunction()
{
    // The default "" lets the first call start the text: log("a") then log("b") leaves "a\nb\n".
    // Put before a script, this one line moves the script's line numbers down by one.
    return u"function log(s) { setGlobal(\"log\", getGlobal(\"log\", \"\") + s + \"\\n\"); }\n"_s;
}

QString TakeLog()
{
    const QString log = VariantToString(GetScriptGlobal(u"log"_s).value_or(Variant()));
    // Removed so that the next script's log does not continue this one.
    RemoveScriptGlobal(u"log"_s);
    return log;
}
