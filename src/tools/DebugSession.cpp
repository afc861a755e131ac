/*
 * Runs a command-line debugger as a session that matches output to commands by the prompts between
 * them. Finished lines, prompts and a last unfinished line all meet in HandleLine, which gathers
 * an answer until a prompt hands it to the command's callback. The command being answered is first
 * taken from a member guarded by the lock into one that the reader thread keeps to itself.
 * Stopping goes through the same command queue as everything else.
 */
#include "tools/DebugSession.h"

#include "base/OutputWriter.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How long a debugger has to leave after Stop sent it "exit".
constexpr auto ExitGrace = 2000ms;
const QString ExitText = u"exit\n"_s;

} // namespace

std::shared_ptr<CProcessSession> CProcessSession::StartDebugSession(
    COutputEdit* edit, const QString& applicationPath, const QString& commandLine, int kind)
{
    const auto session = std::make_shared<CDebugSession>(edit, kind);
    return session->Begin(applicationPath, commandLine, true) ? session : nullptr;
}

CDebugSession::CDebugSession(COutputEdit* edit, int echoKind)
    : CProcessSession(edit, echoKind == EchoAll, echoKind == WriteUnconsumed)
{
}

void CDebugSession::SetEchoMode(int mode)
{
    CProcessSession::SetEchoMode(mode);
    m_writeUnconsumed = mode == WriteUnconsumed;
}

void CDebugSession::Stop()
{
    std::lock_guard lock(m_lock);
    // Commands still waiting are dropped, so the exit is the next one in the queue.
    m_commands.clear();
    m_commands.push_back(CQueuedCommand { ExitText, false, {} });
    m_woken = true;
    m_wake.notify_all();
}

bool CDebugSession::WriteCommand(const CQueuedCommand& command)
{
    const bool written = CProcessSession::WriteCommand(command);
    // The grace period counts from the attempt to write the exit, not from the call to Stop, and
    // starts even when the write fails.
    if (command.text == ExitText && !command.callback)
        m_killAt = std::chrono::steady_clock::now() + ExitGrace;
    return written;
}

void CDebugSession::LineEnded(const QString& line)
{
    HandleLine(line + u"\r\n"_s, false);
}

void CDebugSession::PromptEnded(const QString& prompt)
{
    HandleLine(prompt, true);
}

void CDebugSession::OutputEnded(const QString& lastLine)
{
    if (!lastLine.isEmpty())
        HandleLine(lastLine + u"\r\n"_s, false);
}

void CDebugSession::HandleLine(const QString& line, bool prompt)
{
    {
        std::lock_guard lock(m_lock);
        // Taken under the lock, so that the callback and the writes below can run without it. When
        // no new command is there, the answer in progress carries on.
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
    // The patterns also see prompts and answer lines; being consumed only keeps a line from the
    // write below.
    if (RunHandlerPatterns(line))
        consumed = true;
    if (!consumed && m_writeUnconsumed && !m_echoAll)
        Write(line, OUTPUT_APPEND_STREAM);
}
