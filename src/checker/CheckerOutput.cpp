/*
 * Funnels the check's texts into the shared output writers; the three functions differ in the
 * append mode, line for HTML findings and plain text for the others.
 */
#include "checker/CheckerOutput.h"

#include "base/OutputWriter.h"

namespace {

constexpr int ShowPanel = 1;

} // namespace

void WriteCheckText(const QString& text)
{
    WriteOutputText(text, OUTPUT_APPEND_TEXT, nullptr, ShowPanel);
}

void ReportHtmlFinding(const QString& message, int line, const QString& path)
{
    ReportFileLineMessage(message, line, path, OUTPUT_APPEND_LINE, nullptr, ShowPanel);
}

void ReportScriptFinding(const QString& message, int line, const QString& path)
{
    ReportFileLineMessage(message, line, path, OUTPUT_APPEND_TEXT, nullptr, ShowPanel);
}
