#pragma once

#include "platform/Sync.h"
#include "platform/automation/DispatchRef.h"
#include "platform/script/ScriptEngine.h"
#include "scripthost/ScriptSite.h"

#include <QString>
#include <atomic>
#include <thread>

// The site a call runs in: the entry's cached site, or a temporary one made
// for this call (a clone on another thread, or a fresh load when the cached
// engine gave up). Holding it keeps the site alive for the call.
struct CScriptUse {
    platform::DispatchRef<CScriptSite> site;
    platform::ScriptEngine* engine = nullptr;
    bool isTemporary = false;
    bool reloaded = false; // the script was (re)loaded by this use

    explicit operator bool() const noexcept { return engine != nullptr; }
};

// The cached script of one path: the file is parsed and its engine started
// once, then called many times, with the identifiers of DoCommand, DoUpdate,
// OnEvent and OnNotify remembered until the script is loaded again. The
// engine is used only on the owner thread (the user-interface thread); a
// caller on any other thread gets a clone for one call. `lock` is held from
// the start of a load to the moment the site is handed out (re-entrant,
// because starting an engine pumps messages). Entries live in the script
// cache (ScriptCache.h) until the clean-up; document templates and workspace
// views keep entries of their own and override BeforeGetScript.
class CScriptCacheEntry {
public:
    static constexpr platform::ScriptFunctionId Unresolved = -10000;

    explicit CScriptCacheEntry(const QString& path);
    virtual ~CScriptCacheEntry();
    CScriptCacheEntry(const CScriptCacheEntry&) = delete;
    CScriptCacheEntry& operator=(const CScriptCacheEntry&) = delete;

    // The site to call, loading or reloading the script as needed; an empty
    // use (with its reason written to the output panel) when there is none.
    CScriptUse GetScriptDispatch();
    // Closes the engine and forgets the identifiers; the next use loads again.
    void ReleaseScript();
    // The file changed: the next use drops the engine and loads the file again.
    void MarkReloadPending() { m_reloadPending = true; }

    const QString& Path() const { return m_path; }
    bool IsPage() const { return m_isPage; }
    bool HasSite() const;
    bool IsOwnerThread() const { return std::this_thread::get_id() == m_ownerThread; }

    // Cached identifiers; only meaningful for the cached site's engine.
    platform::ScriptFunctionId doCommandId = Unresolved;
    platform::ScriptFunctionId doUpdateId = Unresolved;
    platform::ScriptFunctionId onEventId = Unresolved;
    platform::ScriptFunctionId onNotifyId = Unresolved;

protected:
    // Called before the entry looks at its script; the base does nothing.
    virtual void BeforeGetScript() { }

private:
    void ResetIds();
    bool LoadSite();
    CScriptUse UseOnOwnerThread();
    // A site of its own for one call, on the calling thread.
    CScriptUse TemporaryUse() const;
    // Whether the script's file is there, as ResolveScriptFile would say.
    bool ScriptFileIsThere() const;

    platform::CriticalSection m_lock;
    const std::thread::id m_ownerThread;
    std::atomic<bool> m_reloadPending { false };
    const bool m_isPage;
    const QString m_path;
    // m_path with '/' separators in the system's encoding: checked before
    // every call, which for the commands of an idle update is many times a
    // second, without the text conversion a file-info object makes each time.
    const QByteArray m_nativePath;
    platform::DispatchRef<CScriptSite> m_site; // guarded by m_lock
};
