#pragma once

#include "base/ParseErrorReports.h"

#include <QString>

// Writes "File \"path\" Line n: message" to the output panel once for a line
// beyond the last one reported, which it then becomes. False when nothing
// was written (an empty path, the switch off, or a line already passed).
bool ReportJavaSyntaxError(const QString& path, int line, int& lastErrorLine, const QString& message);
