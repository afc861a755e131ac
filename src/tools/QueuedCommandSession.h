#pragma once

#include "tools/ProcessSession.h"

// A session that writes a command only once the one before was answered:
// the prompt test found the next prompt, or the output handler said so. The
// next command's turn begins as soon as the one before is answered, not when
// the writer thread gets round to writing it: what the child writes after a
// prompt while a command waits is that command's answer, however the two
// threads are scheduled (jdb ends its report of a stop with a prompt of its
// own, so the answer to a command follows a prompt that answered the one
// before). A command that gets no new output line for 4 seconds while others
// wait is given up, and from then on after 1 second. Stop writes the exit
// command and closes the child's input (without one, it ends the child).
// Made by CProcessSession::StartQueuedCommandSession.
class CQueuedCommandSession final : public CProcessSession {
public:
    CQueuedCommandSession(COutputEdit* edit, int echoKind, CQueuedSessionHandlers handlers);

    void Stop() override;

private:
    void WriteCommands() override;
    bool EndsAChildThatOutlivesItsInput() const override { return true; }
    void HandlerAnswered() override;
    void LineStarted() override;
    void LineEnded(const QString& line) override;
    void PieceRead() override;
    void OutputEnded(const QString& lastLine) override;
    bool IsQueuedPrompt(const QString& line) const;
    // Under m_lock: with no command being answered, the first waiting one
    // becomes the current command, to be written by the writer thread.
    void TakeNextTurn();
    // A line with its break, or a prompt.
    void HandleLine(const QString& line, bool prompt);

    // When the reader started its last line.
    std::chrono::steady_clock::time_point m_lineStart; // guarded by m_lock
    // The commands whose turn came, in order, that the writer has still to
    // write (their callbacks stay with the current command).
    std::deque<CQueuedCommand> m_unwritten; // guarded by m_lock
};
