#include "support/MainFrameStandIn.h"

#include "base/OutputWriter.h"

void CMainFrameStandIn::WriteOutput(bool, const COutputTextRecord& record)
{
    std::lock_guard guard(m_lock);
    m_output << record.text;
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
