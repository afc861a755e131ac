#pragma once

#include "tools/ProcessSession.h"

// A session that writes a command only once the one before was answered:
// the prompt test found the next prompt, or the output handler said so. A
// command that gets no new output line for 4 seconds while others wait is
// given up, and from then on after 1 second. Stop writes the exit command
// and closes the child's input (without one, it ends the child). Made by
// CProcessSession::StartQueuedCommandSession.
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
    // A line with its break, or a prompt.
    void HandleLine(const QString& line, bool prompt);

    // When the reader started its last line.
    std::chrono::steady_clock::time_point m_lineStart; // guarded by m_lock
};
