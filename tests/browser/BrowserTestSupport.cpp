/*
 * Drives a real browser view from a test: writes pages to disk, loads them, runs script in them
 * and clicks them. The engine answers asynchronously, so the helpers keep the event loop running
 * while they wait, and a deadline turns a missing answer into a failed result. Page conditions are
 * polled through the same script call that reads single values.
 */
#include "BrowserTestSupport.h"

#include "browser/LumenViewFrameWindow.h"
#include "platform/automation/Dispatch.h"
#include "scripting/objects/values/PointRect.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

void BrowserTest::SetUpTestSuite()
{
    // The engine's sandbox refuses to start for root (CI runs as root); for
    // anyone else it stays on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString BrowserTest::ProgramPage(const QString& name, const QByteArray& html) const
{
    const QString path = m_layout.Layout().documents + u'/' + name;
    testsupport::WriteFile(path, html);
    return path;
}

QString BrowserTest::ElsewherePage(const QString& name, const QByteArray& html) const
{
    const QString path = Elsewhere() + u'/' + name;
    testsupport::WriteFile(path, html);
    return path;
}

std::unique_ptr<CBrowserView> BrowserTest::MakeView(BrowserVariant variant)
{
    auto view = std::make_unique<CBrowserView>(variant);
    view->resize(640, 480);
    view->show();
    return view;
}

bool BrowserTest::Load(CBrowserView& view, const QUrl& address)
{
    // The spy is connected before the load starts, so even a very early finish is recorded.
    QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
    view.load(address);
    if (!finished.wait(20000))
        return false;
    // The signal's only argument tells whether the load succeeded; a finished but failed load
    // gives false.
    return finished.first().first().toBool();
}

QVariant BrowserTest::Evaluate(CBrowserView& view, const QString& code)
{
    const CBrowserControlSite::PageCallResult result = view.Site()->RunScriptAndWait(code, 10s);
    return result.Succeeded() ? result.value : QVariant();
}

bool BrowserTest::WaitFor(CBrowserView& view, const QString& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // A failed call gives an invalid value, which reads as false and is tried again. One call
        // can itself take 10 seconds, so the wait may outlast its deadline.
        if (Evaluate(view, condition).toBool())
            return true;
        QTest::qWait(20);
    }
    return false;
}

bool BrowserTest::UseContextMenu(CBrowserView& view, QPoint point, const std::function<void(QMenu&)>& use)
{
    // The menu opens in an event loop of its own, some time after the click.
    QTimer opened;
    // The timer also fires inside the menu's own loop, where code after the click may not run yet.
    // It keeps polling until a menu is the active popup.
    QObject::connect(&opened, &QTimer::timeout, [&opened, &use] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the callback, which may run events and would otherwise be entered again;
        // the stopped timer is also the sign of success.
        opened.stop();
        use(*menu);
        menu->close();
    });
    opened.start(0);
    // The web view hands its input to a child widget, its focus proxy, so the click goes there
    // when one exists.
    QWidget* input = view.focusProxy();
    QTest::mouseClick(input ? input : &view, Qt::RightButton, {}, point);
    const QDeadlineTimer deadline(10000);
    while (opened.isActive() && !deadline.hasExpired())
        QTest::qWait(20);
    return !opened.isActive();
}

CLumenViewFrameWindow* ViewerFrameTitled(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<CLumenViewFrameWindow*>(widget);
        if (frame && frame->windowTitle() == title && frame->Viewer())
            return frame;
    }
    return nullptr;
}

platform::Variant ScriptRect(int left, int top, int right, int bottom)
{
    return platform::Variant(platform::DispatchPtr(new CXRect(left, top, right, bottom)));
}
