/*
 * Keeps a conversation with one child process: queued commands go to its standard input while its
 * output is read back as lines. Begin launches the child and starts a detached writer thread,
 * which in turn starts a reader thread; both hold the session through a shared pointer, so it
 * outlives its callers. The threads and the callers meet in m_lock and m_wake, which cover the
 * command queue, the handlers and the running and ended flags. The end of the output stops the
 * writer, which then closes the input, waits for the child, removes the job, runs the end script
 * and lastly marks the session ended.
 */
#include "tools/ProcessSession.h"

#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/TrackedJob.h"
#include "tools/OutputEdit.h"
#include "tools/ProcessRunner.h"
#include "tools/SessionScripts.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How long the writer waits for the reader to finish once the child ended.
constexpr auto ReaderGrace = 5000ms;
constexpr qsizetype ReadSize = 65536;

} // namespace

// The job through which the Stop command ends a session.
class CSessionProcessJob final : public CTrackedJob {
public:
    explicit CSessionProcessJob(std::shared_ptr<CProcessSession> session)
        : m_session(std::move(session))
    {
    }
    void Stop() override { m_session->Stop(); }

private:
    // Shared ownership keeps the session alive for as long as the job is listed; FinishWriting
    // breaks the tie by deleting the job.
    std::shared_ptr<CProcessSession> m_session;
};

CProcessSession::CProcessSession(
    COutputEdit* edit, bool echoAll, bool writeUnconsumed, CQueuedSessionHandlers handlers)
    : m_edit(edit)
    , m_echoAll(echoAll)
    , m_writeUnconsumed(writeUnconsumed)
    , m_handlers(std::move(handlers))
{
}

// The reader thread holds a reference to the session, so m_output cannot be closed here while that
// thread still reads it.
CProcessSession::~CProcessSession()
{
    if (m_input >= 0)
        ::close(m_input);
    if (m_output >= 0)
        ::close(m_output);
}

// What the user types after the output of the session's tab (the default
// output's when it has none) and ends with Enter goes to the child as a
// command: a program's input, a debugger's command; the writer ends the line
// in the tab. The tab is set on the user-interface thread; a later session in
// the same tab takes over.
void CProcessSession::TakeTypedLines(COutputEdit* edit, const std::shared_ptr<CProcessSession>& session)
{
    QObject* context = edit ? static_cast<QObject*>(edit) : QCoreApplication::instance();
    QMetaObject::invokeMethod(context, [edit, weak = std::weak_ptr(session)] {
        COutputEdit* tab = edit ? edit : MainFrameRequests().FindOutputTab(nullptr);
        if (!tab)
            return;
        // The handler holds only a weak pointer, so a tab does not keep a finished session alive.
        // It answers false once the session is gone or no longer running, and the line is then not
        // queued.
        tab->SetTypedLineHandler([weak](const QString& line) {
            const std::shared_ptr<CProcessSession> live = weak.lock();
            if (!live || !live->IsRunning())
                return false;
            live->QueueCommand({ line, false, {}, true });
            return true;
        });
    });
}

// The session must already be owned by a shared pointer, because the job and the threads take
// theirs from shared_from_this. On false no thread was started and no job made.
bool CProcessSession::Begin(const QString& applicationPath, const QString& commandLine, bool makeJob)
{
    std::optional<CLaunchedProcess> process
        = LaunchProcess(applicationPath, commandLine, ChildInput::Pipe, m_edit);
    if (!process)
        return false;
    m_output = process->output;
    m_input = process->input;
    m_child = std::move(process->child);
    // Set before the writer thread starts, since WriteCommands leaves its loop as soon as it finds
    // m_running false.
    m_running = true;
    if (makeJob) {
        std::lock_guard lock(TrackedJobLock());
        m_processJob = new CSessionProcessJob(shared_from_this());
    }
    TakeTypedLines(m_edit, shared_from_this());
    std::thread([self = shared_from_this()] { self->WriterLoop(); }).detach();
    return true;
}

void CProcessSession::QueueCommand(CQueuedCommand command)
{
    std::lock_guard lock(m_lock);
    m_commands.push_back(std::move(command));
    m_woken = true;
    m_wake.notify_all();
}

void CProcessSession::SetOutputHandler(SessionLineTest handler)
{
    std::lock_guard lock(m_lock);
    m_handlers.outputHandler = std::move(handler);
}

// The list is copied, extended and swapped in, never changed in place, because RunHandlerPatterns
// walks its own snapshot without the lock. The same pattern may be added more than once.
void CProcessSession::AddHandler(const QString& pattern, const QString& scriptPath)
{
    std::lock_guard lock(m_lock);
    auto handlers = m_patternHandlers ? std::make_shared<PatternHandlers>(*m_patternHandlers)
                                      : std::make_shared<PatternHandlers>();
    handlers->emplace_back(pattern, scriptPath);
    m_patternHandlers = std::move(handlers);
}

bool CProcessSession::RemoveHandler(const QString& pattern)
{
    std::lock_guard lock(m_lock);
    if (!m_patternHandlers)
        return false;
    auto handlers = std::make_shared<PatternHandlers>(*m_patternHandlers);
    // Only the first entry with this exact pattern goes; a second one added with the same pattern
    // stays and needs another call.
    const auto found = std::ranges::find(*handlers, pattern, &PatternHandlers::value_type::first);
    if (found == handlers->end())
        return false;
    handlers->erase(found);
    m_patternHandlers = std::move(handlers);
    return true;
}

QStringList CProcessSession::HandlerScripts(const QString& pattern) const
{
    std::lock_guard lock(m_lock);
    QStringList scripts;
    if (m_patternHandlers) {
        for (const auto& [handlerPattern, script] : *m_patternHandlers) {
            if (handlerPattern == pattern)
                scripts << script;
        }
    }
    return scripts;
}

void CProcessSession::SetPromptTest(SessionLineTest test)
{
    std::lock_guard lock(m_lock);
    m_handlers.promptTest = std::move(test);
}

QString CProcessSession::ExitCommand() const
{
    std::lock_guard lock(m_lock);
    return m_handlers.exitCommand;
}

void CProcessSession::SetExitCommand(const QString& text)
{
    std::lock_guard lock(m_lock);
    m_handlers.exitCommand = text;
}

int CProcessSession::EchoMode() const
{
    return m_echoAll ? EchoAll : m_writeUnconsumed ? WriteUnconsumed : 0;
}

void CProcessSession::SetEchoMode(int mode)
{
    m_echoAll = mode == EchoAll;
}

// Forgets the command in progress and wakes the writer. With an empty queue a bare line feed is
// queued, so that the child still receives something.
void CProcessSession::Unfreeze()
{
    {
        std::lock_guard lock(m_lock);
        m_current.reset();
        if (m_commands.empty())
            m_commands.push_back({ u"\n"_s, false, {} });
        m_woken = true;
    }
    m_wake.notify_all();
}

void CProcessSession::SetEndScript(const QString& scriptPath)
{
    std::lock_guard lock(m_lock);
    m_endScript = scriptPath;
}

bool CProcessSession::IsRunning() const
{
    std::lock_guard lock(m_lock);
    return m_running;
}

// True means the session ended within the time given. m_ended is set last in FinishWriting, so by
// then the child was waited for and the end text handed over.
bool CProcessSession::WaitEnded(int milliseconds) const
{
    std::unique_lock lock(m_lock);
    return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_ended; });
}

// Needs a Begin that succeeded, as m_child is set there.
int CProcessSession::ProcessId() const
{
    return m_child->Pid();
}

void CProcessSession::Terminate()
{
    m_child->Kill();
}

// The trailing space is required in both forms. "dbg> " is a prompt, and so is "x[1] ", as the
// bracket follows a non-space; "[1] " (bracket at index 0) and "see [1] " (space before the
// bracket) are not.
bool CProcessSession::IsPromptLine(const QString& line)
{
    if (line.endsWith(u"> "_s))
        return true;
    if (!line.endsWith(u"] "_s))
        return false;
    const qsizetype bracket = line.lastIndexOf(u'[');
    return bracket > 0 && !line.at(bracket - 1).isSpace();
}

void CProcessSession::Write(const QString& text, int mode) const
{
    WriteOutputText(text, mode, m_edit);
}

bool CProcessSession::WriteToChild(const QString& text)
{
    int fd = -1;
    {
        // The lock covers only the copy of the descriptor: a write blocks while the pipe is full,
        // and the reader needs m_lock to go on emptying the child's output.
        std::lock_guard lock(m_lock);
        fd = m_input;
    }
    if (fd < 0)
        return false;
    const QByteArray bytes = text.toUtf8();
    qsizetype written = 0;
    // A pipe may accept only part of the bytes, so the loop goes on from what was written.
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

void CProcessSession::CloseInput()
{
    std::lock_guard lock(m_lock);
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

void CProcessSession::WriterLoop()
{
    // A child that closed its input must not end the program: writing then
    // fails with EPIPE instead.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Started after SIGPIPE is blocked, because a new thread inherits the signal mask of the one
    // that creates it.
    std::thread([self = shared_from_this()] { self->ReadOutput(); }).detach();
    WriteCommands();
    FinishWriting();
}

void CProcessSession::WriteCommands()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        // The 200 ms limit lets the kill time below be checked even when nobody wakes the writer.
        m_wake.wait_for(lock, 200ms, [this] { return m_woken || !m_running; });
        if (!m_running)
            break;
        if (m_killAt && std::chrono::steady_clock::now() >= *m_killAt) {
            m_killAt.reset();
            Terminate();
        }
        // Each wake-up sends at most one command. With two queued, the first pass takes one and
        // sets m_woken again, so the second follows without another notify.
        if (!std::exchange(m_woken, false) || m_commands.empty())
            continue;
        m_current = std::make_unique<CQueuedCommand>(std::move(m_commands.front()));
        m_commands.pop_front();
        if (!m_commands.empty())
            m_woken = true;
        // A copy, because Unfreeze may reset m_current while the lock is released for the write.
        const CQueuedCommand command = *m_current;
        lock.unlock();
        const bool written = WriteCommand(command);
        lock.lock();
        if (!written)
            m_running = false;
    }
}

bool CProcessSession::WriteCommand(const CQueuedCommand& command)
{
    if (command.text.isEmpty())
        return true;
    EchoCommand(command);
    return WriteToChild(command.text);
}

void CProcessSession::EchoCommand(const CQueuedCommand& command) const
{
    // A typed command already stands in the tab, so it gets just the line break that ends its
    // line, whatever the echo settings.
    if (!command.typed && (command.echo || EchoesEveryCommand()))
        Write(command.text, OUTPUT_APPEND_FRESH_LINE);
    else
        Write(u"\r\n"_s, OUTPUT_APPEND_STREAM);
}

void CProcessSession::WriteEndText() const
{
    Write(u"Debug Session Ended\r\n"_s, OUTPUT_APPEND_FRESH_LINE);
}

void CProcessSession::FinishWriting()
{
    CloseInput();
    std::unique_lock lock(m_lock);
    // A child that did not end with its input (or after its exit command) is ended.
    if (!m_wake.wait_for(lock, ReaderGrace, [this] { return m_readerEnded; })
        && EndsAChildThatOutlivesItsInput())
        Terminate();
    lock.unlock();
    // The job stays until the child is gone, so that Stop can end a child
    // that keeps running after its output ended.
    m_child->Wait();
    {
        std::lock_guard jobLock(TrackedJobLock());
        if (m_processJob)
            DeleteTrackedJobIfAlive(m_processJob);
        m_processJob = nullptr;
    }
    lock.lock();
    // Copied so that the script runs without m_lock, which other threads' calls into the session
    // need meanwhile.
    const QString endScript = m_endScript;
    lock.unlock();
    RunSessionScript(endScript, QString());
    WriteEndText();
    AcquireFileLocksLater();
    lock.lock();
    m_current.reset();
    m_commands.clear();
    m_ended = true;
    m_wake.notify_all();
}

// The one reader of every kind: the child's output in pieces as they come,
// into lines for the kind; a kind that shows a line without a break after a
// silence hears of the silence.
void CProcessSession::ReadOutput()
{
    static thread_local std::vector<char> buffer(ReadSize);
    for (;;) {
        pollfd waiting { m_output, POLLIN, 0 };
        // Zero means the silence lasted the full time; a negative time makes poll wait without
        // limit.
        const int ready = ::poll(&waiting, 1, SilenceMilliseconds());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            OutputPaused();
            continue;
        }
        const ssize_t count = ::read(m_output, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        // Zero is the end of the pipe, which comes only when every process holding its write end
        // has closed it, including any the child started.
        if (count <= 0)
            break;
        m_reader.Read(QByteArrayView(buffer.data(), count), *this);
        PieceRead();
    }
    // The last line often holds the error that ended the child: it is kept.
    OutputEnded(m_reader.Finish());
    EndReading();
}

void CProcessSession::EndReading()
{
    // Clearing m_running takes the writer out of WriteCommands, and m_readerEnded cuts short its
    // grace period in FinishWriting.
    std::lock_guard lock(m_lock);
    m_running = false;
    m_readerEnded = true;
    m_wake.notify_all();
}

void CProcessSession::Answered()
{
    std::lock_guard lock(m_lock);
    m_woken = true;
    m_wake.notify_all();
}

// Answers true whenever a handler is set, even if it declined the line; the handler's own answer
// only decides whether the writer is woken for the next command. The handler is called on a copy,
// outside the lock.
bool CProcessSession::OfferToOutputHandler(const QString& line)
{
    SessionLineTest handler;
    {
        std::lock_guard lock(m_lock);
        handler = m_handlers.outputHandler;
    }
    if (!handler)
        return false;
    if (handler(line)) {
        HandlerAnswered();
        Answered();
    }
    return true;
}

// The first matching pattern in the order added wins. A match without a CR LF after it is held
// until a later piece brings one. With the pattern "Stop", the piece "at Stop 5" stores "Stop 5",
// and the next piece " now\r\n" runs the script with "Stop 5 now". A match whose break is already
// there passes the whole line instead, with its start and its break.
bool CProcessSession::RunHandlerPatterns(const QString& line)
{
    const QString lineBreak = u"\r\n"_s;
    if (m_pendingScript) {
        const qsizetype end = line.indexOf(lineBreak);
        if (end < 0) {
            m_pendingText += line;
            return true;
        }
        m_pendingText += line.left(end);
        // The pending state is emptied before the script runs, so the next line is matched against
        // the patterns afresh.
        const QString script = *std::exchange(m_pendingScript, std::nullopt);
        RunSessionScript(script, std::exchange(m_pendingText, QString()));
        return true;
    }
    std::shared_ptr<const PatternHandlers> handlers;
    {
        std::lock_guard lock(m_lock);
        handlers = m_patternHandlers;
    }
    if (!handlers)
        return false;
    for (const auto& [pattern, script] : *handlers) {
        const qsizetype at = line.indexOf(pattern);
        if (at < 0)
            continue;
        if (line.indexOf(lineBreak, at + pattern.size()) >= 0) {
            RunSessionScript(script, line);
        } else {
            m_pendingScript = script;
            m_pendingText = line.mid(at);
        }
        return true;
    }
    return false;
}
