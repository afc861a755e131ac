#pragma once

#include "tools/ProcessSession.h"

// A session with a command-line debugger (jdb): a line that ends like the
// debugger's prompt is complete without a line break, and the lines up to
// it answer the command written before it, which then goes to the command's
// callback. Stop asks the debugger to "exit" and ends it when it has not
// left 2 seconds later. Made by CProcessSession::StartDebugSession.
class CDebugSession final : public CProcessSession {
public:
    CDebugSession(COutputEdit* edit, int echoKind);

    void SetEchoMode(int mode) override;
    void Stop() override;

private:
    bool WriteCommand(const CQueuedCommand& command) override;
    bool EchoesEveryCommand() const override { return m_echoAll; }
    bool IsPrompt(const QString& line) override { return IsPromptLine(line); }
    void LineEnded(const QString& line) override;
    void PromptEnded(const QString& prompt) override;
    void OutputEnded(const QString& lastLine) override;
    // A line with its break, or a prompt.
    void HandleLine(const QString& line, bool prompt);

    std::unique_ptr<CQueuedCommand> m_answering; // reader thread only
};
