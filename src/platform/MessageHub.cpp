/*
 * Delivers numbered messages to registered handlers on the UI thread. Post() and a worker's Send()
 * queue a message and post a wake event, on which DispatchOne() takes the oldest message and calls
 * its handler; Send() on the UI thread calls the handler directly. A worker's Send() blocks until
 * its SendState is completed, so code that removes a send from the queue must complete it. The
 * mutex guards the queue, the targets and the shutdown flag, and is not held while a handler runs.
 */
#include "platform/MessageHub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <optional>
#include <thread>

namespace platform {

namespace {

const QEvent::Type WakeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// How often a pumping wait looks at its condition when no event wakes it.
constexpr int PumpingPollMs = 5;

} // namespace

// Receives one wake event per queued message on the UI thread.
class HubReceiver final : public QObject {
public:
    explicit HubReceiver(MessageHub& hub)
        : m_hub(hub)
    {
    }

    bool event(QEvent* event) override
    {
        if (event->type() != WakeEventType)
            return QObject::event(event);
        m_hub.DispatchOne();
        return true;
    }

private:
    MessageHub& m_hub;
};

// A worker's blocking send waits here for the UI thread's answer.
struct MessageHub::SendState {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false; // guarded by mutex
    MessageResult result = 0; // guarded by mutex

    void Complete(MessageResult value)
    {
        {
            std::lock_guard lock(mutex);
            done = true;
            result = value;
        }
        answered.notify_all();
    }

    MessageResult Wait()
    {
        std::unique_lock lock(mutex);
        // The condition also covers an answer that came before the wait began, and wake-ups
        // without one.
        answered.wait(lock, [this] { return done; });
        return result;
    }
};

struct MessageHub::QueuedMessage {
    quint64 target = 0;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    RecordPtr record; // posts only
    std::shared_ptr<SendState> send; // sends only
};

MessageHub& MessageHub::Instance()
{
    // Never destroyed: worker threads may still hold handles while the
    // process exits, after Qt's objects are gone.
    static MessageHub* hub = new MessageHub;
    return *hub;
}

MessageHub::MessageHub()
    : m_receiver(new HubReceiver(*this))
{
    // Wake events must arrive on the application's thread, even if a worker creates the hub.
    // Without an application the receiver stays on the creating thread, which then counts as the
    // UI thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        m_receiver->moveToThread(app->thread());
    // Serves RunOnUiThread(): lParam carries the address of the caller's function, and the answer
    // 1 tells a completed run from the 0 of a failed send.
    m_workTarget = Register(nullptr, [](MessageId, WParam, LParam lParam, RecordPtr) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return MessageResult(1);
    });
}

MessageHub::~MessageHub()
{
    Shutdown();
    delete m_receiver;
}

bool MessageHub::IsUiThread() const
{
    return QThread::currentThread() == m_receiver->thread();
}

TargetHandle MessageHub::Register(QObject* owner, MessageHandler handler)
{
    quint64 id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        // The flag lets LiveHandler() tell a target whose owner is gone from one registered
        // without an owner.
        m_targets.emplace(
            id, Target { owner, owner != nullptr, std::make_shared<MessageHandler>(std::move(handler)) });
    }
    // The direct connection unregisters the target during the owner's destruction, on the
    // destroying thread, instead of at some later event.
    if (owner)
        QObject::connect(
            owner, &QObject::destroyed, m_receiver, [this, id] { Unregister(id); }, Qt::DirectConnection);
    return TargetHandle(this, id);
}

void MessageHub::Unregister(quint64 id)
{
    std::vector<QueuedMessage> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_targets.erase(id);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->target == id) {
                dropped.push_back(std::move(*it));
                it = m_queue.erase(it);
            } else
                ++it;
        }
    }
    // Waiting senders are answered and records freed outside the lock: a
    // record's destructor may post again.
    for (QueuedMessage& message : dropped) {
        if (message.send)
            message.send->Complete(0);
    }
}

bool MessageHub::IsAlive(TargetHandle target) const
{
    if (target.Hub() != this)
        return false;
    // The answer can be outdated on return if another thread unregisters the target; Enqueue()
    // checks again under its own lock.
    std::lock_guard lock(m_mutex);
    return !m_shuttingDown && m_targets.count(target.Id()) != 0;
}

std::shared_ptr<MessageHandler> MessageHub::LiveHandler(quint64 id) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_targets.find(id);
    if (m_shuttingDown || it == m_targets.end() || (it->second.hasOwner && !it->second.owner))
        return nullptr;
    // Sharing the handler keeps it alive through a call in which it unregisters its own target.
    return it->second.handler;
}

MessageResult MessageHub::CallHandler(const MessageHandler& handler, QueuedMessage& message)
{
    // Control enters program code from the event loop here: nothing may escape.
    try {
        return handler(message.id, message.wParam, message.lParam, std::move(message.record));
    } catch (const std::exception& error) {
        qWarning("Message %u failed: %s", message.id, error.what());
    } catch (...) {
        qWarning("Message %u failed", message.id);
    }
    return 0;
}

bool MessageHub::Enqueue(QueuedMessage message)
{
    {
        // Check and insertion share one lock, so nothing can join the queue after Shutdown() or
        // Unregister() has emptied it. A send added then could leave its worker waiting forever.
        std::lock_guard lock(m_mutex);
        if (m_shuttingDown || m_targets.count(message.target) == 0)
            return false;
        m_queue.push_back(std::move(message));
    }
    QCoreApplication::postEvent(m_receiver, new QEvent(WakeEventType));
    return true;
}

MessageResult MessageHub::Send(TargetHandle target, MessageId id, WParam wParam, LParam lParam)
{
    if (target.Hub() != this || target.IsNull())
        return 0;
    // Queueing here would block the thread that has to answer. The direct call also overtakes
    // posts still in the queue.
    if (IsUiThread()) {
        const auto handler = LiveHandler(target.Id());
        if (!handler)
            return 0;
        QueuedMessage message { target.Id(), id, wParam, lParam, nullptr, nullptr };
        return CallHandler(*handler, message);
    }
    // Shared with the queue entry, because the sender may return while Complete() is still
    // notifying.
    auto state = std::make_shared<SendState>();
    if (!Enqueue({ target.Id(), id, wParam, lParam, nullptr, state }))
        return 0;
    return state->Wait();
}

bool MessageHub::Post(TargetHandle target, MessageId id, WParam wParam, LParam lParam, RecordPtr record)
{
    if (target.Hub() != this || target.IsNull())
        return false;
    return Enqueue({ target.Id(), id, wParam, lParam, std::move(record), nullptr });
}

void MessageHub::DispatchOne()
{
    std::optional<QueuedMessage> message;
    std::shared_ptr<MessageHandler> handler;
    {
        std::lock_guard lock(m_mutex);
        // Unregister() and TakePosted() remove messages but not their wake events. After three
        // posts with one taken, three events arrive: two dispatch and the third finds the queue
        // empty.
        if (m_queue.empty())
            return;
        message.emplace(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    handler = LiveHandler(message->target);
    const MessageResult result = handler ? CallHandler(*handler, *message) : 0;
    if (message->send)
        message->send->Complete(result);
}

std::vector<PostedMessage> MessageHub::TakePosted(TargetHandle target, MessageId id)
{
    std::vector<PostedMessage> taken;
    std::lock_guard lock(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        // Sends stay queued, since a worker is waiting for the handler's result.
        if (it->target == target.Id() && it->id == id && !it->send && target.Hub() == this) {
            taken.push_back({ it->id, it->wParam, it->lParam, std::move(it->record) });
            it = m_queue.erase(it);
        } else
            ++it;
    }
    return taken;
}

void MessageHub::Shutdown()
{
    std::deque<QueuedMessage> drained;
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
        // Swapped out so that senders are answered and records freed after the lock is released.
        drained.swap(m_queue);
    }
    for (QueuedMessage& message : drained) {
        if (message.send)
            message.send->Complete(0);
    }
}

bool MessageHub::RunOnUiThread(const std::function<void()>& work)
{
    if (IsUiThread()) {
        // Here an exception from the work reaches the caller, and the work runs even after
        // Shutdown(). From a worker, either case makes the function return false.
        work();
        return true;
    }
    // The address stays valid because Send() returns only after the work has run or been dropped.
    return Send(m_workTarget, 0, 0, reinterpret_cast<LParam>(&work)) == 1;
}

bool MessageHub::IsShuttingDown() const
{
    std::lock_guard lock(m_mutex);
    return m_shuttingDown;
}

bool MessageHub::WaitPumping(Event& event, WaitTime timeout)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return event.Wait(timeout);
    return WaitPumping([&event] { return event.TryWait(); }, timeout);
}

bool MessageHub::WaitPumping(const std::function<bool()>& done, WaitTime timeout)
{
    QElapsedTimer clock;
    clock.start();
    // Tested after the condition, so a zero timeout still succeeds when the condition already
    // holds.
    const auto expired = [&] { return timeout != Infinite && clock.elapsed() >= timeout.count(); };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        while (!done()) {
            if (expired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The timer only wakes the nested loop so that the condition is looked at
    // again when what it waits for was set by another thread.
    QTimer tick;
    // Each tick ends a wait for events: with a timeout of 12 ms, expiry is noticed at about 15 ms
    // unless a handler runs longer.
    tick.start(PumpingPollMs);
    while (!done()) {
        if (expired())
            return false;
        // Handlers can run inside this call, so the caller's state may change while it waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void MessageHub::PumpPending()
{
    // Delivers what is already posted, wake events included; neither call waits for more.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

MessageTarget::MessageTarget(QObject* owner, MessageHandler handler)
    : MessageTarget(owner, std::move(handler), MessageHub::Instance())
{
}

MessageTarget::MessageTarget(QObject* owner, MessageHandler handler, MessageHub& hub)
    : m_handle(hub.Register(owner, std::move(handler)))
{
}

MessageTarget::~MessageTarget()
{
    // Workers blocked in a queued send to this target are answered with 0.
    m_handle.Hub()->Unregister(m_handle.Id());
}

MessageResult SendMessage(TargetHandle target, MessageId id, WParam wParam, LParam lParam)
{
    return target.Hub() ? target.Hub()->Send(target, id, wParam, lParam) : 0;
}

bool PostMessage(TargetHandle target, MessageId id, WParam wParam, LParam lParam, RecordPtr record)
{
    return target.Hub() ? target.Hub()->Post(target, id, wParam, lParam, std::move(record)) : false;
}

} // namespace platform
