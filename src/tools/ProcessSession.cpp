#include "tools/ProcessSession.h"

#include "base/OutputWriter.h"
#include "base/TrackedJob.h"
#include "tools/OutputEdit.h"
#include "tools/ProcessRunner.h"
#include "tools/SessionScripts.h"
#include "tools/Utf8StreamDecoder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An interactive child's prompt without a line break shows after this much silence.
constexpr int PromptFlushMilliseconds = 200;
// How long the writer waits for the reader to finish once the child ended.
constexpr auto ReaderGrace = 5000ms;
// How long a debugger has to leave after Stop sent it "exit".
constexpr auto ExitGrace = 2000ms;
constexpr qsizetype ReadSize = 65536;
// A queued session gives up an unanswered command after this much silence
// while others wait; after the first time, sooner.
constexpr auto FirstGiveUp = 4000ms;
constexpr auto LaterGiveUp = 1000ms;
// How often a queued session's writer looks again while a command waits.
constexpr auto WaitingLook = 100ms;

// Line breaks arrive as CR, LF, CR LF or LF CR, possibly split between two
// pieces; each becomes one "\r\n".
class LineBreaks {
public:
    // True when the character was the second half of a break and is dropped.
    bool SwallowPartner(QChar c)
    {
        const bool partner = (m_last == u'\r' && c == u'\n') || (m_last == u'\n' && c == u'\r');
        m_last = QChar();
        return partner;
    }
    static bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }
    void Noted(QChar c) { m_last = c; }

private:
    QChar m_last;
};

// Reads a piece of the child's output; nothing at its end.
std::optional<QString> ReadPiece(int fd, CUtf8StreamDecoder& decoder)
{
    static thread_local std::vector<char> buffer(ReadSize);
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        return decoder.Decode(QByteArrayView(buffer.data(), count));
    }
}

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
    std::shared_ptr<CProcessSession> m_session;
};

CProcessSession::CProcessSession(Kind kind, COutputEdit* edit, int echoKind, CQueuedSessionHandlers handlers)
    : m_kind(kind)
    , m_edit(edit)
    , m_handlers(std::move(handlers))
    , m_echoAll(kind == Kind::Interactive || echoKind == EchoAll)
    , m_writeUnconsumed(kind == Kind::Debug && echoKind == WriteUnconsumed)
{
}

CProcessSession::~CProcessSession()
{
    if (m_input >= 0)
        ::close(m_input);
    if (m_output >= 0)
        ::close(m_output);
}

std::shared_ptr<CProcessSession> CProcessSession::StartInteractiveSession(
    COutputEdit* edit, const QString& applicationPath, const QString& commandLine, bool makeJob)
{
    std::optional<CLaunchedProcess> process
        = LaunchProcess(applicationPath, commandLine, ChildInput::Pipe, edit);
    if (!process)
        return nullptr;
    std::shared_ptr<CProcessSession> session(new CProcessSession(Kind::Interactive, edit, EchoAll));
    session->Begin(process->output, process->input, process->child, makeJob);
    if (edit)
        TakeTypedLines(*edit, session);
    return session;
}

// What the user types after the output of the session's tab and ends with
// Enter goes to the child as a command; the writer ends the line in the tab.
// The tab is set on its own thread; a later session in the same tab takes over.
void CProcessSession::TakeTypedLines(COutputEdit& edit, const std::shared_ptr<CProcessSession>& session)
{
    QMetaObject::invokeMethod(&edit, [&edit, weak = std::weak_ptr(session)] {
        edit.SetTypedLineHandler([weak](const QString& line) {
            const std::shared_ptr<CProcessSession> live = weak.lock();
            if (!live || !live->IsRunning())
                return false;
            live->QueueCommand({ line, false, {} });
            return true;
        });
    });
}

std::shared_ptr<CProcessSession> CProcessSession::StartDebugSession(
    COutputEdit* edit, const QString& applicationPath, const QString& commandLine, int kind)
{
    std::optional<CLaunchedProcess> process
        = LaunchProcess(applicationPath, commandLine, ChildInput::Pipe, edit);
    if (!process)
        return nullptr;
    std::shared_ptr<CProcessSession> session(new CProcessSession(Kind::Debug, edit, kind));
    session->Begin(process->output, process->input, process->child, true);
    return session;
}

std::shared_ptr<CProcessSession> CProcessSession::StartQueuedCommandSession(COutputEdit* edit,
    const QString& applicationPath, const QString& commandLine, int kind, CQueuedSessionHandlers handlers)
{
    std::optional<CLaunchedProcess> process
        = LaunchProcess(applicationPath, commandLine, ChildInput::Pipe, edit);
    if (!process)
        return nullptr;
    std::shared_ptr<CProcessSession> session(
        new CProcessSession(Kind::Queued, edit, kind, std::move(handlers)));
    session->Begin(process->output, process->input, process->child, true);
    return session;
}

void CProcessSession::Begin(int output, int input, std::shared_ptr<CChildProcess> child, bool makeJob)
{
    m_output = output;
    m_input = input;
    m_child = std::move(child);
    m_running = true;
    if (makeJob) {
        std::lock_guard lock(TrackedJobLock());
        m_processJob = new CSessionProcessJob(shared_from_this());
    }
    std::thread([self = shared_from_this()] { self->WriterLoop(); }).detach();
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
    if (m_kind == Kind::Interactive)
        return 0;
    return m_echoAll ? EchoAll : m_writeUnconsumed ? WriteUnconsumed : 0;
}

void CProcessSession::SetEchoMode(int mode)
{
    if (m_kind == Kind::Interactive)
        return;
    m_echoAll = mode == EchoAll;
    m_writeUnconsumed = m_kind == Kind::Debug && mode == WriteUnconsumed;
}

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

bool CProcessSession::WaitEnded(int milliseconds) const
{
    std::unique_lock lock(m_lock);
    return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_ended; });
}

int CProcessSession::ProcessId() const
{
    return m_child->Pid();
}

void CProcessSession::Stop()
{
    if (m_kind == Kind::Queued) {
        QString exitCommand;
        {
            std::lock_guard lock(m_lock);
            m_commands.clear();
            exitCommand = m_handlers.exitCommand;
        }
        if (exitCommand.isEmpty()) {
            Terminate();
        } else {
            WriteToChild(exitCommand);
            CloseInput();
        }
        std::lock_guard lock(m_lock);
        m_running = false;
        m_wake.notify_all();
        return;
    }
    if (m_kind == Kind::Interactive) {
        {
            std::lock_guard lock(m_lock);
            m_commands.clear();
        }
        Terminate();
        return;
    }
    std::lock_guard lock(m_lock);
    m_commands.clear();
    m_commands.push_back(CQueuedCommand { u"exit\n"_s, false, {} });
    m_woken = true;
    m_wake.notify_all();
}

void CProcessSession::Terminate()
{
    m_child->Kill();
}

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
        std::lock_guard lock(m_lock);
        fd = m_input;
    }
    if (fd < 0)
        return false;
    const QByteArray bytes = text.toUtf8();
    qsizetype written = 0;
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
    std::thread([self = shared_from_this()] {
        if (self->m_kind == Kind::Interactive)
            self->ReadInteractive();
        else if (self->m_kind == Kind::Queued)
            self->ReadQueuedLines();
        else
            self->ReadDebugLines();
    }).detach();
    if (m_kind == Kind::Queued) {
        QueuedWriterLoop();
        FinishWriting();
        return;
    }

    std::optional<std::chrono::steady_clock::time_point> killAt;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait_for(lock, 200ms, [this] { return m_woken || !m_running; });
        if (!m_running)
            break;
        if (killAt && std::chrono::steady_clock::now() >= *killAt) {
            killAt.reset();
            Terminate();
        }
        if (!m_woken)
            continue;
        m_woken = false;
        if (m_commands.empty())
            continue;
        m_current = std::make_unique<CQueuedCommand>(std::move(m_commands.front()));
        m_commands.pop_front();
        if (!m_commands.empty())
            m_woken = true;
        const QString text = m_current->text;
        const bool echo = m_current->echo || (m_kind == Kind::Debug && m_echoAll);
        const bool exitCommand = m_kind == Kind::Debug && text == u"exit\n"_s && !m_current->callback;
        lock.unlock();
        if (!text.isEmpty()) {
            if (echo)
                Write(text, OUTPUT_APPEND_FRESH_LINE);
            else
                Write(u"\r\n"_s, OUTPUT_APPEND_STREAM);
        }
        bool written = true;
        if (m_kind == Kind::Interactive && text.startsWith(QChar(26)))
            CloseInput();
        else if (!text.isEmpty())
            written = WriteToChild(text);
        if (exitCommand)
            killAt = std::chrono::steady_clock::now() + ExitGrace;
        lock.lock();
        if (!written)
            m_running = false;
    }
    lock.unlock();
    FinishWriting();
}

void CProcessSession::FinishWriting()
{
    CloseInput();
    std::unique_lock lock(m_lock);
    // A child that did not end with its input (or after its exit command) is ended.
    if (!m_wake.wait_for(lock, ReaderGrace, [this] { return m_readerEnded; }) && m_kind == Kind::Queued)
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
    const QString endScript = m_endScript;
    lock.unlock();
    RunSessionScript(endScript, QString());
    if (m_kind == Kind::Interactive)
        Write(u"Interactive Session Ended\r\n"_s, OUTPUT_APPEND_STREAM);
    else
        Write(u"Debug Session Ended\r\n"_s, OUTPUT_APPEND_FRESH_LINE);
    AcquireFileLocksLater();
    lock.lock();
    m_current.reset();
    m_commands.clear();
    m_ended = true;
    m_wake.notify_all();
}

// One command at a time: the next is written once the current one was
// answered, or given up after a silence while others wait.
void CProcessSession::QueuedWriterLoop()
{
    auto giveUpAfter = std::chrono::duration_cast<std::chrono::steady_clock::duration>(FirstGiveUp);
    std::unique_lock lock(m_lock);
    m_lineStart = std::chrono::steady_clock::now();
    for (;;) {
        const bool waiting = m_current && !m_commands.empty();
        m_wake.wait_for(lock, waiting ? WaitingLook : 200ms, [this] { return m_woken || !m_running; });
        if (!m_running)
            break;
        const bool woken = std::exchange(m_woken, false);
        if (m_current && !m_commands.empty()
            && std::chrono::steady_clock::now() - m_lineStart > giveUpAfter) {
            m_current.reset();
            giveUpAfter = LaterGiveUp;
        }
        if (m_current) {
            if (woken && !m_commands.empty() && m_echoAll) {
                const QString note = u"Command \"%1\" queued. Waiting for \"%2\" to finish.\r\n"_s.arg(
                    m_commands.front().text, m_current->text);
                lock.unlock();
                Write(note, OUTPUT_APPEND_STREAM);
                lock.lock();
            }
            continue;
        }
        if (m_commands.empty())
            continue;
        m_current = std::make_unique<CQueuedCommand>(std::move(m_commands.front()));
        m_commands.pop_front();
        // The silence that gives a command up counts from its writing too:
        // otherwise the one after a given-up command would go at once.
        m_lineStart = std::chrono::steady_clock::now();
        const QString text = m_current->text;
        lock.unlock();
        if (m_echoAll && !text.isEmpty())
            Write(text, OUTPUT_APPEND_STREAM);
        const bool written = text.isEmpty() || WriteToChild(text);
        lock.lock();
        if (!written)
            m_running = false;
        if (!m_commands.empty())
            m_woken = true;
    }
}

void CProcessSession::EndReading()
{
    std::lock_guard lock(m_lock);
    m_running = false;
    m_readerEnded = true;
    m_wake.notify_all();
}

void CProcessSession::ReadInteractive()
{
    CUtf8StreamDecoder decoder;
    LineBreaks breaks;
    QString buffer;
    const auto flush = [&] {
        if (!buffer.isEmpty())
            Write(buffer, OUTPUT_APPEND_STREAM);
        buffer.clear();
    };
    for (;;) {
        pollfd waiting { m_output, POLLIN, 0 };
        const int ready = ::poll(&waiting, 1, PromptFlushMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            flush();
            continue;
        }
        const std::optional<QString> piece = ReadPiece(m_output, decoder);
        if (!piece)
            break;
        for (const QChar c : *piece) {
            if (breaks.SwallowPartner(c))
                continue;
            if (LineBreaks::IsBreak(c)) {
                buffer += u"\r\n"_s;
                breaks.Noted(c);
            } else if (c == QChar(8)) {
                buffer.chop(1);
            } else {
                buffer += c;
            }
        }
        // Whole lines go at once; a partial line waits for more or for silence.
        const qsizetype end = buffer.lastIndexOf(u"\r\n"_s);
        if (end >= 0) {
            Write(buffer.left(end + 2), OUTPUT_APPEND_STREAM);
            buffer.remove(0, end + 2);
        }
    }
    buffer += decoder.Finish();
    if (!buffer.isEmpty())
        buffer += u"\r\n"_s;
    flush();
    EndReading();
}

void CProcessSession::ReadDebugLines()
{
    CUtf8StreamDecoder decoder;
    LineBreaks breaks;
    QString line;
    while (const std::optional<QString> piece = ReadPiece(m_output, decoder)) {
        for (const QChar c : *piece) {
            if (breaks.SwallowPartner(c))
                continue;
            if (LineBreaks::IsBreak(c)) {
                HandleDebugLine(line + u"\r\n"_s, false);
                line.clear();
                breaks.Noted(c);
            } else if (c == QChar(8)) {
                line.chop(1);
            } else {
                line += c;
                if (IsPromptLine(line)) {
                    HandleDebugLine(line, true);
                    line.clear();
                }
            }
        }
    }
    // The last line often holds the error that ended the child: it is kept.
    line += decoder.Finish();
    if (!line.isEmpty())
        HandleDebugLine(line + u"\r\n"_s, false);
    EndReading();
}

void CProcessSession::HandleDebugLine(const QString& line, bool prompt)
{
    {
        std::lock_guard lock(m_lock);
        if (m_current)
            m_answering = std::move(m_current);
    }
    if (OfferToOutputHandler(line))
        return;
    if (m_echoAll)
        Write(line, OUTPUT_APPEND_STREAM);
    const bool echoAnswer = m_answering && m_answering->echo && !m_echoAll;
    bool consumed = false;
    if (prompt) {
        consumed = true;
        if (m_answering) {
            // What stands before the prompt's line belongs to the answer (a
            // prompt line holds no line break, so it adds nothing).
            const qsizetype lineEnd = line.lastIndexOf(u"\r\n"_s);
            const QString before = lineEnd < 0 ? QString() : line.left(lineEnd + 2);
            if (echoAnswer && !before.isEmpty())
                Write(before, OUTPUT_APPEND_STREAM);
            if (m_answering->callback)
                m_answering->callback(m_answer + before);
            m_answering.reset();
        }
        m_answer.clear();
    } else if (m_answering) {
        consumed = true;
        m_answer += line;
        if (echoAnswer)
            Write(line, OUTPUT_APPEND_STREAM);
    }
    if (RunHandlerPatterns(line))
        consumed = true;
    if (!consumed && m_writeUnconsumed && !m_echoAll)
        Write(line, OUTPUT_APPEND_STREAM);
}

void CProcessSession::Answered()
{
    std::lock_guard lock(m_lock);
    m_woken = true;
    m_wake.notify_all();
}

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
        if (m_kind == Kind::Queued) {
            std::lock_guard lock(m_lock);
            m_current.reset();
        }
        Answered();
    }
    return true;
}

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

void CProcessSession::ReadQueuedLines()
{
    SessionLineTest promptTest;
    {
        std::lock_guard lock(m_lock);
        promptTest = m_handlers.promptTest;
    }
    CUtf8StreamDecoder decoder;
    LineBreaks breaks;
    QString line;
    while (const std::optional<QString> piece = ReadPiece(m_output, decoder)) {
        for (const QChar c : *piece) {
            if (breaks.SwallowPartner(c))
                continue;
            if (line.isEmpty()) {
                std::lock_guard lock(m_lock);
                m_lineStart = std::chrono::steady_clock::now();
            }
            if (LineBreaks::IsBreak(c)) {
                // A prompt that an event follows in the same read (jdb reports
                // a breakpoint right after its "> ") still answers the command.
                if (!line.isEmpty() && promptTest && promptTest(line)) {
                    HandleQueuedLine(line, true);
                    line.clear();
                }
                HandleQueuedLine(line + u"\r\n"_s, false);
                line.clear();
                breaks.Noted(c);
            } else if (c == QChar(8)) {
                line.chop(1);
            } else {
                line += c;
            }
        }
        // A child at its prompt waits for input, so a prompt is the last
        // thing it wrote: the test runs once per piece, not once per byte.
        if (!line.isEmpty() && promptTest && promptTest(line)) {
            HandleQueuedLine(line, true);
            line.clear();
        }
    }
    line += decoder.Finish();
    if (!line.isEmpty())
        HandleQueuedLine(line + u"\r\n"_s, false);
    EndReading();
}

void CProcessSession::HandleQueuedLine(const QString& line, bool prompt)
{
    if (OfferToOutputHandler(line))
        return;
    if (prompt) {
        // The prompt answers the command written before it: taken before the
        // prompt shows, so a command the user queues on seeing it is not
        // mistaken for the one it answers.
        std::unique_ptr<CQueuedCommand> command;
        {
            std::lock_guard lock(m_lock);
            command = std::move(m_current);
        }
        if (m_echoAll)
            Write(line, OUTPUT_APPEND_STREAM);
        if (command && command->callback)
            command->callback(m_answer);
        m_answer.clear();
        Answered();
        return;
    }
    if (m_echoAll)
        Write(line, OUTPUT_APPEND_STREAM);
    std::optional<bool> echo;
    {
        std::lock_guard lock(m_lock);
        if (m_current)
            echo = m_current->echo;
    }
    // Lines that answer no command are what the handler patterns watch for.
    if (!echo) {
        RunHandlerPatterns(line);
        return;
    }
    m_answer += line;
    if (*echo && !m_echoAll)
        Write(line, OUTPUT_APPEND_STREAM);
}
