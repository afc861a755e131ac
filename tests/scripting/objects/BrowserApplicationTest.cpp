// The browsers scripts drive, against a real main window and real pages: a
// page in one of the program's viewers (openBrowser) or in a browser window
// of its own (createObject("InternetExplorer")) with its history and its
// document, an HTML dialog's return value, and the page document a tool
// window's close script is handed.

#include "EditorObjectsFixture.h"
#include "browser/BrowserView.h"
#include "browser/LumenView.h"
#include "browser/LumenViewFrameWindow.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <unistd.h>

namespace {

class BrowserApplication : public EditorObjects {
protected:
    static void SetUpTestSuite()
    {
        // The engine's sandbox refuses to start for root (CI runs as root).
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QString Page(const QString& name, const QByteArray& html)
    {
        testsupport::WriteFile(PathOf(name), html);
        return QUrl::fromLocalFile(PathOf(name)).toString();
    }
    // Script lines that wait until the browser shows the address.
    static QString WaitUntilShown(const QString& browser, const QString& address)
    {
        return u"for (var i = 0; i < 400 && (%1.Busy || %1.LocationURL != \"%2\"); ++i) wait(50);\n"_s.arg(
            browser, address);
    }
};

} // namespace

TEST_F(BrowserApplication, OpenBrowserShowsThePageInAViewerThatGoesBackAndForward)
{
    const QString first = Page(u"first.html"_s, "<title>First</title><p>one</p>");
    const QString second = Page(u"second.html"_s, "<title>Second</title><p>two</p>");
    const QString log = Run(u"JScript"_s,
        JScript(u"var app = openBrowser(\"%1\", true).webBrowserApp;\n"_s.arg(first)
            + WaitUntilShown(u"app"_s, first)
            + u"log(app.LocationName);\napp.Navigate(\"%1\");\n"_s.arg(second)
            + WaitUntilShown(u"app"_s, second) + u"log(app.LocationName);\napp.GoBack();\n"_s
            + WaitUntilShown(u"app"_s, first) + u"log(app.LocationName);\napp.GoForward();\n"_s
            + WaitUntilShown(u"app"_s, second)
            + u"log(app.LocationName + \" \" + app.Document.body.innerText);\n"
              u"log(typeof openBrowser(\"\", true));\n"_s));
    EXPECT_EQ(log, u"First\nSecond\nFirst\nSecond two\nundefined\n"_s);
}

// A script waits for a page the usual way, while Busy: Busy holds from the
// request on, so the script never reads the page it asked to leave.
TEST_F(BrowserApplication, BusyHoldsFromTheRequestUntilThePageIsShown)
{
    const QString first = Page(u"busy-first.html"_s, "<title>First</title><p>one</p>");
    const QString second = Page(u"busy-second.html"_s, "<title>Second</title><p>two</p>");
    const QString waitWhileBusy = u"for (var i = 0; i < 400 && app.Busy; ++i) wait(50);\n"_s;
    const QString log = Run(u"JScript"_s,
        JScript(u"var app = openBrowser(\"%1\", true).webBrowserApp;\n"_s.arg(first) + waitWhileBusy
            + u"log(app.LocationName);\napp.Navigate(\"%1\");\n"_s.arg(second) + waitWhileBusy
            + u"log(app.LocationName);\napp.GoBack();\n"_s + waitWhileBusy
            + u"log(app.LocationName);\napp.Refresh();\n"_s + waitWhileBusy
            + u"log(app.LocationName + \" \" + app.Busy);\n"_s));
    EXPECT_EQ(log, u"First\nSecond\nFirst\nFirst false\n"_s);
}

TEST_F(BrowserApplication, AnHtmlDialogAnswersThePagesReturnValue)
{
    const QString page = Page(u"dialog.html"_s,
        "<title>Chosen</title><script>window.returnValue = 'picked ' + (1 + 1);</script><p>choose</p>");
    // The user closes the dialog once the page has run.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            dialog && dialog->windowTitle() == u"Chosen"_s)
            dialog->reject();
    });
    closer.start(100);
    const QString log = Run(u"JScript"_s,
        JScript(u"log(showHTMLDialog(\"%1\", 5, \"dialogWidth: 320px; dialogHeight: 240px\"));\n"
                u"log(attempt(function () { return showHTMLDialog(); }));\n"_s.arg(page)));
    EXPECT_EQ(log, u"picked 2\nerror 1000: Invalid parameter 1 in call to Host.showHTMLDialog()\n"_s);
}

TEST_F(BrowserApplication, AToolWindowsCloseScriptReadsThePageDocument)
{
    const QString page = Page(u"tool.html"_s, "<title>Tool</title><p id='part'>tool text</p>");
    testsupport::WriteFile(PathOf(u"closing.script"_s),
        "!!script language = JScript\n"
        "function OnNotify(document) { setGlobal(\"closed\", document.getElementById(\"part\").innerText); "
        "}\n"
        "!!/script\n");
    Run(u"JScript"_s,
        JScript(u"showHtmlToolWindow(\"%1\", \"Tool window\", newRect(20, 20, 320, 220), \"%2\");\n"_s.arg(
            page, PathOf(u"closing.script"_s))));
    QPointer<CLumenViewFrameWindow> frame;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == u"Tool window"_s)
            frame = qobject_cast<CLumenViewFrameWindow*>(window);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return frame->Viewer() && !frame->Viewer()->Browser().page()->isLoading()
                && frame->Viewer()->Browser().title() == u"Tool"_s;
        },
        20000));
    frame->close();
    EXPECT_EQ(VariantToString(GetScriptGlobal(u"closed"_s).value_or(Variant())), u"tool text"_s);
    RemoveScriptGlobal(u"closed"_s);
}

// createObject("InternetExplorer") gives a script a browser window of its
// own: hidden until the script shows it, navigated and read like any browser,
// closed by Quit, after which the wrapper holds no browser.
TEST_F(BrowserApplication, InternetExplorerIsABrowserWindowOfItsOwnThatTheScriptShowsAndQuits)
{
    const QString page = Page(u"own.html"_s, "<title>Own</title><p id='text'>own words</p>");
    QString log = Run(u"JScript"_s,
        JScript(u"var wrapper = createObject(\"InternetExplorer\");\n"
                u"setGlobal(\"browser\", wrapper);\n"
                u"var app = wrapper.webBrowserApp;\n"
                u"log(app.Visible);\n"
                u"app.Navigate(\"%1\");\n"_s.arg(page)
            + WaitUntilShown(u"app"_s, page)
            + u"app.Visible = true;\n"
              u"log(app.Visible + \" \" + app.LocationName + \" \" + "
              u"app.Document.getElementById(\"text\").innerText);\n"
              u"app.Quit();\n"_s));
    EXPECT_EQ(log, u"false\ntrue Own own words\n"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    log = Run(u"JScript"_s, JScript(u"log(typeof getGlobal(\"browser\").webBrowserApp);\n"_s));
    EXPECT_EQ(log, u"undefined\n"_s);
    RemoveScriptGlobal(u"browser"_s);
}
