#pragma once

#include "base/TrackedJob.h"
#include "platform/automation/DispatchRef.h"

class CScriptSite;

// The live-job entry of a script that runs on a worker thread of its own, so
// that the Stop command and the main window's close handler can stop it. It
// holds a reference to the site; the worker deletes it when it finishes (under
// the job list's lock, only when it is still alive), or whoever stops the job
// does. Deleted (always under the job list's lock), it clears the site's
// pointer to it, so the worker never deletes another job that took its
// memory. Any thread.
class CRunningScriptEntry final : public CTrackedJob {
public:
    explicit CRunningScriptEntry(platform::DispatchRef<CScriptSite> site);
    ~CRunningScriptEntry() override;

    // Stops the script; the worker then ends by itself. Runs with the job
    // list's lock held, so it signals and does not wait for the worker.
    void Stop() override;

    CScriptSite* Site() const { return m_site.get(); }

private:
    platform::DispatchRef<CScriptSite> m_site;
};
