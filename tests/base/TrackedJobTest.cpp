#include "base/TrackedJob.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "support/MainFrameStandIn.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What happened to the test jobs, in order: "stop C", "end C" ...
struct JobLog {
    std::mutex mutex;
    std::vector<std::string> events;
    void Add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
};

class CTestJob : public CTrackedJob {
public:
    CTestJob(JobLog& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    ~CTestJob() override { m_log.Add("end " + m_name); }
    void Stop() override { m_log.Add("stop " + m_name); }

private:
    JobLog& m_log;
    std::string m_name;
};

// A job whose Stop ends it at once, as a job does when its work finishes
// while it is being stopped.
class CSelfEndingJob : public CTestJob {
public:
    using CTestJob::CTestJob;
    void Stop() override
    {
        CTestJob::Stop();
        DeleteTrackedJobIfAlive(this);
    }
};

} // namespace

TEST(CTrackedJob, StopAddressesTheNewestJob)
{
    JobLog log;
    auto* a = new CTestJob(log, "A");
    auto* b = new CTestJob(log, "B");
    auto* c = new CTestJob(log, "C");
    EXPECT_EQ(TrackedJobCount(), 3);
    EXPECT_EQ(NewestTrackedJob(), c);
    StopLastJob();
    EXPECT_FALSE(IsTrackedJobAlive(c));
    EXPECT_EQ(NewestTrackedJob(), b);
    StopLastJob();
    EXPECT_EQ(log.events, (std::vector<std::string> { "stop C", "end C", "stop B", "end B" }));
    EXPECT_TRUE(IsTrackedJobAlive(a));
    EXPECT_TRUE(DeleteTrackedJobIfAlive(a));
    EXPECT_FALSE(DeleteTrackedJobIfAlive(a));
    EXPECT_EQ(TrackedJobCount(), 0);
    StopLastJob(); // nothing running: nothing happens
    EXPECT_EQ(log.events.size(), 5u);
}

TEST(CTrackedJob, DeletingAMiddleJobKeepsTheOrder)
{
    JobLog log;
    new CTestJob(log, "A");
    auto* b = new CTestJob(log, "B");
    new CTestJob(log, "C");
    ASSERT_TRUE(DeleteTrackedJobIfAlive(b));
    EXPECT_FALSE(IsTrackedJobAlive(b));
    StopLastJob();
    StopLastJob();
    EXPECT_EQ(log.events, (std::vector<std::string> { "end B", "stop C", "end C", "stop A", "end A" }));
    EXPECT_FALSE(IsTrackedJobAlive(nullptr));
}

TEST(CTrackedJob, StopDeletesOnlyTheJobItStopped)
{
    JobLog log;
    auto* older = new CTestJob(log, "older");
    new CSelfEndingJob(log, "self");
    StopLastJob();
    // The job ended itself during Stop: the older job is neither stopped nor deleted.
    EXPECT_EQ(log.events, (std::vector<std::string> { "stop self", "end self" }));
    EXPECT_TRUE(IsTrackedJobAlive(older));
    DeleteTrackedJobIfAlive(older);
}

TEST(CTrackedJob, WorkersEndingMidStopDeleteEachJobOnce)
{
    std::atomic<int> stopsRequested { 0 };
    struct CWorkerJob : CTrackedJob {
        std::atomic<bool> stopRequested { false };
        std::atomic<int>* destroyed;
        explicit CWorkerJob(std::atomic<int>* counter)
            : destroyed(counter)
        {
        }
        ~CWorkerJob() override { ++*destroyed; }
        void Stop() override
        {
            stopRequested = true;
            // Give the worker time to finish and try to delete its job while
            // the list is locked for this stop.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    std::atomic<int> destroyed { 0 };
    constexpr int Jobs = 40;
    std::vector<std::thread> workers;
    for (int i = 0; i < Jobs; ++i) {
        auto* job = new CWorkerJob(&destroyed);
        workers.emplace_back([job, i] {
            // Half finish on their own at once, half when stopped.
            while (i % 2 == 1 && !job->stopRequested)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            DeleteTrackedJobIfAlive(job);
        });
    }
    while (TrackedJobCount() > 0) {
        StopLastJob();
        ++stopsRequested;
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(destroyed, Jobs);
    EXPECT_GT(stopsRequested, 0);
}

TEST(CTrackedJob, EndingNotifiesTheMainWindowUnlessShuttingDown)
{
    struct CFrame final : CMainFrameStandIn {
        void UpdateMainToolBar() override { ++refreshes; }
        int refreshes = 0;
    } frame;
    const int& refreshes = frame.refreshes;
    JobLog log;
    DeleteTrackedJobIfAlive(new CTestJob(log, "A"));
    // Ended on a worker thread: the message is posted, not sent.
    std::thread([&] { DeleteTrackedJobIfAlive(new CTestJob(log, "B")); }).join();
    platform::MessageHub::WaitPumping([&] { return refreshes == 2; }, platform::WaitTime(5000));
    EXPECT_EQ(refreshes, 2);

    SetMainFrameShuttingDown(true);
    DeleteTrackedJobIfAlive(new CTestJob(log, "C"));
    platform::MessageHub::PumpPending();
    EXPECT_EQ(refreshes, 2);
    SetMainFrameShuttingDown(false);
}
