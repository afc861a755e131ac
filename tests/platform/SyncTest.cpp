/*
 * Checks the event, the lock and the guarded value with real threads competing for them. Totals
 * are compared after the threads are joined, except in the auto-reset test, which follows the
 * count after each set.
 */
#include "platform/Sync.h"

#include <QString>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    Event event(EventReset::Auto);
    EXPECT_FALSE(event.TryWait());
    std::atomic<int> released { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(10s))
                ++released;
        });
    for (int i = 0; i < 3; ++i) {
        event.Set();
        // The next Set must wait until this one has released a thread: setting an event that is
        // still set would count once and leave a waiter behind.
        while (released < i + 1)
            std::this_thread::yield();
        EXPECT_EQ(released, i + 1);
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, ManualResetStaysSetUntilReset)
{
    Event event(EventReset::Manual);
    std::atomic<int> released { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.Wait())
                ++released;
        });
    // Some threads may not be waiting yet; they still get through, because the event stays set.
    event.Set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 4);
    EXPECT_TRUE(event.TryWait());
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.Wait(10ms));
    EXPECT_TRUE(Event(EventReset::Auto, true).TryWait());
}

TEST(CriticalSection, TheOwnerMayLockAgain)
{
    CriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                SingleLock outer(section);
                SingleLock inner(section);
                // The counter is a plain int, so exactly 4 * 1000 depends on the lock keeping
                // other threads out.
                ++counter;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4000);
    section.Lock();
    // Another thread has to try, since the owner would succeed.
    std::thread other([&] { EXPECT_FALSE(section.TryLock()); });
    other.join();
    section.Unlock();
}

TEST(Guarded, ReadersSeeAWholeValueWhileAnotherThreadSetsIt)
{
    // Both values repeat one letter, so a mixture of the two would equal neither.
    const QString first(64, u'a');
    const QString second(64, u'b');
    Guarded<QString> value(first);
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            value.Set(i % 2 ? first : second);
    });
    for (int i = 0; i < 2000; ++i) {
        const QString seen = value.Get();
        EXPECT_TRUE(seen == first || seen == second);
    }
    stop = true;
    writer.join();
    value.Set(first);
    EXPECT_EQ(value.Exchange(second), first);
    EXPECT_EQ(value.Get(), second);
}

TEST(Guarded, AHookMaySetItsOwnSlotWhileItRuns)
{
    Guarded<std::function<int()>> hook;
    EXPECT_FALSE(hook.Get());
    // This needs Get to hand out a copy and hold no lock during the call; otherwise the hook would
    // replace itself while running or block on its own slot.
    hook.Set([&hook] {
        hook.Set([] { return 2; });
        return 1;
    });
    EXPECT_EQ(hook.Get()(), 1);
    EXPECT_EQ(hook.Get()(), 2);
}
