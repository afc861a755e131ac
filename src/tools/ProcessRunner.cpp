#include "tools/ProcessRunner.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "scripthost/ScriptCache.h"
#include "tools/CommandLine.h"
#include "tools/Utf8StreamDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

// Output moves in pieces of up to this size, one write to the output per
// piece; the pipe holds as much, so that a child writing fast runs on while
// the output tab takes in the last piece, and the next read takes what it
// wrote meanwhile at once.
constexpr qsizetype OutputChunkSize = 262144;

void WriteText(COutputEdit* edit, const QString& text)
{
    WriteOutputText(text, OUTPUT_APPEND_TEXT, edit);
}

// The program to start: the application path as given, or without the
// double quotes around it; nothing (after the message) when it names no file.
std::optional<QString> ExistingApplication(const QString& path, COutputEdit* edit)
{
    if (QFileInfo(path).isFile())
        return path;
    if (path.startsWith(u'"') && path.size() >= 2) {
        const QString unquoted = path.mid(1, path.size() - 2);
        if (QFileInfo(unquoted).isFile())
            return unquoted;
        WriteText(edit, u"Cannot execute the command  "_s + path + u"\r\n"_s);
        return std::nullopt;
    }
    WriteText(edit, u"Cannot execute the command \"%1\"\r\nbecause the path is not valid\r\n"_s.arg(path));
    return std::nullopt;
}

// A pipe whose ends the child does not inherit unless they are handed to it.
bool MakePipe(int ends[2])
{
    return ::pipe2(ends, O_CLOEXEC) == 0;
}

// Best effort: a system that allows less keeps its own pipe size.
void EnlargePipe(int end)
{
    ::fcntl(end, F_SETPIPE_SZ, int(OutputChunkSize));
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// posix_spawn's settings for a child: the given standard handles, a process
// group of its own, default signal handling and no blocked signalSet.
class SpawnSettings {
public:
    SpawnSettings(int output, int input)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&m_actions, input, STDIN_FILENO);
        else
            posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, output, STDERR_FILENO);
        sigset_t signalSet;
        sigemptyset(&signalSet);
        posix_spawnattr_setsigmask(&m_attributes, &signalSet);
        for (const int signal : { SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP, SIGQUIT })
            sigaddset(&signalSet, signal);
        posix_spawnattr_setsigdefault(&m_attributes, &signalSet);
        posix_spawnattr_setpgroup(&m_attributes, 0);
        posix_spawnattr_setflags(
            &m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // The child's id, or the error number.
    int Spawn(
        const QByteArray& program, bool searchPath, const std::vector<QByteArray>& arguments, pid_t* pid)
    {
        std::vector<char*> argv;
        for (const QByteArray& argument : arguments)
            argv.push_back(const_cast<char*>(argument.constData()));
        argv.push_back(nullptr);
        return searchPath
            ? posix_spawnp(pid, program.constData(), &m_actions, &m_attributes, argv.data(), environ)
            : posix_spawn(pid, program.constData(), &m_actions, &m_attributes, argv.data(), environ);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// Reads the pipe until it ends, handing each piece to the sink.
template <class Sink> void ReadPipe(int output, Sink&& sink)
{
    std::vector<char> buffer(OutputChunkSize);
    for (;;) {
        const ssize_t count = ::read(output, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        sink(QByteArrayView(buffer.data(), count));
    }
}

} // namespace

CProcessJob* TrackChild(const CLaunchedProcess& process, const CRunProcessRequest& request)
{
    return new CProcessJob(process.child, request.edit);
}

int FollowChild(CLaunchedProcess process, const CRunProcessRequest& request, CProcessJob* job)
{
    if (request.captureFile)
        CapturePipeToFile(process.output, *request.captureFile);
    else
        StreamPipeToOutput(request.edit, process.output, process.folder);
    ::close(process.output);
    const int exitCode = process.child->Wait();
    {
        std::lock_guard lock(TrackedJobLock());
        DeleteTrackedJobIfAlive(job);
    }
    return exitCode;
}

void AcquireFileLocksLater()
{
    if (!IsMainFrameShuttingDown())
        PostMainFrameMessage(WM_IDE_ACQUIRE_FILE_LOCKS);
}

void CChildProcess::Kill()
{
    std::lock_guard lock(m_lock);
    if (!m_reaped)
        ::kill(-m_pid, SIGKILL);
}

int CChildProcess::Reap(int status)
{
    m_reaped = true;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_exitCode;
}

int CChildProcess::Wait()
{
    // Wait without reaping first: until the reaping, the id stays the child's
    // and a Kill may still use it.
    {
        std::lock_guard lock(m_lock);
        if (m_reaped)
            return m_exitCode;
    }
    siginfo_t info {};
    while (::waitid(P_PID, m_pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
    std::lock_guard lock(m_lock);
    if (m_reaped)
        return m_exitCode;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    return Reap(status);
}

std::optional<int> CChildProcess::Poll()
{
    std::lock_guard lock(m_lock);
    if (m_reaped)
        return m_exitCode;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return std::nullopt;
    return Reap(status);
}

namespace {

std::optional<CLaunchedProcess> Launch(const QString& applicationPath, const QString& commandLine,
    ChildInput input, COutputEdit* edit, bool* pipeFailed)
{
    QString program = applicationPath;
    if (!applicationPath.isEmpty()) {
        const std::optional<QString> existing = ExistingApplication(applicationPath, edit);
        if (!existing)
            return std::nullopt;
        program = *existing;
    }
    QStringList arguments = SplitCommandLine(commandLine);
    if (arguments.isEmpty() && !program.isEmpty())
        arguments.append(program);
    if (arguments.isEmpty()) {
        WriteText(edit, u"Cannot execute an empty command line\r\n"_s);
        return std::nullopt;
    }
    const bool searchPath = program.isEmpty();
    if (searchPath)
        program = arguments.first();

    int outputEnds[2] = { -1, -1 };
    int inputEnds[2] = { -1, -1 };
    if (!MakePipe(outputEnds)) {
        WriteText(edit, u"System Error: Stdout pipe creation failed\r\n"_s);
        if (pipeFailed)
            *pipeFailed = true;
        return std::nullopt;
    }
    EnlargePipe(outputEnds[0]);
    if (input == ChildInput::Pipe && !MakePipe(inputEnds)) {
        WriteText(edit, u"System Error: Stdin pipe creation failed\r\n"_s);
        if (pipeFailed)
            *pipeFailed = true;
        CloseIfOpen(outputEnds[0]);
        CloseIfOpen(outputEnds[1]);
        return std::nullopt;
    }
    std::vector<QByteArray> argv;
    for (const QString& argument : arguments)
        argv.push_back(QFile::encodeName(argument));
    pid_t pid = -1;
    // The child starts in the program's current folder.
    QString folder = QDir::currentPath();
    const int error = SpawnSettings(outputEnds[1], inputEnds[0])
                          .Spawn(QFile::encodeName(program), searchPath, argv, &pid);
    CloseIfOpen(outputEnds[1]);
    CloseIfOpen(inputEnds[0]);
    if (error != 0) {
        WriteText(
            edit, u"Cannot run \"%1\": %2\r\n"_s.arg(program, QString::fromLocal8Bit(std::strerror(error))));
        CloseIfOpen(outputEnds[0]);
        CloseIfOpen(inputEnds[1]);
        return std::nullopt;
    }
    return CLaunchedProcess { std::make_shared<CChildProcess>(pid), outputEnds[0], inputEnds[1],
        std::move(folder) };
}

} // namespace

std::optional<CLaunchedProcess> LaunchProcess(const QString& applicationPath, const QString& commandLine,
    ChildInput input, COutputEdit* edit, bool* pipeFailed)
{
    if (pipeFailed)
        *pipeFailed = false;
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_RELEASE_FILE_LOCKS);
    std::optional<CLaunchedProcess> process = Launch(applicationPath, commandLine, input, edit, pipeFailed);
    // Nothing started: the documents take their locks back at once.
    if (!process)
        AcquireFileLocksLater();
    return process;
}

CProcessJob::CProcessJob(std::shared_ptr<CChildProcess> child, COutputEdit* edit)
    : m_child(std::move(child))
    , m_edit(edit)
{
}

void CProcessJob::Stop()
{
    m_child->Kill();
    // Posted: Stop runs under the job list's lock, which a writer that
    // waits for the user-interface thread may need.
    PostOutputText(u"Process terminated\r\n"_s, OUTPUT_APPEND_FRESH_LINE, m_edit);
}

int RunProcess(const CRunProcessRequest& request)
{
    bool pipeFailed = false;
    std::optional<CLaunchedProcess> process = LaunchProcess(
        request.applicationPath, request.commandLine, ChildInput::None, request.edit, &pipeFailed);
    if (!process)
        return pipeFailed ? RunProcessPipeFailed : -1;
    CProcessJob* job = TrackChild(*process, request);
    if (request.captureFile || !request.asynchronous)
        return FollowChild(*process, request, job);
    std::thread([process = *process, request, job] {
        const int exitCode = FollowChild(process, request, job);
        if (request.finished)
            request.finished(exitCode);
        if (!request.completionScript.isEmpty())
            InvokeScriptFunction(request.completionFunction, request.completionScript, nullptr);
    }).detach();
    return 0;
}

void StreamPipeToOutput(COutputEdit* edit, int output, const QString& folder)
{
    CUtf8StreamDecoder decoder;
    ReadPipe(output, [&](QByteArrayView piece) {
        const QString text = decoder.Decode(piece);
        if (!text.isEmpty())
            WriteCommandOutput(text, folder, edit);
    });
    if (const QString rest = decoder.Finish(); !rest.isEmpty())
        WriteCommandOutput(rest, folder, edit);
    AcquireFileLocksLater();
}

void CapturePipeToFile(int output, QIODevice& file)
{
    ReadPipe(output, [&](QByteArrayView piece) { file.write(piece.data(), piece.size()); });
    AcquireFileLocksLater();
}
