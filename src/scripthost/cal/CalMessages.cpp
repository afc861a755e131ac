/*
 * Each report is kept in the log first and then written out, plain or with its file and line.
 */
#include "scripthost/cal/CalMessages.h"

#include "base/OutputWriter.h"

void CCALMessageLog::Report(const QString& message)
{
    m_messages << message;
    WriteOutputText(message);
}

void CCALMessageLog::ReportAt(const QString& message, int line, const QString& path)
{
    m_messages << FormatFileLineMessage(message, line, path);
    ReportFileLineMessage(message, line, path);
}
