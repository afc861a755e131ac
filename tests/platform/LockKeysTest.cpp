// The lock keys as the platform reports them: nothing on the offscreen
// platform, and on a real X server (an Xvfb of the test's own) the state the
// keyboard's lock modifiers are in.

#include "platform/LockKeys.h"

#include "support/OwnXServer.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <ostream>

// Xlib comes last: its macros (None, Bool, KeyPress ...) would rename Qt's.
#include <X11/XKBlib.h>

using namespace Qt::StringLiterals;

namespace platform {

void PrintTo(const LockKeyStates& states, std::ostream* out)
{
    *out << "{ caps " << states.capsLock << ", num " << states.numLock << ", scroll " << states.scrollLock
         << " }";
}

} // namespace platform

namespace {

// Set in the second run, on the test's own X server.
constexpr const char* OnXServerVariable = "TAVELIN_LOCK_KEYS_ON_X_SERVER";

class LockKeysOnXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(OnXServerVariable))
            GTEST_SKIP() << "runs inside LockKeys's own X server";
    }
};

} // namespace

TEST(LockKeys, ThePlatformWithoutAKeyboardGivesNoState)
{
    if (qEnvironmentVariableIsSet(OnXServerVariable))
        GTEST_SKIP() << "the offscreen side is the first run";
    ASSERT_EQ(QGuiApplication::platformName(), u"offscreen"_s);
    EXPECT_EQ(platform::ReadLockKeyStates(), std::nullopt);
}

TEST(LockKeys, AnXServersLockedModifiersShowAsTheLockKeys)
{
    testsupport::ExpectPassOnOwnXServer(u"LockKeysOnXServer.*"_s, OnXServerVariable);
}

// Locking the modifiers is what pressing Caps Lock and Num Lock does; the
// server's keymap lights the indicators of the locked modifiers.
TEST_F(LockKeysOnXServer, LockedModifiersLightTheirIndicators)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    Display* display = x11->display();
    ASSERT_NE(display, nullptr);
    const auto lock = [display](unsigned modifiers, unsigned values) {
        ASSERT_TRUE(XkbLockModifiers(display, XkbUseCoreKbd, modifiers, values));
        XSync(display, False);
    };
    using States = platform::LockKeyStates;
    EXPECT_EQ(platform::ReadLockKeyStates(), States {});
    lock(LockMask, LockMask);
    EXPECT_EQ(platform::ReadLockKeyStates(), (States { true, false, false }));
    // Num Lock is the second modifier of the server's default keymap.
    lock(Mod2Mask, Mod2Mask);
    EXPECT_EQ(platform::ReadLockKeyStates(), (States { true, true, false }));
    lock(LockMask, 0);
    EXPECT_EQ(platform::ReadLockKeyStates(), (States { false, true, false }));
    lock(Mod2Mask, 0);
    EXPECT_EQ(platform::ReadLockKeyStates(), States {});
}
