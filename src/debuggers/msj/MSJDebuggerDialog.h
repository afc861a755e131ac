#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"

#include <QDialog>
#include <memory>
#include <vector>

class CMSJVariableTree;
class CXMSJDebugProcess;
class QComboBox;
class QLabel;
class QPushButton;

// The modeless "MSJ Debugger" window of one VM debug session: the thread
// that reported the last event, the thread groups and threads of the
// process, the event thread's call stack and the variables of the chosen
// frame, and the commands Step, Step In, Step Out, Go, Break and Kill. Kill
// (also Esc and closing the window) asks the session to end: its next event
// closes the window. The session drives it with ShowEvent, ResetState and
// CloseWindow. Controls carry their numbers as object names. UI thread;
// deletes itself when closed by the session.
class CMSJDebuggerDialog final : public QDialog {
    Q_OBJECT

public:
    CMSJDebuggerDialog(CXMSJDebugProcess& session, QWidget* parent);
    ~CMSJDebuggerDialog() override;

    // An event of the thread: shown, with the caption (when not empty) as the status.
    void ShowEvent(const QString& caption, const VmThreadPtr& thread);
    // A thread or group ended: the window drops what it holds.
    void ResetState();
    // The session ended.
    void CloseWindow();

    std::shared_ptr<CXMSJDebugProcess> Session() const { return m_session.lock(); }
    // The thread whose event the window shows.
    const VmThreadPtr& CurrentThread() const noexcept { return m_currentThread; }

protected:
    void reject() override; // Esc and the window's close: Kill

private:
    void BuildControls();
    void FillListsForEvent(IVmThread& thread);
    void RefreshFrame();
    void RebuildStackList(const std::shared_ptr<IVmStackFrame>& frame);
    void SetRunningButtons(bool breakOn, bool stepsOn);
    void StepOverLine(bool into);
    // A command while the program runs only beeps; true when it did.
    bool BeepWhileRunning();
    void OnStep(bool into);
    void OnStepOut();
    void OnGo();
    void OnBreak();
    void OnKill();
    void OnThreadListDropDown();
    void OnThreadChosen(int index);
    void OnGroupListDropDown();
    void OnGroupChosen(int index);
    void OnFrameChosen(int index);
    void SetStatus(const QString& text);

    std::weak_ptr<CXMSJDebugProcess> m_session;
    QComboBox* m_threadList = nullptr;
    QComboBox* m_groupList = nullptr;
    QComboBox* m_stackList = nullptr;
    QPushButton* m_stepButton = nullptr;
    QPushButton* m_stepInButton = nullptr;
    QPushButton* m_stepOutButton = nullptr;
    QPushButton* m_goButton = nullptr;
    QPushButton* m_breakButton = nullptr;
    QPushButton* m_killButton = nullptr;
    QLabel* m_status = nullptr;
    CMSJVariableTree* m_variables = nullptr;
    // The objects behind the list entries, one per entry (null: no object).
    std::vector<VmThreadPtr> m_threadEntries;
    std::vector<VmGroupPtr> m_groupEntries;
    std::vector<std::shared_ptr<IVmStackFrame>> m_frameEntries;
    VmThreadPtr m_currentThread;
    VmGroupPtr m_currentGroup;
    std::shared_ptr<IVmStackFrame> m_currentFrame;
    bool m_running = false; // a command let the program run; cleared by the next event
    bool m_frameChanged = false;
    bool m_killing = false;
};
