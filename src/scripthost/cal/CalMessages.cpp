#include "scripthost/cal/CalMessages.h"

#include "base/OutputWriter.h"

void CCALMessageLog::Report(const QString& message)
{
    m_messages << message;
    WriteOutputText(message);
}
