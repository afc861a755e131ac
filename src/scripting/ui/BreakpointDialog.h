#pragma once

#include <QDialog>

class CXBreakpoint;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "Breakpoint": edits one script breakpoint: whether it is active, its hit
// count, and the handler script that runs when it is hit (and whether to use
// it); Remove takes the breakpoint out of its file. A running debugger
// published under the script global "Debugger" hears the changes through the
// "UpdateBreakpoint" function of its update handler script (after an
// activation change) and the "ClearBreakpoint" function of its clear handler
// script (before a removal). The caller keeps the breakpoint alive for the
// modal run. User-interface thread.
class CBreakpointDialog final : public QDialog {
public:
    // What Remove ends the dialog with: neither Accepted nor Rejected.
    static constexpr int Removed = 2;

    CBreakpointDialog(QWidget* owner, CXBreakpoint& breakpoint);

    void accept() override;

private:
    void HandlerEdited();
    void ChooseHandler();
    void Remove();
    // Calls the function in the debugger's handler script with the breakpoint.
    void TellDebugger(const QString& handlerName, const QString& functionName);

    CXBreakpoint& m_breakpoint;
    QLineEdit* m_handler;
    QCheckBox* m_useHandler;
    QLineEdit* m_count;
    QCheckBox* m_editHandler;
    QCheckBox* m_active;
};
