#include "browser/WebEditFrameWnd.h"

#include "base/MainFrameRequests.h"
#include "base/PathResolution.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "browser/WebEdit.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// How often a deferred close looks whether the page's call is over.
constexpr int DeferredCloseRetryMs = 20;

QWidget* MainWindow()
{
    return MainFrameRequests().FramePartWidget(CMainFrameRequests::FramePart::Main);
}

} // namespace

CWebEditFrameWnd::CWebEditFrameWnd()
    : QWidget(MainWindow(),
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_view(new CWebEdit)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Title.toString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setGeometry(0, 100, 0, 0);
}

CWebEdit* CWebEditFrameWnd::View() const
{
    return m_view;
}

CWebEditFrameWnd* CWebEditFrameWnd::CreateForFile(const QString& page)
{
    QString resolved = page;
    if (!resolved.startsWith(u"http://"_s, Qt::CaseInsensitive) && !QFileInfo(resolved).isFile())
        ResolveScriptPath(resolved);
    auto* frame = new CWebEditFrameWnd;
    frame->m_view->SetDialogMode(true);
    frame->m_view->SetShowWhenLoaded(true);
    // The window stays off the screen until the page has started, but it is
    // shown to the browser engine: a page in a widget never shown loads only
    // after the engine's background timeouts, tens of seconds later.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->show();
    frame->m_view->NavigateFile(resolved);
    return frame;
}

CWebEditFrameWnd* CWebEditFrameWnd::CreateForUrl(const QString& address)
{
    auto* frame = new CWebEditFrameWnd;
    frame->m_view->SetShowWhenLoaded(true);
    frame->m_view->NavigateFile(address);
    frame->show();
    return frame;
}

void CWebEditFrameWnd::closeEvent(QCloseEvent* event)
{
    CWebEdit* view = m_view;
    if (!view) {
        event->accept();
        return;
    }
    // The page may close its own dialog while the program waits on it (from
    // Application_Init): the dialog closes once that call is over.
    if (view->Browser().Site()->IsBusy()) {
        event->ignore();
        QTimer::singleShot(DeferredCloseRetryMs, this, &QWidget::close);
        return;
    }
    m_view.clear();
    view->Browser().stop();
    view->ClosePage();
    if (QWidget* main = MainWindow())
        main->activateWindow();
    view->Browser().hide();
    event->accept();
}
