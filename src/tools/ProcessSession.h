#pragma once

#include "tools/SessionLineReader.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class CChildProcess;
class CTrackedJob;
class COutputEdit;

// What a command's callback gets: the child's answer, the lines up to the
// next prompt. Called on the session's reader thread.
using CommandCallback = std::function<void(const QString& answer)>;

// One command for a session's child, written to its standard input exactly
// as it stands (its line break included). A text that begins with Ctrl+Z
// closes an interactive child's input instead.
struct CQueuedCommand {
    QString text;
    bool echo = false;
    CommandCallback callback;
    // Typed by the user in the session's tab, where its text stands already:
    // the echo only ends the line.
    bool typed = false;
};

// What decides about a line of a queued-command session's child: the prompt
// test (true: the line is a prompt, complete without a line break) and the
// output handler (it takes every line; true: the current command is
// answered). Called on the session's reader thread.
using SessionLineTest = std::function<bool(const QString& line)>;

struct CQueuedSessionHandlers {
    SessionLineTest promptTest {};
    SessionLineTest outputHandler {};
    // Written to the child (and its input closed) when the session is
    // stopped; empty: Stop ends the child.
    QString exitCommand {};
};

// A child process kept running and talked to over its standard input and
// output: commands are queued and written by a writer thread, and a reader
// thread reads the child's output into lines (CSessionLineReader) for the
// session's kind to route to an output tab. Three kinds derive from it:
//  - interactive sessions (InteractiveSession.h) show everything the child
//    writes; a prompt without a line break shows after 200 ms of silence;
//  - debug sessions (DebugSession.h) take a line that ends like a debugger's
//    prompt as complete, and the lines up to it answer the current command;
//  - queued-command sessions (QueuedCommandSession.h) write a command only
//    once the one before was answered.
// Debug and queued-command sessions also hand lines to scripts: an output
// handler may take every line, and handler patterns run a script for the
// lines they occur in. A line the user types in the session's tab goes to
// the child as a command.
// The child leads a process group of its own; its process job makes the
// Stop command end that group. The threads and jobs hold the session; it
// ends when the child's output ends, writing its end text. Any thread.
class CProcessSession : public std::enable_shared_from_this<CProcessSession>,
                        protected CSessionLineReader::Client {
public:
    // Debug kinds: every output line written (1), or the lines that nothing
    // else took (2); other values write only the echoed answers.
    static constexpr int EchoAll = 1;
    static constexpr int WriteUnconsumed = 2;

    // Null when the child could not be started (the runner wrote why).
    static std::shared_ptr<CProcessSession> StartInteractiveSession(
        COutputEdit* edit, const QString& applicationPath, const QString& commandLine, bool makeJob);
    static std::shared_ptr<CProcessSession> StartDebugSession(
        COutputEdit* edit, const QString& applicationPath, const QString& commandLine, int kind);
    static std::shared_ptr<CProcessSession> StartQueuedCommandSession(COutputEdit* edit,
        const QString& applicationPath, const QString& commandLine, int kind,
        CQueuedSessionHandlers handlers);
    virtual ~CProcessSession();
    CProcessSession(const CProcessSession&) = delete;
    CProcessSession& operator=(const CProcessSession&) = delete;

    void QueueCommand(CQueuedCommand command);
    // Debug and queued-command sessions: the test that takes every output
    // line from now on (nothing else sees a line it was given); true answers
    // the current command.
    void SetOutputHandler(SessionLineTest handler);
    // Debug and queued-command sessions: the script (see RunSessionScript)
    // that gets each output line the pattern occurs in (exactly, with case),
    // its line break included; from a pattern on a prompt line on, the text up
    // to the next line break. The first pattern added that occurs decides.
    void AddHandler(const QString& pattern, const QString& scriptPath);
    // Removes the first handler of the pattern; false when there is none.
    bool RemoveHandler(const QString& pattern);
    // The scripts of the handlers whose pattern is exactly this one, in the
    // order they were added.
    QStringList HandlerScripts(const QString& pattern) const;
    // Queued-command sessions: the prompt test from now on.
    void SetPromptTest(SessionLineTest test);
    QString ExitCommand() const;
    void SetExitCommand(const QString& text);
    // Debug and queued-command sessions: EchoAll, WriteUnconsumed or 0.
    virtual int EchoMode() const;
    virtual void SetEchoMode(int mode);
    // Queued-command sessions: gives up the command waiting for its answer
    // and lets the next go (a bare line break when none waits).
    void Unfreeze();
    // The script whose OnNotify("") runs once the child has ended.
    void SetEndScript(const QString& scriptPath);
    bool IsRunning() const;
    // True once the session wrote its end text (within the time-out).
    bool WaitEnded(int milliseconds) const;
    // Discards waiting commands and ends the session as its kind does.
    virtual void Stop() = 0;
    // The child's process id (also its process group).
    int ProcessId() const;

    // True for a debugger's prompt: the line ends with "> ", or with "] " where
    // its last '[' follows a character that is not white space.
    static bool IsPromptLine(const QString& line);

protected:
    CProcessSession(
        COutputEdit* edit, bool echoAll, bool writeUnconsumed, CQueuedSessionHandlers handlers = {});
    // Launches the child and starts the writer thread (which starts the
    // reader) over it; false when the child could not be started (the
    // runner wrote why).
    bool Begin(const QString& applicationPath, const QString& commandLine, bool makeJob);

    // Writer thread: writes the commands one after the other until the
    // session stops; a kind may write them by its own rule.
    virtual void WriteCommands();
    // Writes one command (its echo first); false when the child took nothing.
    virtual bool WriteCommand(const CQueuedCommand& command);
    // What shows of a command in the tab: its text, or the end of the line
    // the user typed it on.
    void EchoCommand(const CQueuedCommand& command) const;
    // Every command's text shows in the tab, not only the echoed ones.
    virtual bool EchoesEveryCommand() const { return false; }
    // The child is ended when its output goes on past its input's close.
    virtual bool EndsAChildThatOutlivesItsInput() const { return false; }
    virtual void WriteEndText() const;

    // Reader thread: the pause after which a line without a break shows
    // (none: -1), what then shows, and the end of each read.
    virtual int SilenceMilliseconds() const { return -1; }
    virtual void OutputPaused() { }
    virtual void PieceRead() { }
    // The last line, without a break, once the output ended (maybe empty).
    virtual void OutputEnded(const QString& lastLine) = 0;

    void Write(const QString& text, int mode) const;
    bool WriteToChild(const QString& text);
    void CloseInput();
    // Kills the child's process group.
    void Terminate();
    // Reader thread: true when the output handler took the line.
    bool OfferToOutputHandler(const QString& line);
    // Reader thread: the output handler said the line answers the command.
    virtual void HandlerAnswered() { }
    // Reader thread: true when a handler pattern took the line.
    bool RunHandlerPatterns(const QString& line);
    void Answered();

    COutputEdit* const m_edit;
    std::atomic<bool> m_echoAll;
    std::atomic<bool> m_writeUnconsumed;
    CSessionLineReader m_reader; // reader thread only

    mutable std::mutex m_lock;
    mutable std::condition_variable m_wake;
    CQueuedSessionHandlers m_handlers; // guarded by m_lock
    std::deque<CQueuedCommand> m_commands; // guarded by m_lock
    std::unique_ptr<CQueuedCommand> m_current; // guarded by m_lock
    bool m_woken = false; // guarded by m_lock: commands wait or the session must look again
    bool m_running = false; // guarded by m_lock
    // Writer thread: when a debugger that was asked to leave is ended.
    std::optional<std::chrono::steady_clock::time_point> m_killAt;
    // Reader thread: the answer so far of the command being answered.
    QString m_answer;

private:
    friend class CSessionProcessJob;
    static void TakeTypedLines(COutputEdit* edit, const std::shared_ptr<CProcessSession>& session);
    void WriterLoop();
    // After the writer's loop: the reader and the child end, the end text.
    void FinishWriting();
    void ReadOutput();
    void EndReading();

    std::shared_ptr<CChildProcess> m_child;
    int m_output = -1; // read by the reader thread, closed at the end
    CTrackedJob* m_processJob = nullptr; // tracked: deleted under the job list's lock
    int m_input = -1; // guarded by m_lock: -1 once closed
    bool m_readerEnded = false; // guarded by m_lock
    bool m_ended = false; // guarded by m_lock
    // (pattern, script) pairs, replaced as a whole when one is added or
    // removed, so that the reader tests a line against a copy it need not lock.
    using PatternHandlers = std::vector<std::pair<QString, QString>>;
    std::shared_ptr<const PatternHandlers> m_patternHandlers; // guarded by m_lock
    QString m_endScript; // guarded by m_lock

    // Reader thread only: the script of a pattern found on a prompt line, and
    // the text from the pattern on, waiting for the next line break.
    std::optional<QString> m_pendingScript;
    QString m_pendingText;
};
