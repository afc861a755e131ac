#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"
#include "platform/automation/DispatchRef.h"

#include <QPointer>
#include <QString>
#include <memory>

class CMSJDebuggerDialog;
class CXMSJDebug;
class QWidget;

// Which frame of an event's thread gives the source line shown: the current
// one, or the innermost one with a source file in the source folders.
enum class SourceFrame { Current, NearestWithSource };

// The session of one VM process of a CXMSJDebug: registered as the
// process's callback, it marks the source line of each event's thread with
// a program-counter marker and shows the event in its "MSJ Debugger" window
// (the thread then stays stopped until the window lets it go), places the
// breakpoints of the editors in each class as the VM loads it, and ends
// the session when the process ends or when the window asked to kill it.
// Kept alive by its creation reference until its session ends and by the
// process while registered. User-interface thread.
class CXMSJDebugProcess final : public IVmProcessCallback,
                                public std::enable_shared_from_this<CXMSJDebugProcess> {
public:
    // Makes the session of a reported process and binds it: registered with
    // the process, its window opened through the main window.
    static std::shared_ptr<CXMSJDebugProcess> Start(const std::shared_ptr<IVmProcess>& process,
        const std::shared_ptr<IVmDebugManager>& debugManager, const std::shared_ptr<IVmProcess>& parent,
        platform::DispatchRef<CXMSJDebug> owner);
    ~CXMSJDebugProcess() override;

    // What the window uses.
    IVmProcess* Process() const noexcept { return m_process.get(); }
    void RequestKill() noexcept { m_killRequested = true; }
    bool KillRequested() const noexcept { return m_killRequested; }
    CMSJDebuggerDialog* Window() const noexcept;

    // Marks the thread's current source line (or that of the innermost
    // frame that has one); false when its source cannot be found in the
    // owner's source folders.
    bool ShowProgramCounter(IVmThread& thread, SourceFrame which = SourceFrame::Current);
    // Ends the session once: marker removed, window closed, process let go;
    // the owner hears of it (with terminate it kills the program).
    void EndSession(bool terminate);

    VmEventAnswer DebugString(const VmThreadPtr& thread, const QString& text) override;
    VmEventAnswer CodeBreakpoint(const VmThreadPtr& thread) override;
    VmEventAnswer DataBreakpoint(const VmThreadPtr& thread, const VmObjectPtr& object) override;
    VmEventAnswer Exception(
        const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>& exceptionClass, int kind) override;
    VmEventAnswer Step(const VmThreadPtr& thread) override;
    VmEventAnswer CanStop(const VmThreadPtr& thread) override;
    VmEventAnswer Break(const VmThreadPtr& thread) override;
    VmEventAnswer ThreadCreate(const VmThreadPtr& thread) override;
    VmEventAnswer ThreadDestroy(const VmThreadPtr& thread) override;
    VmEventAnswer ThreadGroupCreate(const VmThreadPtr& thread, const VmGroupPtr& group) override;
    VmEventAnswer ThreadGroupDestroy(const VmThreadPtr& thread, const VmGroupPtr& group) override;
    VmEventAnswer ClassLoad(const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>& loaded) override;
    VmEventAnswer ClassUnload(
        const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>& unloaded) override;
    VmEventAnswer ProcessDestroy(const VmThreadPtr& thread) override;
    VmEventAnswer Trace(const VmThreadPtr& thread) override;
    VmEventAnswer LoadComplete(const VmThreadPtr& thread) override;

private:
    CXMSJDebugProcess() = default;
    void Bind(const std::shared_ptr<IVmProcess>& process,
        const std::shared_ptr<IVmDebugManager>& debugManager, const std::shared_ptr<IVmProcess>& parent,
        platform::DispatchRef<CXMSJDebug> owner);
    // True when a kill was asked for: the session then ends (with the
    // program) and the event's thread stays suspended.
    bool KillCheck(const VmThreadPtr& thread);
    // The kill check, else the event shown with the caption.
    VmEventAnswer ShowOrKill(
        const VmThreadPtr& thread, const QString& caption, SourceFrame which = SourceFrame::Current);
    VmEventAnswer Show(
        const VmThreadPtr& thread, const QString& caption, SourceFrame which = SourceFrame::Current);
    // The kill check, else the window drops what it shows.
    VmEventAnswer ResetWindowOrKill(const VmThreadPtr& thread);
    void SetBreakpointsInClass(IVmClassField& loaded);
    void RemoveMarker();
    void CloseWindow();
    void LetProcessGo();

    QString m_markerName; // empty until the first event is shown
    QString m_markerPath; // empty while no marker is set
    bool m_killRequested = false;
    std::shared_ptr<IVmDebugManager> m_debugManager;
    std::shared_ptr<IVmProcess> m_process;
    std::shared_ptr<IVmProcess> m_parentProcess;
    QPointer<QWidget> m_window; // the CMSJDebuggerDialog; it owns itself
    platform::DispatchRef<CXMSJDebug> m_owner; // null once the session has ended
    std::shared_ptr<CXMSJDebugProcess> m_self; // the creation reference, until the session ends
};
