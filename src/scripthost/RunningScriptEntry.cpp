/*
 * Links a job-list entry with its script site, passing stop requests on and unregistering the
 * entry when it is destroyed.
 */
#include "scripthost/RunningScriptEntry.h"

#include "scripthost/ScriptSite.h"

CRunningScriptEntry::CRunningScriptEntry(platform::DispatchRef<CScriptSite> site)
    : m_site(std::move(site))
{
}

CRunningScriptEntry::~CRunningScriptEntry()
{
    if (m_site)
        m_site->ForgetRunningEntry(this);
}

void CRunningScriptEntry::Stop()
{
    if (m_site)
        m_site->ForceStopScript();
}
