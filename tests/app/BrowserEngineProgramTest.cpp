#include "ProgramFolder.h"

#include <unistd.h>

// The program's first browser view, started for the user the tests run as
// (root on CI machines and in containers), with no sandbox switch in the
// environment: the program chooses the engine's mode itself and says why.
TEST(TavelinProgram, TheFirstBrowserViewStartsForTheUserItRunsAsAndTheLogSaysHow)
{
    ProgramFolder folder;
    const QString page = folder.Root() + u"/page.html"_s;
    testsupport::WriteFile(page, "<html><body><p>Shown.</p></body></html>");
    testsupport::WriteFile(folder.Tools() + u"/EventHandlers/Startup/onStartup.script"_s,
        "!!script\nfunction OnNotify(text) {\n    Application.showGeneratedPage(\"" + page.toUtf8()
            + "\");\n}\n!!/script\n");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    folder.Start({}, u"8000"_s);
    EXPECT_EQ(folder.WaitForCrash(), 0);
    const QByteArray errors = folder.ErrorOutput();
    const QByteArray log = testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s);
    EXPECT_TRUE(log.contains("ended with exit code 0")) << log.toStdString() << errors.toStdString();
    EXPECT_FALSE(log.contains("cannot be shown")) << log.toStdString();
    if (::geteuid() == 0)
        EXPECT_TRUE(
            log.contains("Browser engine: pages run without the engine's sandbox: the program runs as root"))
            << log.toStdString();
    else
        EXPECT_TRUE(log.contains("Browser engine: pages run ")) << log.toStdString();
}
