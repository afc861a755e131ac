#pragma once

#include "platform/Sync.h"

#include <QPointer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class QObject;

namespace platform {

class MessageHub;

// Message numbers are the application's own (the hub does not interpret them);
// parameters and results are pointer-sized, as every sender lives in this process.
using MessageId = quint32;
using WParam = std::intptr_t;
using LParam = std::intptr_t;
using MessageResult = std::intptr_t;

// Base of the heap records that posted messages carry. The handler receives
// the record and owns it; when a post cannot be delivered the hub frees it.
class MessageRecord {
public:
    virtual ~MessageRecord() = default;
};
using RecordPtr = std::unique_ptr<MessageRecord>;

// A record that holds one value of any movable type.
template <class T> class ValueRecord final : public MessageRecord {
public:
    explicit ValueRecord(T value)
        : value(std::move(value))
    {
    }
    T value;
};

template <class T> RecordPtr MakeRecord(T value)
{
    return std::make_unique<ValueRecord<T>>(std::move(value));
}

// The value a handler received, or null when the record is of another kind.
template <class T> T* RecordValue(const RecordPtr& record)
{
    auto* typed = dynamic_cast<ValueRecord<T>*>(record.get());
    return typed ? &typed->value : nullptr;
}

using MessageHandler
    = std::function<MessageResult(MessageId id, WParam wParam, LParam lParam, RecordPtr record)>;

// Weak handle of a registered target: copyable to any thread; a message to a
// handle whose target is gone is answered 0 (send) or freed (post).
class TargetHandle {
public:
    TargetHandle() = default;
    bool IsNull() const noexcept { return m_id == 0; }
    MessageHub* Hub() const noexcept { return m_hub; }
    quint64 Id() const noexcept { return m_id; }
    friend bool operator==(const TargetHandle&, const TargetHandle&) = default;

private:
    friend class MessageHub;
    TargetHandle(MessageHub* hub, quint64 id)
        : m_hub(hub)
        , m_id(id)
    {
    }
    MessageHub* m_hub = nullptr;
    quint64 m_id = 0;
};

// What a window registers to receive the application's messages. Keep it as a
// member of the window (or give the window as owner): when either goes, the
// target is unregistered and no handler runs again. Created and destroyed on
// the UI thread; the handler always runs there.
class MessageTarget {
public:
    MessageTarget(QObject* owner, MessageHandler handler);
    MessageTarget(QObject* owner, MessageHandler handler, MessageHub& hub);
    ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    TargetHandle Handle() const noexcept { return m_handle; }

private:
    TargetHandle m_handle;
};

// A message taken out of the queue before delivery (TakePosted).
struct PostedMessage {
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    RecordPtr record;
};

// The one path from any thread to the windows. A send on the UI thread runs
// the handler at once; a send from another thread queues the message and
// blocks until the UI thread has handled it. A post queues and returns. Every
// UI-thread wait pumps (WaitPumping), so a blocked sender is always served.
// Shutdown drains the queue: waiting senders get 0, queued records are freed,
// and later sends answer 0 and posts free their records. Thread-safe; the
// process-wide instance belongs to the Qt main thread.
class MessageHub {
public:
    static MessageHub& Instance();

    MessageHub();
    ~MessageHub();
    MessageHub(const MessageHub&) = delete;
    MessageHub& operator=(const MessageHub&) = delete;

    MessageResult Send(TargetHandle target, MessageId id, WParam wParam = 0, LParam lParam = 0);
    // False when the message cannot be queued; the record is then freed.
    bool Post(
        TargetHandle target, MessageId id, WParam wParam = 0, LParam lParam = 0, RecordPtr record = nullptr);
    bool IsAlive(TargetHandle target) const;
    // Removes the queued posts of one id for a target, oldest first, so that a
    // handler can merge them or free them at close.
    std::vector<PostedMessage> TakePosted(TargetHandle target, MessageId id);

    void Shutdown();
    bool IsShuttingDown() const;
    bool IsUiThread() const;

    // Runs the work on the UI thread: at once when called there, else as a
    // blocking send (so a pumping wait of the UI thread serves it). False
    // when it cannot run any more (shutting down). Exceptions the work throws
    // are stopped where the hub calls it.
    bool RunOnUiThread(const std::function<void()>& work);

    // Waits until the event is set (taking it) or the predicate holds. On the
    // UI thread messages and other events are dispatched meanwhile (a nested
    // event loop); on any other thread it simply blocks. False on time-out.
    static bool WaitPumping(Event& event, WaitTime timeout = Infinite);
    static bool WaitPumping(const std::function<bool()>& done, WaitTime timeout = Infinite);
    // Dispatches what is queued for the UI thread and returns.
    static void PumpPending();

private:
    friend class MessageTarget;
    friend class HubReceiver;
    struct SendState;
    struct QueuedMessage;
    struct Target {
        QPointer<QObject> owner;
        bool hasOwner = false;
        std::shared_ptr<MessageHandler> handler;
    };

    TargetHandle Register(QObject* owner, MessageHandler handler);
    void Unregister(quint64 id);
    void DispatchOne();
    bool Enqueue(QueuedMessage message);
    std::shared_ptr<MessageHandler> LiveHandler(quint64 id) const;
    static MessageResult CallHandler(const MessageHandler& handler, QueuedMessage& message);

    QObject* m_receiver; // lives on the UI thread, owned here
    TargetHandle m_workTarget; // RunOnUiThread's own target; set once, never unregistered
    mutable std::mutex m_mutex;
    std::unordered_map<quint64, Target> m_targets; // guarded by m_mutex
    std::deque<QueuedMessage> m_queue; // guarded by m_mutex; one wake event posted per entry
    quint64 m_nextId = 1; // guarded by m_mutex
    bool m_shuttingDown = false; // guarded by m_mutex
};

// The process-wide hub's send and post, addressed by handle (whose hub is used).
MessageResult SendMessage(TargetHandle target, MessageId id, WParam wParam = 0, LParam lParam = 0);
bool PostMessage(
    TargetHandle target, MessageId id, WParam wParam = 0, LParam lParam = 0, RecordPtr record = nullptr);

} // namespace platform
