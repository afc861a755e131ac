/*
 * Builds a whole program around one main frame whose folders lie in a temporary directory, so that
 * benchmarks can open Java files, set breakpoints and debug as a user would. CProgram installs
 * process-wide state (settings profile, folder layout, script objects, message box answerer) and
 * its destructor undoes much of it; Program() reaches the one instance in between. Waiting is done
 * by pumping the Qt event loop, since sessions and jobs end through events. Beside it, CJdb drives
 * the JDK's own jdb over pipes, and JdbMilliseconds times its answers for comparison.
 */
#include "DebuggerBenchProgram.h"

#include "app/JavaDebugStart.h"
#include "app/ProgramLinks.h"
#include "base/DocumentRequestRecords.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/SettingsProfile.h"
#include "base/TrackedJob.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "documents/SourceDoc.h"
#include "editor/EditorCommandIds.h"
#include "editor/SourceEdit.h"
#include "java/classes/JdkLocation.h"
#include "languages/ColorClassTable.h"
#include "mainframe/MainFrame.h"
#include "mainframe/WindowPlacement.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/ScriptUi.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace debuggerbench {

namespace {

CProgram* g_program = nullptr;

// The shipped scripts the Debug command runs, copied below the Tools folder.
void CopyShippedScripts(const QString& tools)
{
    // Ends in a slash, so cutting its length off a found path leaves the part below it:
    // "Library/a/b" is copied to tools + "/Library/a/b".
    const QString shipped = QStringLiteral(TAVELIN_SOURCE_DIR) + u"/data/Tools/"_s;
    for (const QString& relative : { u"Library"_s, u"Java/JDK/Debugger"_s, u"EventHandlers/Java file"_s }) {
        for (QDirIterator each(shipped + relative, QDir::Files, QDirIterator::Subdirectories);
             each.hasNext();) {
            const QString file = each.next();
            const QString copy = tools + u'/' + file.mid(shipped.size());
            // QFile::copy creates no folders, so the target's folder has to exist first.
            QDir().mkpath(QFileInfo(copy).path());
            QFile::copy(file, copy);
        }
    }
}

} // namespace

// Empty when no JDK is found, which CJdb::Start takes as a failure; whether the tool itself exists
// is not checked.
QString JdkTool(const QString& name)
{
    const QString home = FindJdkHome();
    return home.isEmpty() ? QString() : home + u"/bin/"_s + name;
}

// The condition is tested before any event is handled, so one that already holds returns true at
// once. The 30 seconds are checked only between rounds, so a slow event handler can stretch them.
bool PumpUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // processEvents alone can leave deleteLater objects alive; conditions that wait for an
        // object to go need these events delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

CProgram::CProgram()
    : m_profile(m_dir.filePath(u"Tavelin Prime.ini"_s))
    , m_preferences(std::make_unique<CFramePreferences>())
{
    // Nobody is there to answer a message box, so each is answered No instead of holding up the
    // run.
    platform::SetMessageBoxAnswerer([](const QString&, unsigned, const QString&) { return platform::IDNO; });
    // Only the data and tools folders are redirected; the rest of the layout stays as it was. It
    // is published before the script engines and the frame are set up.
    CFolderLayout layout = CFolderLayout::Current();
    layout.data = m_dir.filePath(u"Data"_s);
    layout.tools = m_dir.filePath(u"Tools"_s);
    QDir().mkpath(layout.data);
    CopyShippedScripts(layout.tools);
    CFolderLayout::Publish(layout);
    SetSettingsProfile(&m_profile);
    RegisterScriptEngines();
    RegisterScriptObjects();
    RegisterScriptUi();
    CScriptSite::SetSharedObject(u"Java"_s, platform::DispatchPtr(new CXJavaUtilities));
    ColorClassTable().DefineBuiltInClasses();
    m_frame = std::make_unique<CMainFrame>(m_profile, *m_preferences, m_dir.filePath(u"Output"_s));
    WireProgramLinks();
    WireMainFrameLinks(*m_frame);
    m_manager = std::make_unique<CLanternDocManager>();
    CreateBuiltInTemplates(*m_manager);
    m_frame->resize(1000, 700);
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    QCoreApplication::processEvents();
    // Set last: Program() dereferences this pointer, so it may be called only between here and the
    // start of the destructor.
    g_program = this;
}

CProgram::~CProgram()
{
    g_program = nullptr;
    // Sessions are ended while the documents, the frame and the script tables still exist, because
    // waiting for them handles events that may use these.
    EndSessions();
    DeleteAllScriptCacheEntries();
    FreeScriptUiTables();
    FreeScriptObjectTables();
    m_manager->CloseDocuments(true);
    m_manager.reset();
    CScriptSite::SetSharedObject(u"Java"_s, platform::DispatchPtr());
    m_frame.reset();
    platform::MessageHub::PumpPending();
    // The profile is a member and dies after this body, so the global pointer to it is dropped
    // first.
    SetSettingsProfile(nullptr);
    platform::SetMessageBoxAnswerer(nullptr);
}

CProgram& Program()
{
    return *g_program;
}

CSourceDoc* CProgram::OpenJavaFile(const QString& name, const QByteArray& source)
{
    const QString path = m_dir.filePath(u"src/"_s + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source) != source.size())
        return nullptr;
    // Flushes the source to disk before the frame is asked to open it.
    file.close();
    COpenOptions options;
    // The message carries addresses of locals, so they must outlive the call. The result comes
    // back as an integer; the dynamic cast turns a document of another kind into null.
    return dynamic_cast<CSourceDoc*>(reinterpret_cast<CDocument*>(
        SendMainFrameMessage(WM_IDE_OPEN_FILE, platform::WParam(&options), platform::LParam(&path))));
}

CSourceEdit* CProgram::ViewOf(CSourceDoc* document)
{
    return document ? dynamic_cast<CSourceEdit*>(document->FirstView()) : nullptr;
}

void CProgram::ToggleBreakpoint(CSourceEdit& view, int line)
{
    // The command carries no line number, so the caret has to be on the wanted line first.
    view.SetCaretLine(line, 0, CaretScroll::Keep);
    Execute(editorcmd::ToggleBreakpoint);
}

// Lines count from 0, and a line with two markers of this kind is listed twice.
QList<int> CProgram::MarkedLines(CSourceDoc& document)
{
    QList<int> lines;
    for (int line = 0; line < document.TextModel().LineCount(); ++line) {
        for (const CLineMarker* marker : document.TextModel().GetLine(line)->Markers()) {
            if (marker->m_kind == 4)
                lines << line;
        }
    }
    return lines;
}

bool CProgram::Execute(int command)
{
    return m_frame->Router().Execute(command);
}

void CProgram::Debug(CSourceEdit& view)
{
    DebugJavaFile(view, { JdkTool(u"javac"_s) }, { JdkTool(u"jdb"_s) });
}

bool CProgram::SessionOpen()
{
    return GetGlobalDispatch(u"Debugger"_s) != nullptr;
}

void CProgram::EndSessions()
{
    // Each round stops one job and waits for the count to fall below what it was; if it does not
    // within the time limit, the loop gives up rather than spin forever.
    for (int jobs = TrackedJobCount(); jobs > 0; jobs = TrackedJobCount()) {
        StopLastJob();
        if (!PumpUntil([&] { return TrackedJobCount() < jobs; }))
            break;
    }
    PumpUntil([] { return RunningJPDAConnections() == 0 && !SessionOpen(); });
}

QString CProgram::OutputText() const
{
    // Delivers messages still queued, so that text on its way to the panel is included.
    platform::MessageHub::PumpPending();
    return m_frame->OutputPanel()->Sink()->GetEdit()->Text();
}

bool CJdb::Start(const QString& classFolder, const QString& mainClass)
{
    const QString jdb = JdkTool(u"jdb"_s);
    if (jdb.isEmpty() || classFolder.isEmpty())
        return false;
    // Error output joins standard output, so Ask sees both in one stream.
    m_jdb.setProcessChannelMode(QProcess::MergedChannels);
    m_jdb.start(jdb, { u"-classpath"_s, classFolder, mainClass });
    return m_jdb.waitForStarted();
}

CJdb::~CJdb()
{
    m_jdb.kill();
    m_jdb.waitForFinished();
}

// Waits for the answer and then for "] ", the end of a jdb prompt such as "main[1] ", so the next
// command is sent only once jdb is ready. All output of this call is searched again after each
// read, which finds an answer split over two reads.
bool CJdb::Ask(const QByteArray& command, const QByteArray& answer)
{
    m_jdb.write(command + '\n');
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qsizetype at = output.indexOf(answer);
        if (at >= 0 && output.indexOf("] ", at + answer.size()) >= 0)
            return true;
        if (timer.elapsed() > 30000 || !m_jdb.waitForReadyRead(30000))
            return false;
        output += m_jdb.readAll();
    }
}

const QByteArray LoopSource = "public class Loop {\n"
                              "    public static void main(String[] args) {\n"
                              "        long total = 0;\n"
                              "        for (int i = 0; i < 1000000000; i++) {\n"
                              "            total += i % 7;\n"
                              "            total += i % 3;\n"
                              "        }\n"
                              "        System.out.println(total);\n"
                              "    }\n"
                              "}\n";

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    // With an even count this is the upper of the middle two: 1, 2, 3, 4 gives index 2, the value
    // 3.
    return values[values.size() / 2];
}

std::vector<double> JdbMilliseconds(const QString& classFolder, const QString& mainClass,
    const QByteArray& setup, const QByteArray& command, const QByteArray& answer, std::size_t count)
{
    CJdb jdb;
    std::vector<double> times;
    // Non-empty setup must end in a newline, as "run" is appended directly to it. Time to the
    // first breakpoint is not measured.
    if (!jdb.Start(classFolder, mainClass) || !jdb.Ask(setup + "run", "Breakpoint hit"))
        return times;
    QElapsedTimer timer;
    while (times.size() < count) {
        timer.start();
        // A failed command ends the series, so the result may hold fewer than count times, or
        // none.
        if (!jdb.Ask(command, answer))
            break;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

QString CompiledClassFolder(const QString& fileName, const QByteArray& source)
{
    // A QTemporaryDir deletes its folder when destroyed; keeping it here leaves the classes in
    // place for a jdb started later.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders; // kept for the run
    auto folder = std::make_unique<QTemporaryDir>();
    QFile file(folder->filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        return {};
    file.close();
    QProcess javac;
    // -g adds the local variable tables, without which jdb cannot show locals.
    javac.start(JdkTool(u"javac"_s), { u"-g"_s, u"-d"_s, folder->path(), file.fileName() });
    if (!javac.waitForFinished(120000) || javac.exitCode() != 0)
        return {};
    folders.push_back(std::move(folder));
    return folders.back()->path();
}

} // namespace debuggerbench
