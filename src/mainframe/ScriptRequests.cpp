// The main frame's requests that make script calls for other threads (the
// posted application events, scheduled functions and callbacks, simulated
// keys), the window-tab requests of window objects, and the frame's own
// windows that scripts measure and move.

#include "base/KeyboardState.h"
#include "base/PathResolution.h"
#include "base/ScriptCallRecords.h"
#include "base/ScriptCalls.h"
#include "documents/EditorsDoc.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/MDITabStrip.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameProtocol.h"
#include "platform/script/ScriptEngine.h"
#include "scripthost/EntryFunctions.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/application/ApplicationEvents.h"
#include "scripting/objects/documents/Window.h"
#include "tools/OutputTabPanel.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace {

// The document shown in a child window of the document area.
CDocument* DocumentInWindow(const QMdiSubWindow* window)
{
    // A view's widget may sit at any depth below the child window, so the match is by ancestry,
    // over the views of all live documents. A document with several views is found through
    // whichever of them this window holds.
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        if (!document)
            continue;
        for (CDocumentView* view : document->Views()) {
            if (QWidget* widget = view->ViewWidget(); widget && window->isAncestorOf(widget))
                return document;
        }
    }
    return nullptr;
}

} // namespace

void CMainFrameProtocol::NotifyAppEvent(const CAppEventRecord& record)
{
    // Events that arrive while the frame shuts down are dropped, so that no script is started
    // then.
    if (!m_frame.IsShuttingDown())
        NotifyRegisteredScripts(record.name, record.argument);
}

bool CMainFrameProtocol::RunScriptFunction(CScriptFunctionCall& call)
{
    if (m_frame.IsShuttingDown())
        return false;
    if (!call.posted) {
        // The direct call passes the arguments last first: for f(a, b, c) the array holds c, b, a.
        // The posted branch below hands CallFunction the list in its own order.
        std::vector<platform::Variant> reversed(call.arguments.rbegin(), call.arguments.rend());
        return InvokeScriptFunctionArgs(
            call.path, call.function, &call.result, reversed.data(), int(reversed.size()));
    }
    // A site of its own runs the file and then the function, so that a
    // scheduled call never finds a cached script busy on another thread.
    QString path = call.path;
    // The path is resolved in a copy, so the call record keeps the path it came with. An empty
    // result, a missing file or a folder ends the call before a site is made.
    const FileAttributes attributes = ResolveScriptPath(path);
    if (path.isEmpty() || attributes == InvalidFileAttributes || (attributes & FileAttributeDirectory))
        return false;
    const platform::DispatchRef<CScriptSite> site = CScriptSite::LoadAndRun(path);
    // A failed load gives no engine, and no engine gives no function, so the one test below covers
    // all three cases.
    platform::ScriptEngine* engine = site ? site->ConnectedEngine() : nullptr;
    const std::optional<platform::ScriptFunctionId> function
        = engine ? FindScriptFunction(*engine, call.function) : std::nullopt;
    if (!function)
        return false;
    // Enter and leave must stay paired around the call, and the engine closes only after the call
    // has returned. The answer true says that the function was found and called, not how it ended.
    EnterScriptCall();
    engine->CallFunction(*function, call.arguments, &call.result);
    LeaveScriptCall();
    site->CloseEngine();
    return true;
}

void CMainFrameProtocol::SendKey(int virtualKey)
{
    PostVirtualKeyPress(virtualKey, false, false);
}

platform::Dispatch* CMainFrameProtocol::WindowAtMdiTab(int index)
{
    CMDITabStrip* strip = m_frame.TabClient().Strip();
    QMdiSubWindow* window = strip ? strip->WindowAt(index) : nullptr;
    if (!window)
        return nullptr;
    // The path stays empty for a child window that shows no document.
    QString path;
    if (const CDocument* document = DocumentInWindow(window))
        path = document->GetPathName();
    auto* object = new CXWindow(path, strip->TabText(index), window);
    // This reference goes to the caller, who has to release it.
    object->AddRef();
    return object;
}

void CMainFrameProtocol::MoveWindowToMdiTab(platform::Dispatch* window, int index)
{
    auto* object = dynamic_cast<CXWindow*>(window);
    CMDITabStrip* strip = m_frame.TabClient().Strip();
    if (!object || !strip || !object->Window())
        return;
    // The tab is looked up by its window on each request, because positions shift as tabs move. A
    // window without a tab leaves the order as it is.
    for (int from = 0; from < strip->Count(); ++from) {
        if (strip->WindowAt(from) == object->Window()) {
            m_frame.TabClient().MoveTab(from, index);
            return;
        }
    }
}

QWidget* CMainFrameProtocol::FramePartWidget(FramePart part)
{
    switch (part) {
    case FramePart::Main:
        return &m_frame;
    case FramePart::OutputPanel:
        return m_frame.OutputPanel();
    case FramePart::WorkspacePanel:
        return m_frame.WorkspacePanel();
    case FramePart::MenuBar:
        return m_frame.menuBar();
    }
    return nullptr;
}
