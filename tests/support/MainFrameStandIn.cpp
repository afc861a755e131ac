/*
 * Keeps each written record's text in a list guarded by one mutex, so a reader on another thread
 * copies a complete list, and passes map file requests straight to OpenMapFileObject.
 */
#include "support/MainFrameStandIn.h"

#include "base/OutputWriter.h"
#include "stores/MapFileStore.h"

void CMainFrameStandIn::WriteOutput(bool, const COutputTextRecord& record)
{
    std::lock_guard guard(m_lock);
    m_output << record.text;
}

bool CMainFrameStandIn::OpenMapFile(COpenMapFileRequest& request)
{
    return OpenMapFileObject(request);
}

QStringList CMainFrameStandIn::OutputTexts() const
{
    std::lock_guard guard(m_lock);
    return m_output;
}

void CMainFrameStandIn::ForgetOutput()
{
    std::lock_guard guard(m_lock);
    m_output.clear();
}
