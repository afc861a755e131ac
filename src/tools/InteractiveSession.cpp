/*
 * Shows a child process's output as it arrives and passes typed commands on, by overriding the
 * hooks of CProcessSession. Whole lines gather in m_lines and are written together in PieceRead; a
 * partial line stays in the reader until OutputPaused takes it or the output ends.
 */
#include "tools/InteractiveSession.h"

#include "base/OutputWriter.h"

using namespace Qt::StringLiterals;

namespace {

// A prompt without a line break shows after this much silence.
constexpr int PromptFlushMilliseconds = 200;
constexpr QChar CtrlZ(26);

} // namespace

std::shared_ptr<CProcessSession> CProcessSession::StartInteractiveSession(
    COutputEdit* edit, const QString& applicationPath, const QString& commandLine, bool makeJob)
{
    const auto session = std::make_shared<CInteractiveSession>(edit);
    return session->Begin(applicationPath, commandLine, makeJob) ? session : nullptr;
}

CInteractiveSession::CInteractiveSession(COutputEdit* edit)
    : CProcessSession(edit, true, false)
{
}

void CInteractiveSession::Stop()
{
    {
        // The queue is emptied before the child is ended, so no waiting command is left to send.
        // The lock covers the queue alone and is released before Terminate.
        std::lock_guard lock(m_lock);
        m_commands.clear();
    }
    Terminate();
}

bool CInteractiveSession::WriteCommand(const CQueuedCommand& command)
{
    if (!command.text.startsWith(CtrlZ))
        return CProcessSession::WriteCommand(command);
    // The command is echoed but not sent, including whatever follows the Ctrl+Z.
    EchoCommand(command);
    CloseInput();
    return true;
}

void CInteractiveSession::WriteEndText() const
{
    Write(u"Interactive Session Ended\r\n"_s, OUTPUT_APPEND_STREAM);
}

int CInteractiveSession::SilenceMilliseconds() const
{
    return PromptFlushMilliseconds;
}

void CInteractiveSession::LineEnded(const QString& line)
{
    m_lines += line + u"\r\n"_s;
}

void CInteractiveSession::PieceRead()
{
    // Whole lines go at once; a partial line waits for more or for silence.
    if (!m_lines.isEmpty())
        Write(std::exchange(m_lines, QString()), OUTPUT_APPEND_STREAM);
}

void CInteractiveSession::OutputPaused()
{
    // Held whole lines go before the unfinished one, which keeps the child's order.
    if (const QString text = std::exchange(m_lines, QString()) + m_reader.TakeLine(); !text.isEmpty())
        Write(text, OUTPUT_APPEND_STREAM);
}

void CInteractiveSession::OutputEnded(const QString& lastLine)
{
    if (!lastLine.isEmpty())
        Write(lastLine + u"\r\n"_s, OUTPUT_APPEND_STREAM);
}
