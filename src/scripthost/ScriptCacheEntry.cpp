#include "scripthost/ScriptCacheEntry.h"

#include "base/OutputWriter.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

bool IsPagePath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = path.mid(dot);
    return extension == u".html" || extension == u".htm";
}

// Cached engines live on the user-interface thread, which outlives every
// caller; an entry made on a worker would leave its engine on a thread that
// ends, so such entries own no engine and every call there gets a clone.
std::thread::id OwnerThreadFor()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() != QThread::currentThread())
        return {};
    return std::this_thread::get_id();
}

} // namespace

CScriptCacheEntry::CScriptCacheEntry(const QString& path)
    : m_ownerThread(OwnerThreadFor())
    , m_isPage(IsPagePath(path))
    , m_path(path)
    , m_nativePath(QFile::encodeName(PathHelpers::NormalizeSeparators(path)))
{
}

CScriptCacheEntry::~CScriptCacheEntry()
{
    ReleaseScript();
}

bool CScriptCacheEntry::HasSite() const
{
    SingleLock guard(const_cast<CriticalSection&>(m_lock));
    return static_cast<bool>(m_site);
}

void CScriptCacheEntry::ResetIds()
{
    doCommandId = doUpdateId = onEventId = onNotifyId = Unresolved;
}

void CScriptCacheEntry::ReleaseScript()
{
    DispatchRef<CScriptSite> site;
    {
        SingleLock guard(m_lock);
        site = std::move(m_site);
        m_reloadPending = false;
        ResetIds();
    }
    if (site)
        site->CloseEngine();
}

CScriptUse CScriptCacheEntry::GetScriptDispatch()
{
    if (IsTraceScripts())
        ReportFileLineMessage(u" - running script"_s, 0, m_path);
    if (m_path.isEmpty()) {
        WriteOutputText(
            u"Warning: script path is empty - no script will be executed\r\n"_s, OUTPUT_APPEND_TEXT);
        return {};
    }
    if (!ScriptFileIsThere()) {
        WriteOutputText(
            u"Warning: script path, \"%1\", is invalid - no script will be executed\r\n"_s.arg(m_path),
            OUTPUT_APPEND_TEXT);
        return {};
    }
    SingleLock guard(m_lock);
    if (m_isPage) {
        ResetIds();
        // A page's script comes from the web edit view that shows the page
        // (FindWebEditForPath) once browser views exist.
        return {};
    }
    BeforeGetScript();
    if (!IsOwnerThread())
        return TemporaryUse();
    return UseOnOwnerThread();
}

bool CScriptCacheEntry::ScriptFileIsThere() const
{
    // The file where the path names it, else the full lookup (which also
    // matches the path's folders without regard to case).
    struct stat status { };
    if (!m_nativePath.isEmpty() && ::stat(m_nativePath.constData(), &status) == 0 && S_ISREG(status.st_mode))
        return true;
    return ResolveScriptFile(m_path).has_value();
}

bool CScriptCacheEntry::LoadSite()
{
    m_site = DispatchRef<CScriptSite>(new CScriptSite);
    if (!m_site->LoadScriptFile(*ResolveScriptFile(m_path))) {
        m_site.Reset();
        ResetIds();
        return false;
    }
    ResetIds();
    m_site->Run();
    return true;
}

CScriptUse CScriptCacheEntry::UseOnOwnerThread()
{
    CScriptUse use;
    if (m_reloadPending)
        ReleaseScript();
    if (!m_site) {
        LoadSite();
        use.reloaded = true;
        if (!m_site)
            return use;
    }
    m_site->ClearInterrupted();
    m_site->WaitForStart();
    use.engine = m_site->ConnectedEngine();
    use.site = m_site;
    if (use.engine || !m_site->RootScript() || m_site->EngineCreationFailed())
        return use;
    // The cached engine gave up (the script closed it): run a fresh copy for
    // this call and load the cached one again next time.
    m_reloadPending = true;
    CScriptUse fresh = TemporaryUse();
    fresh.reloaded = true;
    return fresh;
}

CScriptUse CScriptCacheEntry::TemporaryUse() const
{
    CScriptUse use;
    use.isTemporary = true;
    if (const std::optional<QString> file = ResolveScriptFile(m_path))
        use.site = CScriptSite::LoadAndRun(*file);
    use.engine = use.site ? use.site->ConnectedEngine() : nullptr;
    return use;
}
