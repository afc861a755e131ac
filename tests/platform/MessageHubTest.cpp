/*
 * Drives a message hub from the UI thread, which here is the thread running the test, and from
 * worker threads. A send returns the handler's answer and, when made on a worker, blocks until the
 * UI thread pumps; a post only queues and may hand over a record. Handlers write to captured
 * locals, which the tests read after a pumping wait or a join. The hub is declared before its
 * target in these tests, so the target goes first. A target that is gone or a hub that is shut
 * down answers 0 to sends and false to posts.
 */
#include "platform/MessageHub.h"

#include <QObject>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace {

// The tests need only that the two ids differ. TestSend is also posted in one test, so an id does
// not decide how a message travels.
constexpr MessageId TestSend = 35200;
constexpr MessageId TestPost = 35201;

// Counts constructions and destructions so that every record can be shown to
// be freed exactly once, by the handler or by the hub.
struct CountedRecord : MessageRecord {
    // The counter is kept by reference, so it must outlive the record. The tests declare it after
    // the hub, so a record still queued at the end must be freed with its target, not later with
    // the hub.
    explicit CountedRecord(std::atomic<int>& destroyed)
        : m_destroyed(destroyed)
    {
        ++constructed;
    }
    // Atomic because a refused post frees its record on the worker that made it, while handled
    // records go on the UI thread.
    ~CountedRecord() override { ++m_destroyed; }
    // Shared by the whole process, so a test that compares it has to reset it first.
    static inline std::atomic<int> constructed { 0 };
    std::atomic<int>& m_destroyed;
};

// Each thread gets its own copy of body and an index from 0 to count - 1. Whatever body captured
// by reference is still shared, so those locals must live until Join returns.
std::vector<std::thread> StartWorkers(int count, const std::function<void(int)>& body)
{
    std::vector<std::thread> workers;
    for (int i = 0; i < count; ++i)
        workers.emplace_back(body, i);
    return workers;
}

// Has to run before the vector is destroyed, since destroying a joinable std::thread ends the
// process. It blocks without pumping, so a worker still waiting in a send to the UI thread would
// hang it.
void Join(std::vector<std::thread>& workers)
{
    for (std::thread& worker : workers)
        worker.join();
}

} // namespace

TEST(MessageHub, SendOnTheUiThreadRunsAtOnce)
{
    MessageHub hub;
    QObject window;
    MessageTarget target(
        &window,
        [](MessageId id, WParam w, LParam l, RecordPtr record) -> MessageResult {
            EXPECT_EQ(record, nullptr);
            return id == TestSend ? w + l : -1;
        },
        hub);
    EXPECT_TRUE(hub.IsUiThread());
    // Nothing pumps before the answer is checked, so 40 + 2 = 42 can only come from calling the
    // handler directly.
    EXPECT_EQ(hub.Send(target.Handle(), TestSend, 40, 2), 42);
    EXPECT_EQ(SendMessage(target.Handle(), TestSend, 1, 1), 2); // the handle knows its hub
    // An empty handle names no target. The handler would have answered 2, so 0 shows that it was
    // not called.
    EXPECT_EQ(hub.Send(TargetHandle(), TestSend, 1, 1), 0);
}

TEST(MessageHub, SendFromAWorkerWaitsForTheUiThread)
{
    MessageHub hub;
    QObject window;
    // Plain variables are enough: this one is written and read on the UI thread, and result is
    // read only after the join.
    std::thread::id handlerThread;
    MessageTarget target(
        &window,
        [&](MessageId, WParam w, LParam, RecordPtr) -> MessageResult {
            handlerThread = std::this_thread::get_id();
            return w * 2;
        },
        hub);
    Event done(EventReset::Manual);
    MessageResult result = 0;
    std::thread worker([&] {
        result = hub.Send(target.Handle(), TestSend, 21);
        done.Set();
    });
    // Joining here without pumping would deadlock, because the worker sets the event only after
    // the UI thread has answered its send.
    EXPECT_TRUE(MessageHub::WaitPumping(done, std::chrono::seconds(30)));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(MessageHub, WorkRunsOnTheUiThreadAndStopsAtShutdown)
{
    MessageHub hub;
    int ran = 0;
    EXPECT_TRUE(hub.RunOnUiThread([&] { ++ran; })) << "at once on the UI thread";
    EXPECT_EQ(ran, 1);
    Event done(EventReset::Manual);
    bool workerResult = false;
    std::thread::id workThread;
    std::thread worker([&] {
        // The event is set once this call returns, and workThread is read after that, so the call
        // must wait for the work to finish and not merely queue it.
        workerResult = hub.RunOnUiThread([&] { workThread = std::this_thread::get_id(); });
        done.Set();
    });
    EXPECT_TRUE(MessageHub::WaitPumping(done, std::chrono::seconds(30)));
    worker.join();
    EXPECT_TRUE(workerResult);
    EXPECT_EQ(workThread, std::this_thread::get_id());
    hub.Shutdown();
    // No pumping is needed before the join, because a hub that was shut down refuses work at once.
    // workerResult was true before, so false can only come from this call.
    std::thread late([&] { workerResult = hub.RunOnUiThread([&] { ++ran; }); });
    late.join();
    EXPECT_FALSE(workerResult);
    EXPECT_EQ(ran, 1);
}

TEST(MessageHub, PostedRecordsGoToTheHandlerInOrder)
{
    MessageHub hub;
    QObject window;
    std::vector<int> seen;
    MessageTarget target(
        &window,
        [&](MessageId, WParam w, LParam, RecordPtr record) -> MessageResult {
            const int* value = RecordValue<int>(record);
            // A post without a record is logged as its negated WParam: 3 becomes -3, which cannot
            // be mistaken for a record's value.
            seen.push_back(value ? *value : -int(w));
            return 0;
        },
        hub);
    EXPECT_TRUE(hub.Post(target.Handle(), TestPost, 0, 0, MakeRecord(1)));
    EXPECT_TRUE(PostMessage(target.Handle(), TestPost, 0, 0, MakeRecord(2)));
    EXPECT_TRUE(hub.Post(target.Handle(), TestPost, 3)); // a post without a record
    EXPECT_TRUE(seen.empty()); // posts never run at once
    EXPECT_TRUE(MessageHub::WaitPumping([&] { return seen.size() == 3; }, std::chrono::seconds(30)));
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, -3 }));
}

TEST(MessageHub, AGoneTargetAnswersZeroAndFreesRecords)
{
    MessageHub hub;
    std::atomic<int> destroyed { 0 };
    auto window = std::make_unique<QObject>();
    int handled = 0;
    MessageTarget target(
        window.get(), [&](MessageId, WParam, LParam, RecordPtr) -> MessageResult { return ++handled; }, hub);
    const TargetHandle handle = target.Handle();
    EXPECT_TRUE(hub.Post(handle, TestPost, 0, 0, std::make_unique<CountedRecord>(destroyed)));
    EXPECT_TRUE(hub.IsAlive(handle));
    window.reset(); // the window goes with a post still queued
    // Destroying the QObject ends the target, although the MessageTarget itself is still in scope,
    // and frees the queued record without any pumping.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(hub.IsAlive(handle));
    EXPECT_EQ(hub.Send(handle, TestSend), 0);
    // Even a refused post takes ownership, so the second record is freed and the count goes from 1
    // to 2.
    EXPECT_FALSE(hub.Post(handle, TestPost, 0, 0, std::make_unique<CountedRecord>(destroyed)));
    EXPECT_EQ(destroyed, 2);
    // The join would hang if this send were queued, as nothing pumps; a send to a gone target must
    // answer straight away.
    std::thread worker([&] { EXPECT_EQ(hub.Send(handle, TestSend), 0); });
    worker.join();
    // Gives any message that wrongly survived a chance to reach the handler before the count is
    // checked.
    MessageHub::PumpPending();
    EXPECT_EQ(handled, 0);
}

TEST(MessageHub, AWaitingSenderGetsZeroWhenTheTargetGoes)
{
    MessageHub hub;
    // With no window given, the lifetime of the MessageTarget alone decides when the target goes.
    auto target = std::make_unique<MessageTarget>(
        nullptr, [](MessageId, WParam, LParam, RecordPtr) -> MessageResult { return 5; }, hub);
    const TargetHandle handle = target->Handle();
    std::atomic<bool> started { false };
    // Three values tell the outcomes apart: -1 means no answer yet, 5 that the handler ran, 0 that
    // the target went first.
    MessageResult result = -1;
    std::thread worker([&] {
        started = true;
        result = hub.Send(handle, TestSend);
    });
    // The UI thread does not pump here, so the send stays queued until the
    // target is destroyed (or, at worst, finds it gone).
    while (!started)
        std::this_thread::yield();
    // The flag is raised just before Send is entered, so the sleep only makes it likely that the
    // message is queued by now. Both orders must give 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Has to wake the blocked sender, or the join below never returns.
    target.reset();
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST(MessageHub, ShutdownDrainsAndRefuses)
{
    MessageHub hub;
    std::atomic<int> destroyed { 0 };
    int handled = 0;
    QObject window;
    MessageTarget target(
        &window, [&](MessageId, WParam, LParam, RecordPtr) -> MessageResult { return ++handled; }, hub);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hub.Post(target.Handle(), TestPost, 0, 0, std::make_unique<CountedRecord>(destroyed)));
    MessageResult waitingResult = -1;
    std::thread sender([&] { waitingResult = hub.Send(target.Handle(), TestSend); });
    // Give the sender time to queue behind the posts; the UI thread does not
    // pump meanwhile, so nothing is handled before the shutdown.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Must free the three queued records and release the blocked sender without calling the
    // handler. The post refused afterwards frees the fourth record.
    hub.Shutdown();
    sender.join();
    EXPECT_EQ(waitingResult, 0);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(hub.IsShuttingDown());
    // The window is still alive, so this 0 comes from the shutdown and not from a missing target.
    EXPECT_EQ(hub.Send(target.Handle(), TestSend), 0);
    EXPECT_FALSE(hub.Post(target.Handle(), TestPost, 0, 0, std::make_unique<CountedRecord>(destroyed)));
    EXPECT_EQ(destroyed, 4);
    MessageHub::PumpPending();
    EXPECT_EQ(handled, 0);
}

TEST(MessageHub, TakePostedRemovesOneKindOfMessage)
{
    MessageHub hub;
    QObject window;
    std::vector<MessageId> seen;
    MessageTarget target(
        &window,
        [&](MessageId id, WParam, LParam, RecordPtr) -> MessageResult {
            seen.push_back(id);
            return 0;
        },
        hub);
    hub.Post(target.Handle(), TestPost, 1, 0, MakeRecord(QStringLiteral("one")));
    // Queued between the two TestPost messages, to show that taking one id leaves the others in
    // the queue.
    hub.Post(target.Handle(), TestSend, 2);
    hub.Post(target.Handle(), TestPost, 3, 0, MakeRecord(QStringLiteral("three")));
    // The returned messages own their records, which can therefore be read here without the
    // handler having seen them.
    const std::vector<PostedMessage> taken = hub.TakePosted(target.Handle(), TestPost);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].wParam, 1);
    EXPECT_EQ(*RecordValue<QString>(taken[1].record), QStringLiteral("three"));
    MessageHub::WaitPumping([&] { return !seen.empty(); }, std::chrono::seconds(30));
    // The wait above stops at the first message, so this pump lets a TestPost that was wrongly
    // left behind show up in seen.
    MessageHub::PumpPending();
    EXPECT_EQ(seen, std::vector<MessageId> { TestSend });
}

TEST(MessageHub, HandlerExceptionsStayInTheHub)
{
    MessageHub hub;
    QObject window;
    MessageTarget target(
        &window,
        [](MessageId, WParam, LParam, RecordPtr) -> MessageResult {
            throw std::runtime_error("handler failed");
        },
        hub);
    // On the UI thread the handler runs inside this call, so an exception that got through would
    // surface right here. The hub turns it into 0.
    EXPECT_EQ(hub.Send(target.Handle(), TestSend), 0);
    // Atomic because the UI thread polls it while the worker writes it; -1 stands for no answer
    // yet.
    std::atomic<MessageResult> result { -1 };
    std::thread worker([&] { result = hub.Send(target.Handle(), TestSend); });
    MessageHub::WaitPumping([&] { return result != -1; }, std::chrono::seconds(30));
    worker.join();
    EXPECT_EQ(result, 0);
}

// Many workers send and post while the UI thread sits in a pumping wait.
// Every send must be answered, every record freed exactly once, also when the
// window goes away in the middle of the run.
class MessageHubStress : public ::testing::TestWithParam<bool> { };

TEST_P(MessageHubStress, ManyWorkersSendAndPostWithoutDeadlock)
{
    const bool destroyMidRun = GetParam();
    constexpr int Workers = 16;
    // 16 workers with 2000 messages make 32000: even steps send and odd steps post, 16000 of each.
    constexpr int PerWorker = 2000;
    MessageHub hub;
    std::atomic<int> destroyed { 0 };
    // Left over from the run with the other parameter, as the count is static.
    CountedRecord::constructed = 0;
    std::atomic<int> delivered { 0 }, sendsAnswered { 0 }, zeroAnswers { 0 }, postsAccepted { 0 },
        finished { 0 };
    std::atomic<bool> gone { false };
    auto window = std::make_unique<QObject>();
    QObject* windowPointer = window.get();
    // Only the handler touches this, and it runs on the UI thread, so it needs no atomic.
    int handled = 0;
    MessageTarget target(
        windowPointer,
        [&](MessageId id, WParam w, LParam, RecordPtr record) -> MessageResult {
            if (id == TestPost) {
                EXPECT_NE(dynamic_cast<CountedRecord*>(record.get()), nullptr);
                ++delivered;
            }
            // 32000 / 3 gives 10666, so the window goes while the 10666th message is being
            // handled. The count advances only in the run that destroys it.
            if (destroyMidRun && ++handled == Workers * PerWorker / 3) {
                gone = true;
                // Ends the target from inside its own handler, so the hub must cope with a target
                // that disappears during a call.
                window.reset(); // the window closes while handling a message
            }
            // Values start at 0, so a handled send answers at least 1 and an answer of 0 always
            // means that it was not handled.
            return w + 1;
        },
        hub);
    const TargetHandle handle = target.Handle();

    auto workers = StartWorkers(Workers, [&](int worker) {
        for (int i = 0; i < PerWorker; ++i) {
            // Unique over all workers, from 0 to 15 * 2000 + 1999 = 31999, so an answer that
            // belongs to another sender is noticed.
            const WParam value = worker * PerWorker + i;
            if (i % 2 == 0) {
                const MessageResult result = hub.Send(handle, TestSend, value);
                if (result == value + 1)
                    ++sendsAnswered;
                else if (result == 0)
                    ++zeroAnswers;
                else
                    ADD_FAILURE() << "wrong answer " << result;
            } else if (hub.Post(handle, TestPost, value, 0, std::make_unique<CountedRecord>(destroyed))) {
                ++postsAccepted;
            }
        }
        ++finished;
    });
    // Pumping keeps the blocked senders moving; the predicate ends the wait once all 16 workers
    // have counted themselves.
    const bool allFinished
        = MessageHub::WaitPumping([&] { return finished == Workers; }, std::chrono::minutes(5));
    // Comes before the ASSERT, which returns from the test on failure and would otherwise destroy
    // joinable threads.
    Join(workers);
    ASSERT_TRUE(allFinished);
    // Posts still queued are delivered (or freed when the window is gone).
    MessageHub::WaitPumping([&] { return gone || delivered == postsAccepted; }, std::chrono::minutes(1));
    MessageHub::PumpPending();

    EXPECT_EQ(sendsAnswered + zeroAnswers, Workers * PerWorker / 2);
    EXPECT_EQ(CountedRecord::constructed, Workers * PerWorker / 2);
    // Equality shows that no record leaked and none was freed twice, whether it was handled,
    // refused or dropped with the window.
    EXPECT_EQ(destroyed, CountedRecord::constructed);
    if (destroyMidRun) {
        EXPECT_TRUE(gone);
        // At most 10666 messages are handled, fewer than the 16000 sends, so some sends have to
        // come back with 0.
        EXPECT_GT(zeroAnswers, 0);
        EXPECT_LE(delivered, postsAccepted);
    } else {
        EXPECT_EQ(zeroAnswers, 0);
        EXPECT_EQ(postsAccepted, Workers * PerWorker / 2);
        EXPECT_EQ(delivered, postsAccepted);
    }
}

// The bool decides whether the window is destroyed mid-run; the lambda turns it into a readable
// test name.
INSTANTIATE_TEST_SUITE_P(MessageHub, MessageHubStress, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) {
        return info.param ? "TargetDestroyedMidRun" : "TargetStaysAlive";
    });
