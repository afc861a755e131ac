#include "tools/QueuedCommandSession.h"

#include "base/OutputWriter.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An unanswered command is given up after this much silence while others
// wait; after the first time, sooner.
constexpr auto FirstGiveUp = 4000ms;
constexpr auto LaterGiveUp = 1000ms;
// How often the writer looks again while a command waits.
constexpr auto WaitingLook = 100ms;

} // namespace

std::shared_ptr<CProcessSession> CProcessSession::StartQueuedCommandSession(COutputEdit* edit,
    const QString& applicationPath, const QString& commandLine, int kind, CQueuedSessionHandlers handlers)
{
    const auto session = std::make_shared<CQueuedCommandSession>(edit, kind, std::move(handlers));
    return session->Begin(applicationPath, commandLine, true) ? session : nullptr;
}

CQueuedCommandSession::CQueuedCommandSession(COutputEdit* edit, int echoKind, CQueuedSessionHandlers handlers)
    : CProcessSession(edit, echoKind == EchoAll, false, std::move(handlers))
{
}

void CQueuedCommandSession::Stop()
{
    QString exitCommand;
    {
        std::lock_guard lock(m_lock);
        m_commands.clear();
        m_unwritten.clear();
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
}

void CQueuedCommandSession::TakeNextTurn()
{
    if (m_current || m_commands.empty())
        return;
    m_current = std::make_unique<CQueuedCommand>(std::move(m_commands.front()));
    m_commands.pop_front();
    m_unwritten.push_back({ m_current->text, false, {}, m_current->typed });
    m_woken = true;
    m_wake.notify_all();
}

// One command at a time: the next is written once the current one was
// answered, or given up after a silence while others wait.
void CQueuedCommandSession::WriteCommands()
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
        if (m_unwritten.empty() && m_current && !m_commands.empty()
            && std::chrono::steady_clock::now() - m_lineStart > giveUpAfter) {
            m_current.reset();
            giveUpAfter = LaterGiveUp;
        }
        TakeNextTurn();
        if (m_unwritten.empty()) {
            if (woken && m_current && !m_commands.empty() && m_echoAll) {
                const QString note = u"Command \"%1\" queued. Waiting for \"%2\" to finish.\r\n"_s.arg(
                    m_commands.front().text, m_current->text);
                lock.unlock();
                Write(note, OUTPUT_APPEND_STREAM);
                lock.lock();
            }
            continue;
        }
        const CQueuedCommand command = std::move(m_unwritten.front());
        m_unwritten.pop_front();
        // The silence that gives a command up counts from its writing too:
        // otherwise the one after a given-up command would go at once.
        m_lineStart = std::chrono::steady_clock::now();
        lock.unlock();
        // A line the user typed stands in the tab already: it is only ended.
        if (command.typed)
            Write(u"\r\n"_s, OUTPUT_APPEND_STREAM);
        else if (m_echoAll && !command.text.isEmpty())
            Write(command.text, OUTPUT_APPEND_STREAM);
        const bool written = command.text.isEmpty() || WriteToChild(command.text);
        lock.lock();
        if (!written)
            m_running = false;
        if (!m_unwritten.empty() || !m_commands.empty())
            m_woken = true;
    }
}

void CQueuedCommandSession::HandlerAnswered()
{
    std::lock_guard lock(m_lock);
    m_current.reset();
}

void CQueuedCommandSession::LineStarted()
{
    std::lock_guard lock(m_lock);
    m_lineStart = std::chrono::steady_clock::now();
}

bool CQueuedCommandSession::IsQueuedPrompt(const QString& line) const
{
    SessionLineTest promptTest;
    {
        std::lock_guard lock(m_lock);
        promptTest = m_handlers.promptTest;
    }
    return !line.isEmpty() && promptTest && promptTest(line);
}

void CQueuedCommandSession::LineEnded(const QString& line)
{
    // A prompt that an event follows in the same read (jdb reports a
    // breakpoint right after its "> ") still answers the command.
    if (IsQueuedPrompt(line)) {
        HandleLine(line, true);
        HandleLine(u"\r\n"_s, false);
        return;
    }
    HandleLine(line + u"\r\n"_s, false);
}

void CQueuedCommandSession::PieceRead()
{
    // A child at its prompt waits for input, so a prompt is the last thing
    // it wrote: the test runs once per piece, not once per character.
    if (IsQueuedPrompt(m_reader.Line()))
        HandleLine(m_reader.TakeLine(), true);
}

void CQueuedCommandSession::OutputEnded(const QString& lastLine)
{
    if (!lastLine.isEmpty())
        HandleLine(lastLine + u"\r\n"_s, false);
}

void CQueuedCommandSession::HandleLine(const QString& line, bool prompt)
{
    if (OfferToOutputHandler(line))
        return;
    if (prompt) {
        // The prompt answers the current command: taken before the prompt
        // shows, so a command the user queues on seeing it is not mistaken
        // for the one it answers.
        std::unique_ptr<CQueuedCommand> command;
        {
            std::lock_guard lock(m_lock);
            TakeNextTurn();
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
        TakeNextTurn();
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
