#include "platform/CrashHandler.h"

#include "platform/SignalSafeText.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int FatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
constexpr int MaxFrames = 64;
// The backtrace's frame of the instruction the signal interrupted, after the
// handler's own and the signal trampoline's.
constexpr int InterruptedFrame = 2;
// Room for the backtrace, the rescue's buffers and a fault inside a step.
constexpr std::size_t AlternateStackSize = 512 * 1024;
// Seconds the handler may take before an alarm ends the process.
constexpr unsigned Watchdog = 60;

std::atomic<int> g_logFd { -1 };
// Paths and rescue are published whole and never freed: the handler may be
// reading the one before while the UI thread sets the next.
std::atomic<const char*> g_reportPath { nullptr };
std::atomic<CrashRescue> g_rescue { nullptr };
std::atomic<long> g_utcOffset { 0 };
std::atomic<pid_t> g_handlingThread { 0 };
sigjmp_buf g_stepJump;
volatile sig_atomic_t g_stepArmed = 0;

pid_t CurrentThread() noexcept
{
    return pid_t(::syscall(SYS_gettid));
}

void SetAction(int signal, void (*handler)(int, siginfo_t*, void*)) noexcept
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    if (handler) {
        action.sa_sigaction = handler;
        // Not deferred: a fault inside the handler comes back here, where
        // the guard decides (a step is left, anything else ends it all).
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    } else {
        action.sa_handler = SIG_DFL;
    }
    ::sigaction(signal, &action, nullptr);
}

[[noreturn]] void EndWith(int signal) noexcept
{
    for (const int each : FatalSignals)
        SetAction(each, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void WriteHeader(int signal, const siginfo_t* info) noexcept
{
    char buffer[512];
    SignalSafeText line(buffer, sizeof buffer, g_logFd.load());
    AppendLocalTime(line, false);
    line.Text(" Crash: signal ").Decimal(unsigned(signal)).Text(" (").Text(SignalName(signal)).Text(")");
    if (info && signal != SIGABRT)
        line.Text(" at address ").Hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    line.Text(" in thread ").Decimal(unsigned(CurrentThread())).Text("\n");
}

// One line per frame: the address, the file it lies in with the offset that
// `addr2line -f -C -e <file> <offset>` takes, and the nearest exported
// function with the distance to it.
void WriteBacktrace(void* const* frames, int count) noexcept
{
    char buffer[4096];
    SignalSafeText text(buffer, sizeof buffer, g_logFd.load());
    text.Text("Backtrace (addr2line -f -C -e <file> <offset> gives the source line):\n");
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        text.Text("  #").Decimal(unsigned(i)).Text(" ").Hex(address);
        // Past the handler, the trampoline and the interrupted instruction, a
        // frame's address is where its call returns to, which may be the next
        // function's first byte after a call that never returns.
        const std::uintptr_t lookup = i > InterruptedFrame ? address - 1 : address;
        Dl_info where = {};
        if (::dladdr(reinterpret_cast<void*>(lookup), &where) && where.dli_fname) {
            text.Text(" ").Text(where.dli_fname).Text(" +");
            text.Hex(address - reinterpret_cast<std::uintptr_t>(where.dli_fbase));
            if (where.dli_sname) {
                text.Text(" ").Text(where.dli_sname).Text("+");
                text.Hex(address - reinterpret_cast<std::uintptr_t>(where.dli_saddr));
            }
        }
        text.Text("\n");
    }
}

void AppendReport(int signal) noexcept
{
    const char* path = g_reportPath.load();
    if (!path)
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    {
        char buffer[128];
        SignalSafeText line(buffer, sizeof buffer, fd);
        AppendLocalTime(line, false);
        line.Text(" signal ").Decimal(unsigned(signal)).Text(" (").Text(SignalName(signal)).Text(")\n");
    }
    ::close(fd);
}

extern "C" void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    const pid_t self = CurrentThread();
    pid_t first = 0;
    if (!g_handlingThread.compare_exchange_strong(first, self)) {
        if (first != self) {
            // Another thread is writing its report; it ends the process.
            for (;;)
                ::pause();
        }
        if (g_stepArmed) {
            g_stepArmed = 0;
            ::siglongjmp(g_stepJump, 1);
        }
        EndWith(signal);
    }
    const int savedErrno = errno;
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(Watchdog);
    void* frames[MaxFrames];
    const int count = ::backtrace(frames, MaxFrames);
    WriteHeader(signal, info);
    // The user's text before the symbols: should looking them up fail, the
    // copies are written already.
    if (const CrashRescue rescue = g_rescue.load())
        rescue(signal);
    WriteBacktrace(frames, count);
    AppendReport(signal);
    errno = savedErrno;
    EndWith(signal);
}

struct CivilDate {
    long long year;
    int month; // 1-12
    int day; // 1-31
};

// The proleptic Gregorian date of a count of days since 1970-01-01.
CivilDate CivilFromDays(long long days) noexcept
{
    days += 719468; // from 0000-03-01, so that a leap day ends each year

    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    CivilDate civil;
    civil.day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    civil.month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    civil.year = yearOfEra + era * 400 + (civil.month <= 2 ? 1 : 0);
    return civil;
}

void NoteUtcOffset()
{
    g_utcOffset = QDateTime::currentDateTime().offsetFromUtc();
}

} // namespace

void InstallCrashHandler()
{
    static bool installed = false;
    NoteUtcOffset();
    if (installed)
        return;
    installed = true;
    // The first call loads the unwinder; inside the handler that would allocate.
    void* frame[1];
    ::backtrace(frame, 1);
    // Kept for the life of the process.
    stack_t stack = {};
    stack.ss_sp = new char[AlternateStackSize];
    stack.ss_size = AlternateStackSize;
    ::sigaltstack(&stack, nullptr);
    for (const int signal : FatalSignals)
        SetAction(signal, OnFatalSignal);
}

void SetCrashLogFile(const QString& path)
{
    NoteUtcOffset();
    int fd = -1;
    if (!path.isEmpty())
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const int previous = g_logFd.exchange(fd);
    if (previous >= 0)
        ::close(previous);
}

void SetCrashReportFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    char* copy = nullptr;
    if (!path.isEmpty()) {
        copy = new char[std::size_t(name.size()) + 1];
        std::copy_n(name.constData(), name.size() + 1, copy);
    }
    g_reportPath = copy;
}

void SetCrashRescue(CrashRescue rescue)
{
    g_rescue = rescue;
}

int CrashLogDescriptor() noexcept
{
    return g_logFd.load();
}

bool RunCrashStep(void (*step)(void*), void* context) noexcept
{
    if (g_handlingThread.load() != CurrentThread()) {
        step(context);
        return true;
    }
    if (sigsetjmp(g_stepJump, 1) != 0)
        return false;
    g_stepArmed = 1;
    step(context);
    g_stepArmed = 0;
    return true;
}

const char* SignalName(int signal) noexcept
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void AppendLocalTime(
    SignalSafeText& text, bool withOffset, char dateTimeSeparator, char timeSeparator) noexcept
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long offset = g_utcOffset.load();
    const long long local = (long long)now.tv_sec + offset;
    const long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const long long second = local - days * 86400;
    const CivilDate date = CivilFromDays(days);
    text.Decimal(std::uint64_t(date.year), 4).Text("-").Decimal(unsigned(date.month), 2).Text("-");
    text.Decimal(unsigned(date.day), 2).Bytes(&dateTimeSeparator, 1);
    text.Decimal(unsigned(second / 3600), 2).Bytes(&timeSeparator, 1);
    text.Decimal(unsigned(second / 60 % 60), 2).Bytes(&timeSeparator, 1).Decimal(unsigned(second % 60), 2);
    if (withOffset) {
        const long magnitude = offset < 0 ? -offset : offset;
        text.Text(offset < 0 ? "-" : "+").Decimal(unsigned(magnitude / 3600), 2).Text(":");
        text.Decimal(unsigned(magnitude / 60 % 60), 2);
    }
}

} // namespace platform
