#include "app/TerminationSignals.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The session manager the application made for itself; a desktop logout
// reaches the program through it.
QSessionManager* ApplicationSessionManager()
{
    return QCoreApplication::instance() ? QCoreApplication::instance()->findChild<QSessionManager*>()
                                        : nullptr;
}

} // namespace

TEST(DesktopSessionEnd, ALogoutRequestEndsTheSessionOncePerRequestWhileTheWindowLives)
{
    QSessionManager* manager = ApplicationSessionManager();
    if (!manager)
        GTEST_SKIP() << "this Qt builds no session manager";
    int ended = 0;
    auto frame = std::make_unique<QObject>();
    ASSERT_TRUE(ConnectDesktopSessionEnd(frame.get(), [&ended] { ++ended; }));

    // The session manager asks for the data to be committed: the end of the
    // session has run by the time the request returns to it.
    emit qGuiApp->commitDataRequest(*manager);
    EXPECT_EQ(ended, 1);
    emit qGuiApp->saveStateRequest(*manager);
    EXPECT_EQ(ended, 1) << "saving the session's state alone ends nothing";

    // Once the window is gone, nothing is left to end.
    frame.reset();
    emit qGuiApp->commitDataRequest(*manager);
    EXPECT_EQ(ended, 1);
}
