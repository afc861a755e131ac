#include "text/SearchMessages.h"

#include "base/OutputWriter.h"

using namespace Qt::StringLiterals;

// Both go to the default output, written as given (the texts end their own
// lines) and brought forward.
void ReportSearchExpressionError(const QString& reason, const QString& pattern)
{
    WriteOutputText(
        u"Error: expression %1 is not valid in the regular expression:\r\n\t%2\r\n"_s.arg(reason, pattern),
        OUTPUT_APPEND_INSERT, nullptr, 1);
}

void ReportSearchFailure(const QString& reason)
{
    WriteOutputText(
        u"Regular expression %1 - expression may be badly formed or too complex.\r\n"_s.arg(reason),
        OUTPUT_APPEND_INSERT, nullptr, 1);
}
