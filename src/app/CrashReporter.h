#pragma once

#include <QStringList>
#include <vector>

class CMultiDocTemplate;

// The program's side of the crash handler (platform/CrashHandler.h): where
// its report, backtrace and copies go in the data folder, and what the next
// start learns from the report. UI thread only.

// Installs the handler and points it at the data folder's log and crash
// report ("Crash report.txt").
void InstallCrashReporter();
// Once documents exist: the copies of unsaved text go with the session
// backups, named for these kinds; the log and report follow a data folder
// that moved since the installation.
void PrepareCrashCopies(const std::vector<CMultiDocTemplate*>& kinds);
// At the end, before the documents go: a crash after it writes no copies.
void StopCrashCopies();
// The crashes the report tells of since it was last taken, oldest first,
// each as "<time> signal 11 (SIGSEGV)"; the report is emptied.
QStringList TakeCrashReport();
