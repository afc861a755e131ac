#pragma once

#include "InMemoryVmServer.h"
#include "debuggers/msj/VmDebugServer.h"
#include "scripthost/BreakpointTable.h"
#include "support/MainFrameStandIn.h"
#include "text/LineMarker.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

class CMSJDebuggerDialog;

namespace msjtest {

// The main window as the VM debug session meets it: the line markers it
// is asked to set, move and show (written to `markers` as "add <file>
// <line>", "remove <file>", "goto <file>"), the lines of breakpoint markers
// it answers from `markerLines`, and the debugger windows it opens.
class CDebugFrame : public CMainFrameStandIn {
public:
    bool AddLineMarker(const QString& path, const CLineMarker& marker) override;
    void RemoveLineMarker(const QString& path, const QString& name) override;
    bool QueryLineMarker(const QString& path, CLineMarker& marker) override;
    bool GoToLineMarker(const QString& path, const QString& name) override;
    QWidget* OpenMSJDebuggerWindow(CXMSJDebugProcess* session) override;

    CMSJDebuggerDialog* Window() const;

    QStringList markers;
    std::map<QString, int> markerLines; // breakpoint key -> 0-based line
    QPointer<QWidget> window;
};

// A small program of the fake VM: class Hello (source pkg/Hello.java in a
// temporary source folder) with main (lines 3 to 5 at code positions 0, 4,
// 9) and helper (lines 8 and 9 at 0 and 3), a thread "main" stopped in main
// at position 4 in the group "main", and the server that reports it.
struct CHelloProgram {
    CHelloProgram();

    QString SourceFolder() const { return folder.path(); }
    QString SourcePath() const;
    // A process of the VM with the program's thread group.
    std::shared_ptr<fakevm::CProcess> Process(pid_t pid);

    QTemporaryDir folder;
    fakevm::Log log = std::make_shared<QStringList>();
    std::shared_ptr<fakevm::CDebugManager> manager = std::make_shared<fakevm::CDebugManager>();
    std::shared_ptr<fakevm::CClass> hello;
    std::shared_ptr<fakevm::CMethod> main;
    std::shared_ptr<fakevm::CMethod> helper;
    std::shared_ptr<fakevm::CThread> thread;
    std::shared_ptr<fakevm::CGroup> group;
};

// Serves the program's debug manager to the session.
class CServedProgram : public CHelloProgram {
public:
    CServedProgram();

private:
    CVmDebugServerOverride m_override;
};

// Pumps the user-interface thread until the condition holds (false after a
// minute: a Java VM started on a busy machine may take many seconds to
// reach its first stop, and a session that hangs still fails).
bool PumpUntil(const std::function<bool()>& condition);

// Running: a process that ended but was not reaped yet (a zombie, which a
// busy machine may keep for a while) has ended all the same.
bool Alive(pid_t pid);

// A breakpoint of the table as a debugger sees it.
class CTableBreakpoint final : public IScriptBreakpoint {
public:
    void ResetBreakpoint() override { resolved = -1; }
    void SetResolvedPosition(int position) override { resolved = position; }
    void CountIfResolved(int& count) override { count += resolved != -1 ? 1 : 0; }
    void RemoveMarker() override { }
    platform::DispatchPtr BreakpointObject() override { return {}; }
    int resolved = -1;
};

} // namespace msjtest
