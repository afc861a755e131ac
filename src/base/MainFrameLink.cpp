/*
 * Keeps one process-wide link to the registered main window and routes calls and messages through
 * it. Constructing a registration publishes its message target and typed requests, and destroying
 * it withdraws them unless a newer one has taken over. Messages first fetch the target handle and
 * then work on that copy, so they may start on other threads; direct calls use a plain pointer and
 * stay on the user-interface thread.
 */
#include "base/MainFrameLink.h"

#include "base/MainFrameRequests.h"
#include "platform/Sync.h"

#include <QString>
#include <atomic>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

platform::Guarded<platform::TargetHandle> g_target;
std::atomic<bool> g_shuttingDown { false };
CMainFrameRequests* g_requests = nullptr; // UI thread; belongs to g_target

} // namespace

CMainFrameRegistration::CMainFrameRegistration(
    QObject* owner, CMainFrameRequests& requests, LowerRequestDispatch lower)
    : m_target(owner,
        [&requests, lower](platform::MessageId id, platform::WParam wParam, platform::LParam lParam,
            platform::RecordPtr record) {
            try {
                // The lower layer gets the record by reference, so when it gives no answer the
                // same record goes on to the main dispatch.
                if (lower) {
                    if (const std::optional<platform::MessageResult> answer
                        = lower(id, wParam, lParam, record))
                        return *answer;
                }
                return DispatchMainFrameRequest(requests, id, wParam, lParam, record);
            } catch (const std::exception& error) {
                // Said where the user looks; the hub traces it and answers 0.
                requests.SetStatusText(u"Error: %1"_s.arg(QString::fromLocal8Bit(error.what())));
                throw;
            }
        })
{
    g_target.Set(m_target.Handle());
    g_requests = &requests;
}

CMainFrameRegistration::~CMainFrameRegistration()
{
    // If A registers, then B, and A ends, the stored handle is B's and stays. When B ends the link
    // is empty; A does not come back.
    if (g_target.Get() != m_target.Handle())
        return;
    g_target.Set({});
    g_requests = nullptr;
}

CMainFrameRequests& MainFrameRequests()
{
    // Its default bodies do nothing, so callers need no null test.
    static CMainFrameRequests none;
    Q_ASSERT(platform::MessageHub::Instance().IsUiThread());
    // An owner that went before its registration took its target along.
    return g_requests && HasMainFrame() ? *g_requests : none;
}

platform::TargetHandle GetMainFrameTarget()
{
    return g_target.Get();
}

bool HasMainFrame()
{
    const platform::TargetHandle target = GetMainFrameTarget();
    return !target.IsNull() && target.Hub()->IsAlive(target);
}

void SetMainFrameShuttingDown(bool shuttingDown)
{
    g_shuttingDown.store(shuttingDown);
}

bool IsMainFrameShuttingDown()
{
    return g_shuttingDown.load();
}

platform::MessageResult SendMainFrameMessage(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam)
{
    const platform::TargetHandle target = GetMainFrameTarget();
    if (target.IsNull())
        return 0;
    // The shutdown flag does not stop a send, unlike a post.
    return target.Hub()->Send(target, id, wParam, lParam);
}

bool PostMainFrameMessage(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, platform::RecordPtr record)
{
    const platform::TargetHandle target = GetMainFrameTarget();
    if (target.IsNull() || IsMainFrameShuttingDown())
        return false; // the record is freed as it goes out of scope
    return target.Hub()->Post(target, id, wParam, lParam, std::move(record));
}
