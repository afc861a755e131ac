/*
 * Turns the events of one debugged VM into a marked source line, an event in the debugger window
 * and breakpoints in the classes being loaded. Start makes the session, registers it with the
 * process and has the main window open the dialog; from then on the VM drives it through the event
 * methods. These look for a pending kill and answer StayStopped when a stop could be shown, RunOn
 * otherwise. The source line comes from the thread's frame by way of its method, the class and the
 * owner's folders. EndSession takes all this down and tells the owner the process id.
 */
#include "debuggers/msj/MSJDebugProcess.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "debuggers/ProgramCounterMarker.h"
#include "debuggers/msj/MSJDebug.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "debuggers/msj/MSJSourceLines.h"
#include "documents/OpenDocumentRequests.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "scripthost/BreakpointTable.h"
#include "text/LineMarker.h"

using namespace Qt::StringLiterals;
using platform::LParam;

namespace {

// A place in a source file, its line counted from 0 as the markers count, while the VM's line
// tables count from 1.
struct CSourcePosition {
    QString path;
    int lineIndex = 0;
};

// The class, method and code position of the frame, and from them the
// source file and line.
std::optional<CSourcePosition> FindMSJSourceLine(IVmStackFrame& frame, const QStringList& sourceFolders)
{
    // Any link from the frame to its class may be missing; null is handed on and tested once, at
    // the class.
    const std::shared_ptr<IVmContainerObject> methodObject = frame.MethodObject();
    const auto method
        = std::dynamic_pointer_cast<IVmMethodField>(methodObject ? methodObject->Type() : nullptr);
    const std::shared_ptr<IVmClassField> owningClass = method ? method->ContainingClass() : nullptr;
    if (!owningClass)
        return std::nullopt;
    std::optional<QString> path = FindMSJSourceFile(*owningClass, sourceFolders);
    const std::optional<std::uint16_t> position = frame.CodePosition();
    if (!path || !position)
        return std::nullopt;
    return CSourcePosition { *path, MSJLineForPosition(SortedLineTable(*method), *position) - 1 };
}

// The source line of the thread's current frame, or with NearestWithSource
// of the innermost frame that has one.
std::optional<CSourcePosition> FindMSJSourceLine(
    IVmThread& thread, const QStringList& sourceFolders, SourceFrame which)
{
    // With Current the step yields null, so only the first frame is tried. With NearestWithSource
    // the walk goes on to the callers: if a sleeping native method and a library method have no
    // source, the user's method that called them gives the line.
    for (std::shared_ptr<IVmStackFrame> frame = thread.CurrentFrame(); frame;
         frame = which == SourceFrame::NearestWithSource ? frame->CallingFrame() : nullptr) {
        if (std::optional<CSourcePosition> position = FindMSJSourceLine(*frame, sourceFolders))
            return position;
    }
    return std::nullopt;
}

// The line a breakpoint's marker is on now, 1-based; nothing when the
// marker is gone.
std::optional<int> BreakpointLine(const QString& path, const QString& key)
{
    const std::optional<int> line = NamedMarkerLine(path, key);
    if (!line || *line < 0)
        return std::nullopt;
    return *line + 1;
}

// A method of a loaded class with its line table. The table has at least one row, which
// MethodForLine relies on when it reads the first.
struct CMethodLines {
    std::shared_ptr<IVmMethodField> method;
    std::vector<CVmLineEntry> table;
};

std::vector<CMethodLines> MethodsOf(IVmClassField& loaded)
{
    std::vector<CMethodLines> methods;
    const std::shared_ptr<VmFieldEnumerator> fields = loaded.Fields(VmFieldKind::Method, 0, QString());
    if (!fields)
        return methods;
    for (const VmFieldPtr& field : fields->Next(fields->Count())) {
        if (auto method = std::dynamic_pointer_cast<IVmMethodField>(field)) {
            std::vector<CVmLineEntry> table = SortedLineTable(*method);
            // Methods without line rows, such as abstract ones, have no place for a breakpoint.
            // Leaving them out also keeps the table of each entry non-empty.
            if (!table.empty())
                methods.push_back({ std::move(method), std::move(table) });
        }
    }
    return methods;
}

// The method a breakpoint on the line belongs to: the one whose lines span
// it, else the first one that starts after it.
const CMethodLines* MethodForLine(const std::vector<CMethodLines>& methods, int line)
{
    const CMethodLines* later = nullptr;
    int laterFirstLine = 0;
    for (const CMethodLines& candidate : methods) {
        if (MethodSpansLine(candidate.table, line))
            return &candidate;
        // The first row need not hold the lowest line, so the whole table is searched for it.
        int firstLine = candidate.table.front().line;
        for (const CVmLineEntry& row : candidate.table)
            firstLine = std::min<int>(firstLine, row.line);
        // The strict comparison keeps the earlier candidate when two methods start on the same
        // line.
        if (firstLine > line && (!later || firstLine < laterFirstLine)) {
            later = &candidate;
            laterFirstLine = firstLine;
        }
    }
    return later;
}

// Each stop selected its line as the marker moved there (the caret goes to
// the marker's line); once the program has gone that selection marks nothing,
// so it shrinks to the caret at the line's start. A selection the user has
// made since is left alone.
void UnselectStopLine(const QString& path, int line)
{
    // A file that is not open has no document and so no selection to undo; the null is carried on
    // to the view test.
    CSourceDoc* document = path.isEmpty() ? nullptr : LiveSourceDocument(FindDocumentOfFile(path));
    auto* view = document ? dynamic_cast<CSourceEdit*>(document->FirstView()) : nullptr;
    if (!view || !view->HasSelection())
        return;
    const CTextPos start = view->GetSelStartLinePos();
    const CTextPos end = view->GetSelEndLinePos();
    // The whole line: up to the next line's start, or the end of the last line.
    const bool stopLine = start == CTextPos(line, 0)
        && (end == CTextPos(line + 1, 0)
            || (end.m_line == line && line == document->TextModel().LineCount() - 1));
    // For a stop on index 11, a selection from (11, 0) to (12, 0) is cleared, while one that
    // starts at (11, 4) is the user's and stays.
    if (stopLine)
        view->ClearSelection();
}

} // namespace

std::shared_ptr<CXMSJDebugProcess> CXMSJDebugProcess::Start(const std::shared_ptr<IVmProcess>& process,
    const std::shared_ptr<IVmDebugManager>& debugManager, const std::shared_ptr<IVmProcess>& parent,
    platform::DispatchRef<CXMSJDebug> owner)
{
    // The constructor is private and so out of reach of std::make_shared.
    std::shared_ptr<CXMSJDebugProcess> session(new CXMSJDebugProcess);
    // The session holds itself from here on, because the owner does not keep the returned pointer.
    // EndSession breaks this cycle.
    session->m_self = session;
    session->Bind(process, debugManager, parent, std::move(owner));
    return session;
}

CXMSJDebugProcess::~CXMSJDebugProcess()
{
    RemoveMarker();
    LetProcessGo();
}

void CXMSJDebugProcess::Bind(const std::shared_ptr<IVmProcess>& process,
    const std::shared_ptr<IVmDebugManager>& debugManager, const std::shared_ptr<IVmProcess>& parent,
    platform::DispatchRef<CXMSJDebug> owner)
{
    m_debugManager = debugManager;
    m_process = process;
    // shared_from_this needs a shared_ptr that already owns the object, so registration happens
    // here and not in the constructor.
    m_process->RegisterCallback(shared_from_this());
    m_parentProcess = parent;
    m_owner = std::move(owner);
    // The main window answers the message with the pointer of the new window. Without a main
    // window m_window stays null, and Show then lets each event run on.
    if (HasMainFrame())
        m_window = reinterpret_cast<QWidget*>(
            SendMainFrameMessage(WM_IDE_MSJ_OPEN_DEBUGGER_WINDOW, 0, LParam(this)));
}

CMSJDebuggerDialog* CXMSJDebugProcess::Window() const noexcept
{
    // Also null once Qt has deleted the window, since the QPointer clears itself.
    return qobject_cast<CMSJDebuggerDialog*>(m_window.data());
}

bool CXMSJDebugProcess::ShowProgramCounter(IVmThread& thread, SourceFrame which)
{
    // One key serves all stops of the session, so each new marker replaces the last one.
    if (m_markerName.isEmpty())
        m_markerName = MakeMarkerKey(MarkerKeyCounter::Hexadecimal);
    const QStringList folders = m_owner ? m_owner->SourceDirectories() : QStringList();
    const std::optional<CSourcePosition> position = FindMSJSourceLine(thread, folders, which);
    if (!position)
        return false;
    // The old marker goes only when a new line is known, so a stop without source leaves it in
    // place. It must go before m_markerPath changes, because it is found by that path.
    RemoveMarker();
    m_markerPath = position->path;
    PlaceProgramCounter(m_markerPath, m_markerName, position->lineIndex, ProgramCounterReveal::MoveCaret);
    return true;
}

void CXMSJDebugProcess::RemoveMarker()
{
    RemoveNamedMarker(m_markerPath, m_markerName);
    m_markerPath.clear();
}

void CXMSJDebugProcess::CloseWindow()
{
    if (CMSJDebuggerDialog* window = Window())
        window->CloseWindow();
    // The window is deleted later by the event loop; clearing the pointer makes Window return null
    // at once.
    m_window.clear();
}

void CXMSJDebugProcess::LetProcessGo()
{
    // Emptied before Detach, so a second or nested call does not detach the process again.
    if (const std::shared_ptr<IVmProcess> process = std::exchange(m_process, nullptr))
        process->Detach();
    m_debugManager.reset();
    m_parentProcess.reset();
}

void CXMSJDebugProcess::EndSession(bool terminate)
{
    // The process's callback reference may be the last one but this.
    const std::shared_ptr<CXMSJDebugProcess> keepAlive = shared_from_this();
    // An event that still arrives after the end then finds no kill pending, and KillCheck does not
    // end the session again.
    m_killRequested = false;
    const QString stopPath = m_markerPath;
    // Asked for while the marker still exists, since RemoveMarker takes it away and clears the
    // path. It is the marker's present line, which edits may have moved.
    const std::optional<int> stopLine = NamedMarkerLine(m_markerPath, m_markerName);
    RemoveMarker();
    m_markerName.clear();
    if (stopLine)
        UnselectStopLine(stopPath, *stopLine);
    CloseWindow();
    // Read before LetProcessGo empties m_process; the owner finds the program to kill by this id.
    const pid_t processId = m_process ? m_process->ProcessId() : 0;
    LetProcessGo();
    // Taking the owner out makes this part run once: a later call finds null, so the owner gives
    // back only one session reference. After m_self is dropped, keepAlive still carries the object
    // to the end of the method.
    if (const platform::DispatchRef<CXMSJDebug> owner = std::exchange(m_owner, nullptr)) {
        owner->EndSession(terminate, processId);
        m_self.reset();
    }
}

bool CXMSJDebugProcess::KillCheck(const VmThreadPtr& thread)
{
    if (!m_killRequested)
        return false;
    CloseWindow();
    // The callers answer RunOn after a kill, so without this the thread could run on until the
    // owner has killed the program.
    if (thread)
        thread->Suspend();
    EndSession(true);
    return true;
}

VmEventAnswer CXMSJDebugProcess::Show(const VmThreadPtr& thread, const QString& caption, SourceFrame which)
{
    CMSJDebuggerDialog* window = Window();
    // A stop is kept only when it can be shown. Without a thread, a source line or a window the
    // user would have nothing to continue from, so the program runs on. The marker is placed
    // before the window is tested.
    if (!thread || !ShowProgramCounter(*thread, which) || !window)
        return VmEventAnswer::RunOn;
    window->ShowEvent(caption, thread);
    return VmEventAnswer::StayStopped;
}

VmEventAnswer CXMSJDebugProcess::ShowOrKill(
    const VmThreadPtr& thread, const QString& caption, SourceFrame which)
{
    return KillCheck(thread) ? VmEventAnswer::RunOn : Show(thread, caption, which);
}

VmEventAnswer CXMSJDebugProcess::ResetWindowOrKill(const VmThreadPtr& thread)
{
    // The window may still hold the thread or group that is going away, along with its frames, so
    // it drops everything it shows.
    if (!KillCheck(thread)) {
        if (CMSJDebuggerDialog* window = Window())
            window->ResetState();
    }
    return VmEventAnswer::RunOn;
}

VmEventAnswer CXMSJDebugProcess::DebugString(const VmThreadPtr& thread, const QString& text)
{
    return ShowOrKill(thread, text);
}

VmEventAnswer CXMSJDebugProcess::CodeBreakpoint(const VmThreadPtr& thread)
{
    return ShowOrKill(thread, u"Breakpoint event"_s);
}

VmEventAnswer CXMSJDebugProcess::DataBreakpoint(const VmThreadPtr& thread, const VmObjectPtr&)
{
    return ShowOrKill(thread, u"Data breakpoint event"_s);
}

VmEventAnswer CXMSJDebugProcess::Exception(
    const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>&, int)
{
    return ShowOrKill(thread, u"Exception event"_s);
}

VmEventAnswer CXMSJDebugProcess::Step(const VmThreadPtr& thread)
{
    return ShowOrKill(thread, u"Step event"_s);
}

VmEventAnswer CXMSJDebugProcess::CanStop(const VmThreadPtr& thread)
{
    // Carries the caption of Step, so the user sees both events as the end of a step.
    return ShowOrKill(thread, u"Step event"_s);
}

VmEventAnswer CXMSJDebugProcess::Break(const VmThreadPtr& thread)
{
    // A program blocked in native code (asleep, waiting for input) breaks in
    // a frame without a source: the user's own code that called it is shown.
    return ShowOrKill(thread, u"Break event"_s, SourceFrame::NearestWithSource);
}

VmEventAnswer CXMSJDebugProcess::ThreadCreate(const VmThreadPtr& thread)
{
    // The result does not matter here, since the answer is RunOn with or without a kill.
    KillCheck(thread);
    return VmEventAnswer::RunOn;
}

VmEventAnswer CXMSJDebugProcess::ThreadDestroy(const VmThreadPtr& thread)
{
    return ResetWindowOrKill(thread);
}

VmEventAnswer CXMSJDebugProcess::ThreadGroupCreate(const VmThreadPtr& thread, const VmGroupPtr&)
{
    KillCheck(thread);
    return VmEventAnswer::RunOn;
}

VmEventAnswer CXMSJDebugProcess::ThreadGroupDestroy(const VmThreadPtr& thread, const VmGroupPtr&)
{
    return ResetWindowOrKill(thread);
}

VmEventAnswer CXMSJDebugProcess::ClassLoad(
    const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>& loaded)
{
    // After a kill the session has neither owner nor process, so no breakpoints are placed.
    if (!KillCheck(thread) && loaded)
        SetBreakpointsInClass(*loaded);
    return VmEventAnswer::RunOn;
}

VmEventAnswer CXMSJDebugProcess::ClassUnload(const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>&)
{
    KillCheck(thread);
    return VmEventAnswer::RunOn;
}

VmEventAnswer CXMSJDebugProcess::ProcessDestroy(const VmThreadPtr&)
{
    // False because the program is already ending and needs no kill.
    EndSession(false);
    return VmEventAnswer::RunOn;
}

VmEventAnswer CXMSJDebugProcess::Trace(const VmThreadPtr& thread)
{
    KillCheck(thread);
    return VmEventAnswer::RunOn;
}

VmEventAnswer CXMSJDebugProcess::LoadComplete(const VmThreadPtr& thread)
{
    // With no breakpoint resolved the program might run through without a stop, so this event is
    // offered as one. If it cannot be shown, for example because the source is not in the folders,
    // the program runs on.
    if (CountResolvedBreakpoints() == 0
        && Show(thread, u"Classes loaded event - no breakpoints set"_s) == VmEventAnswer::StayStopped)
        return VmEventAnswer::StayStopped;
    KillCheck(thread);
    return VmEventAnswer::RunOn;
}

void CXMSJDebugProcess::SetBreakpointsInClass(IVmClassField& loaded)
{
    const QStringList folders = m_owner ? m_owner->SourceDirectories() : QStringList();
    const std::optional<QString> path = FindMSJSourceFile(loaded, folders);
    const std::optional<BreakpointMap> breakpoints = path ? GetBreakpointMap(*path) : std::nullopt;
    if (!breakpoints)
        return;
    const std::vector<CMethodLines> methods = MethodsOf(loaded);
    for (auto entry = breakpoints->cbegin(); entry != breakpoints->cend(); ++entry) {
        // The marker is asked for its line now, so a breakpoint follows edits made since it was
        // set.
        const std::optional<int> line = BreakpointLine(*path, entry.key());
        const CMethodLines* method = line ? MethodForLine(methods, *line) : nullptr;
        const std::optional<std::uint16_t> position
            = method ? CodePositionForLine(method->table, *line) : std::nullopt;
        // A position is recorded only when the VM took the breakpoint, since LoadComplete decides
        // by the number of resolved ones whether to stop.
        if (position && method->method->SetBreakpoint(*position))
            entry.value()->SetResolvedPosition(*position);
    }
}
