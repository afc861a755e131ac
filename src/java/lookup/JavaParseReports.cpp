#include "java/lookup/JavaParseReports.h"

#include "base/OutputWriter.h"

#include <atomic>

namespace {

std::atomic<bool> g_reportParseErrors { true };

} // namespace

bool ReportParseErrors() noexcept
{
    return g_reportParseErrors.load();
}

void SetReportParseErrors(bool report) noexcept
{
    g_reportParseErrors.store(report);
}

bool ReportJavaSyntaxError(const QString& path, int line, int& lastErrorLine, const QString& message)
{
    if (!ReportParseErrors() || path.isEmpty() || line <= lastErrorLine)
        return false;
    lastErrorLine = line;
    ReportFileLineMessage(message, line, path);
    return true;
}
