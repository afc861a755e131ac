#include "java/lookup/JavaParseReports.h"

#include "base/OutputWriter.h"

bool ReportJavaSyntaxError(const QString& path, int line, int& lastErrorLine, const QString& message)
{
    if (!ReportParseErrors() || path.isEmpty() || line <= lastErrorLine)
        return false;
    lastErrorLine = line;
    ReportFileLineMessage(message, line, path);
    return true;
}
