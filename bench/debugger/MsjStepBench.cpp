// One Step in the "MSJ Debugger" window over a real Java VM, timed from the
// click to the window showing the step's stop, beside jdb taking the same
// step of the same program in the same run: jdb's time is the VM's own time
// of a step plus jdb's, so the window's time above it bounds what the
// session, the server and the window add. The target is under 30 ms above.

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "debuggers/msj/MSJDebug.h"
#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "platform/automation/Variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A loop long enough that no run of steps reaches its end.
constexpr char LoopSource[] = "public class Loop {\n"
                              "    public static void main(String[] args) {\n"
                              "        long total = 0;\n"
                              "        for (int i = 0; i < 1000000000; i++) {\n"
                              "            total += i % 7;\n"
                              "        }\n"
                              "        System.out.println(total);\n"
                              "    }\n"
                              "}\n";

QString JdkTool(const QString& name)
{
    const QString home = qEnvironmentVariable("JAVA_HOME");
    if (!home.isEmpty() && QFile::exists(home + u"/bin/"_s + name))
        return home + u"/bin/"_s + name;
    return QStandardPaths::findExecutable(name);
}

// The program compiled with line and variable tables once per run; empty
// when there is no JDK.
const QString& CompiledFolder()
{
    static QTemporaryDir folder;
    static const bool compiled = [] {
        QFile source(folder.filePath(u"Loop.java"_s));
        if (!source.open(QIODevice::WriteOnly) || source.write(LoopSource) < 0)
            return false;
        source.close();
        QProcess javac;
        javac.start(JdkTool(u"javac"_s), { u"-g"_s, u"-d"_s, folder.path(), source.fileName() });
        return javac.waitForFinished(120000) && javac.exitCode() == 0;
    }();
    static const QString path = compiled ? folder.path() : QString();
    return path;
}

bool PumpUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The main window as the session meets it: it opens the debugger window.
class CWindowFrame final : public CMainFrameRequests {
public:
    CWindowFrame()
        : m_registration(&m_owner, *this)
    {
    }
    QWidget* OpenMSJDebuggerWindow(CXMSJDebugProcess* session) override
    {
        window = new CMSJDebuggerDialog(*session, nullptr);
        return window;
    }
    QString Status() const { return window ? window->findChild<QLabel*>(u"1105"_s)->text() : QString(); }
    void Click(const QString& id) const { window->findChild<QPushButton*>(id)->click(); }

    QPointer<CMSJDebuggerDialog> window;

private:
    QObject m_owner;
    CMainFrameRegistration m_registration;
};

void MsjStepShownInTheWindow(benchmark::State& state)
{
    const QString folder = CompiledFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("no JDK to compile and run the program");
        return;
    }
    CWindowFrame frame;
    const platform::DispatchRef<CXMSJDebug> debugger(new CXMSJDebug);
    debugger->LaunchDebugger(
        u"\"%1\" -cp \"%2\" Loop"_s.arg(JdkTool(u"java"_s), folder), u"Loop"_s, platform::Variant(folder));
    if (!PumpUntil([&] { return frame.Status() == u"Classes loaded event - no breakpoints set"_s; })) {
        state.SkipWithError("the program did not stop at its start");
        return;
    }
    for (auto _ : state) {
        frame.Click(u"1201"_s); // Step
        if (!PumpUntil([&] { return frame.Status() == u"Step event"_s; })) {
            state.SkipWithError("a step was not shown");
            break;
        }
    }
    if (frame.window)
        frame.Click(u"2"_s); // Kill
    PumpUntil([&] { return debugger->RunningPrograms() == 0; });
}

// jdb's answer to a command: its output up to the prompt after `marker`.
bool JdbAnswers(QProcess& jdb, QByteArray& output, const QByteArray& marker)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qsizetype at = output.indexOf(marker);
        if (at >= 0 && output.indexOf("main[1] ", at) >= 0)
            return true;
        if (timer.elapsed() > 30000 || !jdb.waitForReadyRead(30000))
            return false;
        output += jdb.readAll();
    }
}

void JdbStep(benchmark::State& state)
{
    const QString folder = CompiledFolder();
    const QString jdbPath = JdkTool(u"jdb"_s);
    if (folder.isEmpty() || jdbPath.isEmpty()) {
        state.SkipWithError("no JDK to compile and debug the program");
        return;
    }
    QProcess jdb;
    jdb.setProcessChannelMode(QProcess::MergedChannels);
    jdb.start(jdbPath, { u"-classpath"_s, folder, u"Loop"_s });
    QByteArray output;
    jdb.write("stop in Loop.main\nrun\n");
    if (!JdbAnswers(jdb, output, "Breakpoint hit")) {
        state.SkipWithError("jdb did not stop at the program's start");
        return;
    }
    for (auto _ : state) {
        output.clear();
        jdb.write("next\n");
        if (!JdbAnswers(jdb, output, "Step completed")) {
            state.SkipWithError("jdb did not complete a step");
            break;
        }
    }
    jdb.kill();
    jdb.waitForFinished();
}

} // namespace

BENCHMARK(MsjStepShownInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();
BENCHMARK(JdbStep)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();
