#pragma once

#include <QString>

// The program-wide switch under which Java parses made for scripts write
// their syntax errors to the output panel: on at start-up; a reader that
// parses sources on the output panel's behalf turns it off meanwhile. Any
// thread.
bool ReportParseErrors() noexcept;
void SetReportParseErrors(bool report) noexcept;

// Writes "File \"path\" Line n: message" to the output panel once for a line
// beyond the last one reported, which it then becomes. False when nothing
// was written (an empty path, the switch off, or a line already passed).
bool ReportJavaSyntaxError(const QString& path, int line, int& lastErrorLine, const QString& message);
