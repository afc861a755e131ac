/*
 * Turns a script file into a live engine: loading parses the file, running creates the engine,
 * offers it the named objects, hands it the parsed parts and only then starts it, so top-level
 * code finds the accepted parts in place. The engine calls back for objects, state changes and
 * errors, and the state callback sets the event that the start waits for. A worker run repeats
 * engine creation on its own thread, because an engine belongs to the thread that runs it. The
 * engine lock is let go before an engine is started or closed, since both can call back into the
 * site.
 */
#include "scripthost/ScriptSite.h"

#include "base/FileNames.h"
#include "base/OutputWriter.h"
#include "base/Utilities.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "scripthost/EntryFunctions.h"
#include "scripthost/RunningScriptEntry.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/cal/CalPositions.h"

#include <QHash>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CScriptSite::classCScriptSite { "CScriptSite", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, nullptr };

namespace {

// The named items every engine gets, in this order, with their flags. Items
// whose object does not exist (yet) are left out.
struct NamedItem {
    const char16_t* name;
    unsigned flags;
};
constexpr unsigned SharedItemFlags
    = ScriptItemIsVisible | ScriptItemIsSource | ScriptItemIsPersistent; // 0x46
constexpr NamedItem NamedItems[] = {
    { u"Host", SharedItemFlags | ScriptItemGlobalMembers }, // 0x4E
    { u"Java", SharedItemFlags },
    { u"CSharp", SharedItemFlags },
    { u"XML", SharedItemFlags },
    { u"File", SharedItemFlags },
    { u"Browser", SharedItemFlags },
    { u"Application", SharedItemFlags },
    { u"Dialog", SharedItemFlags },
};

// Slots that engines may ask for by name (upper-cased), besides "HOST".
const QStringList SharedSlots { u"HelpEngine"_s, u"CSharp"_s, u"XML"_s, u"Java"_s, u"File"_s, u"Browser"_s,
    u"Application"_s, u"Dialog"_s };

// One table for the whole program. Keys are upper-cased on insertion and on look-up, so "Xml" and
// "XML" reach the same object.
struct SharedState {
    std::mutex lock;
    QHash<QString, DispatchPtr> objects; // key: upper-cased slot
};

SharedState& Shared()
{
    static SharedState state;
    return state;
}

std::atomic<bool> g_pumpWhileWaiting { true };

// The engine table: a file's language names the registered engine.
QString EngineName(const QString& language)
{
    // "JavaScript", "JScript" and an empty language, in any letter case, all give "JScript". Other
    // names pass through in lower case ("Perl" becomes "perl"), the form ReportEngineFailure
    // compares with.
    const QString lower = language.toLower();
    if (lower.isEmpty() || lower == u"javascript" || lower == u"jscript")
        return u"JScript"_s;
    if (lower == u"vbscript")
        return u"VBScript"_s;
    return lower;
}

} // namespace

CScriptSite::CScriptSite()
{
    if (const auto makeHost = ScriptHostLinks().makeHost)
        m_host = makeHost(*this);
}

CScriptSite::~CScriptSite()
{
    // A script may have kept the Host (in a global, say) beyond this site.
    if (auto* host = dynamic_cast<IScriptSiteHost*>(m_host.get()))
        host->SiteClosing();
    CloseEngine();
    m_retiredEngines.clear();
}

const MemberTable& CScriptSite::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CScriptSite::GetType>(u"type"),
        Method<&CScriptSite::Interrupt>(u"Interrupt"),
    };
    return table;
}

void CScriptSite::SetSharedObject(const QString& slot, DispatchPtr object)
{
    std::lock_guard guard(Shared().lock);
    Shared().objects.insert(slot.toUpper(), std::move(object));
}

DispatchPtr CScriptSite::SharedObject(const QString& slot)
{
    std::lock_guard guard(Shared().lock);
    return Shared().objects.value(slot.toUpper());
}

void CScriptSite::ReleaseSharedScriptObjects()
{
    // The objects are released when this local goes, after the lock is dropped: a destructor that
    // came back to the shared table would otherwise block on a mutex its own thread holds.
    QHash<QString, DispatchPtr> released;
    {
        std::lock_guard guard(Shared().lock);
        released.swap(Shared().objects);
    }
}

void CScriptSite::SetPumpWhileWaiting(bool pump)
{
    g_pumpWhileWaiting = pump;
}

bool CScriptSite::LoadScriptFile(const QString& path)
{
    m_filePath = path;
    QString baseName;
    if (!GetFileBaseName(path, baseName) || baseName.isEmpty())
        return false;
    m_rootScript = std::make_unique<CXParseScript>();
    return m_rootScript->ParseFile(path, m_hostValues);
}

void CScriptSite::Run()
{
    if (!m_rootScript)
        return;
    // A failure while creating, filling or starting the engine is logged and not passed on;
    // callers learn of it from ConnectedEngine.
    try {
        if (!CreateEngine(m_rootScript->Language(), m_filePath))
            return;
        AddToEngine(*m_rootScript);
        WaitForStart();
    } catch (const std::exception& failure) {
        WriteLogText(u"Script site: "_s + QString::fromUtf8(failure.what()));
    }
}

void CScriptSite::AddToEngine(const CXParseScript& part)
{
    // A part the engine rejects does not stop the later ones from being given to it.
    for (const CXParseScript* each : part.PartsInEngineOrder())
        ParseScriptObject(*each);
}

bool CScriptSite::CreateEngine(const QString& language, const QString& path)
{
    // The old engine goes first, even if no new one can be made: after a failure the site has no
    // engine.
    CloseEngine();
    std::unique_ptr<ScriptEngine> engine = ScriptEngineRegistry::Create(EngineName(language));
    m_engineCreationFailed = !engine;
    if (!engine) {
        ReportEngineFailure(language, path);
        return false;
    }
    engine->SetScriptSite(this);
    {
        std::lock_guard guard(m_engineLock);
        m_engine = std::move(engine);
        m_engineStarted = false;
    }
    // Part numbers start again at 1 for the new engine, and an event left set by the previous one
    // would end the wait in WaitForStart at once.
    m_parsedScripts.clear();
    m_connected.Reset();
    AddNamedItems();
    return true;
}

void CScriptSite::ReportEngineFailure(const QString& language, const QString& path)
{
    const QString engineName = EngineName(language);
    if (engineName == u"perl") {
        WriteOutputText(u"Cannot create a perl script instance\r\n"_s, OUTPUT_APPEND_TEXT);
    } else if (engineName == u"python") {
        WriteOutputText(u"Cannot create a python script instance\r\n"_s, OUTPUT_APPEND_TEXT);
    } else if (engineName == u"JScript" && ScriptEngineRegistry::IsRegistered(engineName)) {
        // This branch is for a JScript engine that is registered but could not be made; an
        // unregistered one is reported below as a language that is not available.
        if (PathHelpers::FileName(path).compare(u"onStartup.script"_s, Qt::CaseInsensitive) == 0)
            WriteOutputText(
                u"The attempt to execute the onStartup script automatically was not successful\r\n"
                "Before proceeding, execute the onStartup script manually by double-clicking on the startup "
                "script\r\n"
                "located in the Tools panel under EventHandlers\\Startup\\\r\n"_s,
                OUTPUT_APPEND_TEXT);
        else
            WriteOutputText(u"Cannot create a JScript instance. Try again (Error: %1)\r\n"_s.arg(
                                static_cast<quint32>(E_FAIL), 0, 16),
                OUTPUT_APPEND_TEXT);
    } else {
        // An empty language is shown as JavaScript, matching the engine that EngineName chooses
        // for it.
        const QString written = language.isEmpty() ? u"JavaScript"_s : language;
        ReportFileLineMessage(u"Language \""_s + written + u" is not available on this machine"_s, 0, path);
    }
}

void CScriptSite::AddNamedItems()
{
    for (const NamedItem& item : NamedItems) {
        const QString name = QString::fromUtf16(item.name);
        if (GetItemObject(name))
            m_engine->AddNamedItem(name, item.flags);
    }
}

// The result is a borrowed pointer: the site keeps the Host alive and the shared table keeps the
// others, until they are replaced or released. "HelpEngine" is answered here although
// AddNamedItems does not announce it.
Dispatch* CScriptSite::GetItemObject(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == u"HOST")
        return m_host.get();
    for (const QString& slot : SharedSlots) {
        if (slot.toUpper() == upper)
            return SharedObject(slot).get();
    }
    return nullptr;
}

void CScriptSite::WaitForStart()
{
    if (!m_engine)
        return;
    {
        // Before the call: its top-level code runs inside it and may need stopping.
        std::lock_guard guard(m_engineLock);
        m_engineStarted = true;
    }
    // Called without the engine lock, so that ForceStopScript can take it and interrupt top-level
    // code that does not end.
    m_engine->SetScriptState(ScriptState::Connected);
    // Engines report the connected state before SetScriptState returns; the
    // wait only matters for one that starts in the background.
    const bool pump = g_pumpWhileWaiting && MessageHub::Instance().IsUiThread();
    // At most 50 waits. Running out of them is not reported here, so a caller must check
    // ConnectedEngine before calling a function.
    for (int wait = 0; wait < 50 && !m_connected.IsSet(); ++wait) {
        if (pump)
            MessageHub::WaitPumping([this] { return m_connected.IsSet(); }, WaitTime(200));
        else
            m_connected.Wait(WaitTime(200));
    }
}

void CScriptSite::OnStateChange(ScriptState state)
{
    if (state == ScriptState::Closed) {
        std::lock_guard guard(m_engineLock);
        m_engineStarted = false;
    }
    if (state == ScriptState::Connected)
        m_connected.Set();
    else
        m_connected.Reset();
}

bool CScriptSite::ParseScriptObject(const CXParseScript& part)
{
    if (!m_engine)
        return false;
    // OnScriptError stays silent while this is set, so a stop of earlier code must not hide the
    // errors of this part.
    m_interrupted = false;
    m_parsedScripts.push_back(&part);
    const std::uint32_t line
        = MakeScriptLineNumber(static_cast<int>(m_parsedScripts.size()), part.FirstScriptLine());
    const bool accepted
        = m_engine->ParseScriptText(part.ScriptText(), reinterpret_cast<std::uintptr_t>(&part), line);
    if (!accepted)
        ReportFileLineMessage(u"Syntax Error found above"_s, 0, part.Path());
    return accepted;
}

bool CScriptSite::ParseText(const QString& text)
{
    if (!m_engine)
        return false;
    // The text is not added to the list, so its errors carry the number of the last part and count
    // lines from 1. With no parts the number is 0, and OnScriptError names the site's own file.
    m_interrupted = false;
    return m_engine->ParseScriptText(
        text, 0, MakeScriptLineNumber(static_cast<int>(m_parsedScripts.size()), 1));
}

void CScriptSite::CloseEngine()
{
    // The engine is moved out under the lock and closed outside it: from then on a stop from
    // another thread finds no engine, and a Closed report during Close can take the lock in
    // OnStateChange.
    std::unique_ptr<ScriptEngine> engine;
    {
        std::lock_guard guard(m_engineLock);
        engine = std::move(m_engine);
        m_engineStarted = false;
    }
    if (!engine)
        return;
    if (engine->IsRunningOnCurrentThread()) {
        // The script that asked for this is still on the stack: stop it and
        // free its engine once it has returned.
        engine->Interrupt();
        m_interrupted = true;
        m_retiredEngines.push_back(std::move(engine));
        return;
    }
    engine->Close();
    // Engines retired earlier are destroyed here if their script has returned by now.
    std::erase_if(m_retiredEngines, [](const auto& retired) { return !retired->IsRunningOnCurrentThread(); });
}

// For the engine's own thread only, because it asks the engine for its state. The site keeps
// ownership, and CloseEngine ends the pointer's use.
ScriptEngine* CScriptSite::ConnectedEngine() const
{
    std::lock_guard guard(m_engineLock);
    return m_engine && m_engine->GetScriptState() == ScriptState::Connected ? m_engine.get() : nullptr;
}

DispatchRef<CScriptSite> CScriptSite::CloneForThread()
{
    // Only the path is carried over: the clone parses the file again and has its own Host and
    // engine, so script variables are not shared.
    return LoadAndRun(m_filePath);
}

DispatchRef<CScriptSite> CScriptSite::LoadAndRun(const QString& path)
{
    // Null means that the file did not load. A site whose engine could not be created or started
    // is still returned, so callers must check for a connected engine.
    DispatchRef<CScriptSite> site(new CScriptSite);
    if (!site->LoadScriptFile(path))
        return nullptr;
    site->Run();
    return site;
}

HResult CScriptSite::ForceStopScript()
{
    {
        // Only Interrupt may be called on the engine from another thread.
        std::lock_guard guard(m_engineLock);
        if (!m_engine || !m_engineStarted)
            return S_OK;
        m_engine->Interrupt();
        m_interrupted = true;
    }
    WriteOutputText(u"Script terminated by user\r\n"_s, OUTPUT_APPEND_TEXT);
    return S_OK;
}

CTrackedJob* CScriptSite::RunningJob() const
{
    std::lock_guard guard(TrackedJobLock());
    return m_runningEntry;
}

bool CScriptSite::Interrupt()
{
    return Succeeded(ForceStopScript());
}

void CScriptSite::ForgetRunningEntry(const CRunningScriptEntry* entry) noexcept
{
    // The comparison keeps the end of an older entry from clearing a newer one.
    if (m_runningEntry == entry)
        m_runningEntry = nullptr;
}

void CScriptSite::RunOnThread(const QString& functionName, int argument, const Variant* variant)
{
    // A null variant becomes an empty one, so the function gets two arguments either way.
    RunFunctionOnThread(functionName, { Variant(argument), variant ? *variant : Variant() });
}

void CScriptSite::RunFunctionOnThread(const QString& functionName, std::vector<Variant> arguments)
{
    // The function name and arguments are members that the worker reads without a lock, so they
    // are set before the thread starts, and a second run must wait until WorkerFinished is set.
    m_interrupted = false;
    m_workerFinished.Reset();
    {
        std::lock_guard guard(TrackedJobLock());
        m_runningEntry = new CRunningScriptEntry(DispatchRef<CScriptSite>(this));
    }
    m_threadArguments = std::move(arguments);
    m_functionName = functionName.isEmpty() ? u"DoCommand"_s : functionName;
    // The detached thread holds its own reference, so the site outlives a caller that lets go of
    // it.
    std::thread(&CScriptSite::ThreadProc, DispatchRef<CScriptSite>(this)).detach();
}

void CScriptSite::ThreadProc(DispatchRef<CScriptSite> site)
{
    // An exception leaving a thread's function would end the program. After a failure, or when the
    // function is not found, the clean-up below still runs.
    try {
        if (site->m_rootScript && site->CreateEngine(site->m_rootScript->Language(), site->m_filePath)) {
            site->AddToEngine(*site->m_rootScript);
            site->WaitForStart();
            if (ScriptEngine* engine = site->ConnectedEngine()) {
                if (const std::optional<ScriptFunctionId> id
                    = FindScriptFunction(*engine, site->m_functionName))
                    engine->CallFunction(*id, site->m_threadArguments, nullptr);
            }
        }
    } catch (const std::exception& failure) {
        WriteLogText(u"Script thread: "_s + QString::fromUtf8(failure.what()));
    }
    {
        std::lock_guard guard(TrackedJobLock());
        // The entry may have been deleted already, in which case ForgetRunningEntry has cleared
        // the pointer.
        if (site->m_runningEntry)
            DeleteTrackedJobIfAlive(site->m_runningEntry);
        site->m_runningEntry = nullptr;
    }
    site->CloseEngine();
    site->m_threadArguments.clear();
    // Set last, so that whoever waits for it finds the engine closed and the arguments released.
    site->m_workerFinished.Set();
}

void CScriptSite::OnScriptError(const ScriptError& error)
{
    if (m_interrupted)
        return;
    // Part numbers are 1-based; one outside the list, such as 0, falls back to the site's own
    // file.
    const int partIndex = ScriptLinePart(error.line);
    QString file;
    if (partIndex >= 1 && partIndex <= static_cast<int>(m_parsedScripts.size()))
        file = m_parsedScripts[static_cast<std::size_t>(partIndex - 1)]->Path();
    if (file.isEmpty())
        file = m_filePath;
    // A generated CAL program names the template line its code came from:
    // that line is reported first, so the next error and a double click lead
    // into the template the user writes, not into the program made from it.
    if (partIndex >= 1 && partIndex <= static_cast<int>(m_parsedScripts.size())) {
        const CXParseScript& part = *m_parsedScripts[static_cast<std::size_t>(partIndex - 1)];
        const int index = ScriptLineInPart(error.line) - part.FirstScriptLine();
        if (const std::optional<CCALTemplatePosition> origin = CalTemplatePosition(part.ScriptText(), index))
            ReportFileLineMessage(
                u"Error in the template: "_s + error.description, origin->line, origin->path);
    }
    const QString message = FormatScriptError(error, GetTabSizeForFile(file));
    if (!file.isEmpty())
        ReportFileLineMessage(message, ScriptLineInPart(error.line), file);
    else if (!message.isEmpty())
        WriteOutputText(message, OUTPUT_APPEND_LINE);
}

QString CScriptSite::FormatScriptError(const ScriptError& error, int tabSize)
{
    qsizetype tabs = 0;
    while (tabs < error.lineText.size() && error.lineText.at(tabs) == u'\t')
        ++tabs;
    // Only leading tabs are widened; later ones stay as they are.
    const QString display = QString(tabs * tabSize, u' ') + error.lineText.mid(tabs);
    // Moves the zero-based error column to its 1-based place in the widened line. With two tabs, a
    // tab size of 4 and column 6 it is 8 - 2 + 6 + 1 = 13, so the marker is twelve dashes and a
    // "v" above the 13th character.
    const qsizetype column = tabs * tabSize - tabs + error.column + 1;
    const QString marker = column > 0 && column < 255 ? QString(column - 1, u'-') + u'v' : QString();
    // Without a column the source line is left out, unless there is no description and the line is
    // all there is to show.
    const bool withSource = (!display.isEmpty() && error.column > 0) || error.description.isEmpty();
    // Just the low 16 bits of the code are shown: 0x800A03EA is written as 1002.
    const QString head = error.code != 0
        ? u"Script Error:%1  %2"_s.arg(error.code & 0xFFFF).arg(error.description)
        : (withSource ? u"Script Error: %1"_s : u"Script Error:  %1"_s).arg(error.description);
    return withSource ? head + u'\n' + marker + u'\n' + display : head;
}
