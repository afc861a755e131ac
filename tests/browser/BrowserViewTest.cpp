/*
 * Checks two things about the engine: the sandbox choice made from the environment and the user
 * id, and how a view reports the loss of its page process. The first runs without a view and walks
 * through values of one environment variable. The second kills a live renderer, then loads another
 * page in the same view to see the failure text go.
 */
#include "BrowserTestSupport.h"
#include "browser/BrowserEngineMode.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

// How the engine is started for the user, and a view whose page process
// could not run.

TEST(BrowserEngineMode, TheSandboxStaysOnOnlyWhereItCanStart)
{
    const QByteArray before = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    struct Case {
        const char* disable; // the variable's value; null: not set
        const char* reason; // empty: the sandbox stays on or the system decides
    };
    // Only the value 1 switches the sandbox off by itself; with 0 or no value the expected reason
    // depends on whether the test runs as root.
    const Case cases[] = {
        { "1", "the environment switches it off" },
        { "0", ::geteuid() == 0 ? "the program runs as root" : "" },
        { nullptr, ::geteuid() == 0 ? "the program runs as root" : "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disable ? c.disable : "unset");
        if (c.disable)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", c.disable);
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const CBrowserEngineMode mode = ChooseBrowserEngineMode();
        if (*c.reason) {
            EXPECT_FALSE(mode.sandboxed);
            EXPECT_TRUE(mode.reason.startsWith(QString::fromUtf8(c.reason))) << mode.reason.toStdString();
            EXPECT_TRUE(mode.LogText().contains(mode.reason));
        } else {
            // Without an expected reason either outcome passes, but a sandbox that is off must
            // come with a reason and one that is on must have none.
            EXPECT_EQ(mode.sandboxed, mode.reason.isEmpty());
        }
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", before);
}

class BrowserViewTest : public BrowserTest { };

TEST_F(BrowserViewTest, APageWhoseEngineProcessEndsSaysSoUntilTheNextPage)
{
    std::unique_ptr<CBrowserView> view = MakeView();
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ProgramPage(u"shown.html"_s, "<p>Shown.</p>"))));
    EXPECT_TRUE(view->FailureText().isEmpty());
    const qint64 process = view->page()->renderProcessPid();
    // A process id of 0 would make the kill below hit the test's own process group.
    ASSERT_GT(process, 0);
    QSignalSpy ended(view.get(), &QWebEngineView::renderProcessTerminated);
    ::kill(pid_t(process), SIGKILL);
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(
        view->FailureText(), u"This page cannot be shown: the browser engine's page process was stopped."_s);

    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ProgramPage(u"next.html"_s, "<p>Next.</p>"))));
    EXPECT_TRUE(view->FailureText().isEmpty());
    EXPECT_TRUE(WaitFor(*view, u"document.body.textContent == 'Next.'"_s));
}
