#pragma once

#include "base/TrackedJob.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

class COutputEdit;
class QIODevice;

// One child process as the runner sees it: its id, which is also the id of
// the process group it leads, so that stopping it ends everything it
// started. Shared by the job that may stop the child and the thread that
// waits for it, so that a stop after the child was reaped signals nobody.
// Any thread.
class CChildProcess {
public:
    explicit CChildProcess(pid_t pid) noexcept
        : m_pid(pid)
    {
    }
    pid_t Pid() const noexcept { return m_pid; }
    // Kills the whole process group unless the child was reaped already.
    void Kill();
    // Waits for the child to end and reaps it: its exit code, or -1 when a
    // signal ended it.
    int Wait();
    // The exit code once the child has ended (reaping it), else nothing.
    std::optional<int> Poll();

private:
    int Reap(int status);

    std::mutex m_lock;
    const pid_t m_pid;
    bool m_reaped = false; // guarded by m_lock
    int m_exitCode = -1; // guarded by m_lock: set once reaped
};

// A started child with the parent's ends of its pipes: `output` reads its
// standard output and standard error (one pipe, so their order is kept),
// `input` writes its standard input (-1 when it reads nothing). The owner
// closes both.
struct CLaunchedProcess {
    std::shared_ptr<CChildProcess> child;
    int output = -1;
    int input = -1;
    QString folder; // the folder the child started in
};

enum class ChildInput { None, Pipe };

// Starts a program from a command line without a shell: the arguments come
// from SplitCommandLine; the program is the application path when one is
// given (a path in double quotes is taken without them), else the first
// argument looked up along PATH. The child leads a process group of its
// own. Open documents' file locks are released first. Failures are written
// to the output edit (null: the default output) with OUTPUT_APPEND_TEXT:
// "Cannot execute the command ..." for an application path that names no
// file, the system's reason when the program cannot be started.
// pipeFailed, when given, tells whether a pipe could not be made.
std::optional<CLaunchedProcess> LaunchProcess(const QString& applicationPath, const QString& commandLine,
    ChildInput input, COutputEdit* edit, bool* pipeFailed = nullptr);

// A running child process that the Stop command may end: it kills the
// child's process group and writes "Process terminated" on a fresh line.
class CProcessJob final : public CTrackedJob {
public:
    CProcessJob(std::shared_ptr<CChildProcess> child, COutputEdit* edit);
    void Stop() override;

private:
    std::shared_ptr<CChildProcess> m_child;
    COutputEdit* m_edit;
};

// What RunProcess answers when the output pipe cannot be made.
inline constexpr int RunProcessPipeFailed = int(0x80004005u);

struct CRunProcessRequest {
    QString applicationPath; // empty: the command line's first argument
    QString commandLine;
    bool asynchronous = false;
    QIODevice* captureFile = nullptr; // open for writing: the output goes there
    QString completionScript; // asynchronous runs: called when the output ends
    QString completionFunction;
    // Asynchronous runs: called on the watcher thread with the exit code
    // once the output is all written, before the completion function.
    std::function<void(int exitCode)> finished;
    COutputEdit* edit = nullptr; // null: the default output
};

// Runs a program with its output captured. With a capture file the output
// goes there and the call waits; else asynchronous runs answer 0 at once
// and a watcher thread streams the output into the edit, then calls the
// completion function; otherwise the output streams into the edit from the
// calling thread. Answers RunProcessPipeFailed, -1 when the program could
// not be started, 0 for an asynchronous start, else the exit code (-1 for a
// child that a signal ended), read once the child has ended. Every run is a
// tracked job while its child lives, so Stop ends synchronous runs too.
// Any thread; a synchronous run blocks it.
int RunProcess(const CRunProcessRequest& request);

// Makes a started child a tracked job at once, before anything follows it:
// a Stop that comes while the follower thread is still starting ends it too.
// The job list owns the job.
CProcessJob* TrackChild(const CLaunchedProcess& process, const CRunProcessRequest& request);

// Follows a started child and its job from TrackChild: its output goes
// where the request says (capture file or edit) until it ends, then the
// child is reaped and the job ends; answers its exit code (-1 for a child
// that a signal ended). Blocks.
int FollowChild(CLaunchedProcess process, const CRunProcessRequest& request, CProcessJob* job);

// Reads the child's output until it ends and writes it to the edit in
// chunks as they arrive (OUTPUT_APPEND_TEXT), decoded as UTF-8 with a
// sequence split between chunks kept whole; bytes that are no UTF-8 show
// as replacement characters. `folder` is the one the child started in, for
// the relative file names of its error lines. Takes the file locks back at
// the end.
void StreamPipeToOutput(COutputEdit* edit, int output, const QString& folder);
// The same loop writing the bytes unchanged to a file.
void CapturePipeToFile(int output, QIODevice& file);
// Lets the open documents take back the file locks that LaunchProcess
// released, once a child's output has ended (posted; not while the program
// shuts down).
void AcquireFileLocksLater();
