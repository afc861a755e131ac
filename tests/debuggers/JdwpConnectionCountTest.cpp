// Sessions of the JDK debugger and of the VM debug session run side by
// side, each on its own connection: the end of one says nothing of another,
// and leaves nothing of its own behind.

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(JdwpConnections, EachSessionRunsUntilItsOwnEnd)
{
    // Sessions that earlier tests ended may still be closing, each at a time
    // of its own: the count is this test's own once they are gone.
    ASSERT_TRUE(testsupport::PumpUntil([] { return RunningJPDAConnections() == 0; }, 60000));
    std::shared_ptr<CJPDAConnection> sessions[2];
    for (std::shared_ptr<CJPDAConnection>& connection : sessions) {
        connection = std::make_shared<CJPDAConnection>();
        connection->listen = true;
        connection->SetMessageWriter([](const QString&) {});
        ASSERT_TRUE(connection->ListenNow());
        StartJPDAConnectionThread(connection);
    }
    ASSERT_TRUE(testsupport::PumpUntil([] { return RunningJPDAConnections() == 2; }, 10000));
    sessions[0]->EndEvent().Set();
    ASSERT_TRUE(sessions[0]->WaitFinished(10s));
    EXPECT_EQ(RunningJPDAConnections(), 1) << "the other session still runs";
    sessions[1]->EndEvent().Set();
    ASSERT_TRUE(sessions[1]->WaitFinished(10s));
    EXPECT_EQ(RunningJPDAConnections(), 0);
}

TEST(JdwpConnections, WorkNoSessionRanIsReleasedWhenTheConnectionEnds)
{
    auto connection = std::make_shared<CJPDAConnection>();
    connection->listen = true;
    connection->SetMessageWriter([](const QString&) {});
    ASSERT_TRUE(connection->ListenNow());
    const std::weak_ptr<CJPDAConnection> watched = connection;
    // Work that holds its own connection, as the VM debug server's does.
    RunOnConnectionThread(*connection, [connection](CJPDASession&) {});
    StartJPDAConnectionThread(connection);
    connection->EndEvent().Set();
    ASSERT_TRUE(connection->WaitFinished(10s));
    connection.reset();
    EXPECT_TRUE(testsupport::PumpUntil([&watched] { return watched.expired(); }, 5000));
    // Work queued after the end is not kept either.
    auto ended = std::make_shared<CJPDAConnection>();
    const std::weak_ptr<CJPDAConnection> endedWatched = ended;
    ended->Finish(0);
    RunOnConnectionThread(*ended, [ended](CJPDASession&) {});
    ended.reset();
    EXPECT_TRUE(endedWatched.expired());
}
