#pragma once

#include "tools/ProcessSession.h"

// A session with a shell or an interpreter (sh -i, python3 -i) that the
// user talks to: everything the child writes shows, whole lines as they
// come and a prompt without a line break after 200 ms of silence. A command
// that begins with Ctrl+Z closes the child's input; Stop ends the child at
// once. Made by CProcessSession::StartInteractiveSession.
class CInteractiveSession final : public CProcessSession {
public:
    explicit CInteractiveSession(COutputEdit* edit);

    int EchoMode() const override { return 0; }
    void SetEchoMode(int) override { }
    void Stop() override;

private:
    bool WriteCommand(const CQueuedCommand& command) override;
    void WriteEndText() const override;
    int SilenceMilliseconds() const override;
    void LineEnded(const QString& line) override;
    void PieceRead() override;
    void OutputPaused() override;
    void OutputEnded(const QString& lastLine) override;

    QString m_lines; // reader thread only: whole lines not shown yet
};
