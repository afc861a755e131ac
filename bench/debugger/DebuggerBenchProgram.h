#pragma once

#include "platform/Profile.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class CLanternDocManager;
class CMainFrame;
class CSourceDoc;
class CSourceEdit;
struct CFramePreferences;

// What the debugger benchmarks share: the program as a user runs it (a main
// window with its documents, script engines, script objects and the Tools
// folder's shipped debugger scripts), Java sources compiled with line and
// variable tables, and jdb, the anchor every row is set beside.
namespace debuggerbench {

// The JDK's tool of that name; empty when there is no JDK.
QString JdkTool(const QString& name);

// Pumps the user-interface thread's events until the condition holds; false
// after 30 seconds.
bool PumpUntil(const std::function<bool()>& condition);

// The program, made once by main for the whole run.
class CProgram {
public:
    CProgram();
    ~CProgram();
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    CMainFrame& Frame() { return *m_frame; }
    // Writes the source into the scratch folder and opens it in an editor.
    CSourceDoc* OpenJavaFile(const QString& name, const QByteArray& source);
    static CSourceEdit* ViewOf(CSourceDoc* document);
    // Toggles the breakpoint on the 0-based line as the editor's command does.
    void ToggleBreakpoint(CSourceEdit& view, int line);
    // The lines that carry the program-counter marker.
    static QList<int> MarkedLines(CSourceDoc& document);
    // Runs a main-window command as its menu item does.
    bool Execute(int command);
    // Debug on the file, as the Debug command runs it with the shipped scripts.
    void Debug(CSourceEdit& view);
    // True while the shipped scripts' session is open.
    static bool SessionOpen();
    // Ends every session and program that is still running.
    void EndSessions();
    QString OutputText() const;
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    platform::Profile m_profile;
    std::unique_ptr<CFramePreferences> m_preferences;
    std::unique_ptr<CLanternDocManager> m_manager;
    std::unique_ptr<CMainFrame> m_frame;
};

CProgram& Program();

// jdb over the same program: each command's answer is read up to the
// prompt that follows the text it must hold.
class CJdb {
public:
    // Starts jdb on the class of the folder; false without a JDK.
    bool Start(const QString& classFolder, const QString& mainClass);
    ~CJdb();
    // Sends the command (without its line end) and waits for the answer.
    bool Ask(const QByteArray& command, const QByteArray& answer);
    qint64 ProcessId() const { return m_jdb.processId(); }

private:
    QProcess m_jdb;
};

// The median of the times, 0 for none.
double Median(std::vector<double> values);

// jdb's times of the command over the program stopped by the setup
// commands (before "run"), `count` times; empty when jdb did not stop.
std::vector<double> JdbMilliseconds(const QString& classFolder, const QString& mainClass,
    const QByteArray& setup, const QByteArray& command, const QByteArray& answer, std::size_t count);

// A loop that no run of the benchmarks reaches the end of: its two body
// lines (0-based 4 and 5) a step visits in turn with the loop's line 3.
extern const QByteArray LoopSource;

// Compiles the source (its class named by the file) with -g into a folder
// of its own; the folder, or empty when that failed.
QString CompiledClassFolder(const QString& fileName, const QByteArray& source);

} // namespace debuggerbench
