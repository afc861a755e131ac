#pragma once

#include <QString>

namespace platform {

class SignalSafeText;

// What the program does on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT): a line naming the signal and a backtrace go to the log, the
// rescue (the copies of unsaved text) runs, a line goes to the crash report
// that the next start reads, and the signal is raised again with its default
// action, so the process ends as it would have (core dump included). The
// handler allocates nothing and takes no lock: the files are opened or named
// beforehand, the backtrace machinery is loaded at installation, and the
// handler of the thread that installed it (the UI thread) runs on a stack of
// its own, so that a stack overflow there is caught too. A fault inside the
// handler ends the process with the default action (no second round), except
// inside a RunCrashStep, which only that step loses. When a second thread
// crashes meanwhile, it waits for the first to end the process; a handler
// that takes too long is ended by an alarm.
void InstallCrashHandler();

// The log the handler appends to, opened now; empty for none.
void SetCrashLogFile(const QString& path);
// The file that gets one line per crash ("<time> signal 11 (SIGSEGV)"),
// created by the handler.
void SetCrashReportFile(const QString& path);
// Called inside the handler, after the log's first line: async-signal-safe
// code only.
using CrashRescue = void (*)(int signal);
void SetCrashRescue(CrashRescue rescue);

// ---- for a rescue, inside the handler ----
// The log's file descriptor, -1 without one.
int CrashLogDescriptor() noexcept;
// Runs `step`; a fault inside it ends only the step, which gives false.
// Outside the handler the step simply runs.
bool RunCrashStep(void (*step)(void* context), void* context) noexcept;
// "SIGSEGV" and the like; "signal" for others.
const char* SignalName(int signal) noexcept;
// The local time now, as "2026-12-14T21:09:18", with the offset to UTC
// ("+01:00") when asked; `dateTimeSeparator` and `timeSeparator` replace
// 'T' and ':' (a folder name cannot hold ':' everywhere).
void AppendLocalTime(
    SignalSafeText& text, bool withOffset, char dateTimeSeparator = 'T', char timeSeparator = ':') noexcept;

} // namespace platform
