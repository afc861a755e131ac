/*
 * Builds the top-level windows that scripts open round a single HTML viewer, and takes them down
 * in a fixed order. The pop-up, script dialog and tool window are shown first and then told to
 * load their address, while the browser window is handed back hidden and without a page. Closing
 * runs the close script, then stops the page, then arranges for the notify script, and last clears
 * the viewer pointer. That pointer doubles as the closing state: once it is null, further close
 * requests are refused.
 */
#include "browser/LumenViewFrameWindow.h"

#include "base/MainFrameRequests.h"
#include "browser/BrowserView.h"
#include "browser/LumenView.h"
#include "browser/PageObject.h"
#include "scripthost/EventScripts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView BrowserWindowTitle = u"Browser";

QWidget* MainWindow()
{
    return MainFrameRequests().FramePartWidget(CMainFrameRequests::FramePart::Main);
}

} // namespace

CLumenViewFrameWindow::CLumenViewFrameWindow(
    const QString& title, const QRect& rectangle, bool viewerVisible, Qt::WindowFlags kind)
    : QWidget(MainWindow(),
        kind | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_viewer(new CLumenView)
{
    // The window frees itself after an accepted close, so the raw pointers the factories return
    // stay usable only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
    m_viewer->setVisible(viewerVisible);
    setGeometry(rectangle);
}

CLumenViewFrameWindow* CLumenViewFrameWindow::CreatePopup(
    const QRect& rectangle, const QString& notifyScript, const QString& title, const QString& address)
{
    auto* frame = new CLumenViewFrameWindow(title, rectangle, true);
    frame->m_notifyScript = notifyScript;
    frame->show();
    frame->m_viewer->NavigateTo(address, address);
    return frame;
}

CLumenViewFrameWindow* CLumenViewFrameWindow::CreateScriptDialog(const QString& address)
{
    auto* frame = new CLumenViewFrameWindow(ScriptDialogTitle.toString(), QRect(0, 100, 0, 0), false);
    frame->show();
    frame->m_viewer->NavigateTo(address, address);
    return frame;
}

CLumenViewFrameWindow* CLumenViewFrameWindow::CreateToolWindow(
    const QRect& rectangle, const QString& address, const QString& title, const QString& closeScript)
{
    auto* frame = new CLumenViewFrameWindow(title, rectangle, true, Qt::Tool);
    frame->m_closeScript = closeScript;
    frame->show();
    // The fragment is cut off for the base: "help.html#keys" gives the base "help.html" and the
    // full address "help.html#keys".
    frame->m_viewer->NavigateTo(address.section(u'#', 0, 0), address);
    return frame;
}

CLumenViewFrameWindow* CLumenViewFrameWindow::CreateBrowserWindow()
{
    auto* frame = new CLumenViewFrameWindow(BrowserWindowTitle.toString(), QRect(80, 80, 800, 600), true);
    connect(&frame->m_viewer->Browser(), &QWebEngineView::titleChanged, frame, [frame](const QString& title) {
        frame->setWindowTitle(title.isEmpty() ? BrowserWindowTitle.toString() : title);
    });
    return frame;
}

void CLumenViewFrameWindow::closeEvent(QCloseEvent* event)
{
    // The viewer is already cleared, so an earlier close got through and its deletion is under
    // way.
    if (!m_viewer) {
        event->ignore();
        return;
    }
    // The script is taken out of the member before it runs, so a close that the script itself
    // causes finds it empty and does not run it again.
    if (const QString script = std::exchange(m_closeScript, {}); !script.isEmpty()) {
        QPointer<CLumenViewFrameWindow> self(this);
        const platform::Variant document(
            platform::DispatchPtr(CPageObject::DocumentOf(&m_viewer->Browser()).get()));
        RunScriptFunction(u"OnNotify"_s, script, nullptr, &document);
        // The script may have closed the window meanwhile. Then either the window is gone or its
        // viewer pointer is null, and the remaining steps were done by that inner close.
        if (!self || !m_viewer)
            return;
    }
    m_viewer->Browser().stop();
    m_viewer->Browser().hide();
    if (QWidget* main = MainWindow())
        main->activateWindow();
    // By the time destroyed is emitted this class's members no longer exist, so the lambda carries
    // its own copy of the script. The application is the receiver because it outlives the window,
    // and the queued call lets the destructor finish first.
    if (!m_notifyScript.isEmpty()) {
        // The call waits until the window is gone.
        connect(this, &QObject::destroyed, QCoreApplication::instance(), [script = m_notifyScript] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [script] { RunScriptFunction(u"OnNotify"_s, script, nullptr); },
                Qt::QueuedConnection);
        });
        m_notifyScript.clear();
    }
    m_viewer = nullptr;
    event->accept();
}
