// The application's part in every turn of the message loop: the idle pass
// (the periodic check of open files, the end of the splash window, the tip of
// the day), the splash window itself and the reset of the data folder at exit.

#include "app/IdeApp.h"
#include "app/StartupDialogs.h"
#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/Product.h"
#include "documents/DocManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The splash window stays at most this long after the start.
constexpr int SplashMilliseconds = 5001;

} // namespace

bool CIdeApp::OnIdle(int count)
{
    if (!m_startupComplete || !m_mainFrame)
        return false;
    bool more = false;
    if (count == 0) {
        // The bars' buttons and the READ pane follow the program's state, as the
        // framework's idle processing updates them.
        m_mainFrame->UpdateToolBarStates();
        m_mainFrame->UpdateReadOnlyPane();
        const int interval = std::max(m_settings.readOnlyUpdateInterval, 0);
        // The templates check their documents for outside changes and read-only
        // state; not under a modal dialog, so that a question about a changed
        // file waits until the dialog is gone.
        if ((!m_lastFileCheck.isValid() || m_lastFileCheck.elapsed() > interval) && m_docManager
            && !QApplication::activeModalWidget()) {
            m_lastFileCheck.start();
            m_docManager->OnIdle();
        }
        more = true;
    }
    if (m_splash) {
        if (m_startTick.elapsed() < SplashMilliseconds)
            return more;
        DestroySplashWindow();
    }
    if (m_firstIdlePending) {
        m_firstIdlePending = false;
        ShowStartupTip();
    }
    // Requests that waited for a modal dialog to close run now.
    if (!m_queuedRequests.isEmpty() && !QApplication::activeModalWidget())
        ReplayQueuedRequests();
    return more;
}

void CIdeApp::ShowSplashWindow()
{
    if (!m_mainFrame || m_splash)
        return;
    m_splash = new CSplashDialog(m_mainFrame.get());
    m_splash->show();
    // The first idle pass after the time is up would end it too; a timer
    // makes sure it ends without any input.
    QTimer::singleShot(std::max<qint64>(SplashMilliseconds - m_startTick.elapsed(), 0), m_splash.data(),
        [this] { DestroySplashWindow(); });
}

void CIdeApp::DestroySplashWindow()
{
    if (!m_splash)
        return;
    // Should the splash window have become the active window after all, the
    // main window is the one again once it goes.
    const bool splashWasActive = m_splash->isActiveWindow();
    m_splash->hide();
    m_splash->deleteLater();
    m_splash = nullptr;
    if (m_mainFrame) {
        if (splashWasActive)
            m_mainFrame->activateWindow();
        m_mainFrame->update();
    }
}

void CIdeApp::ResetDataFolder(bool allData)
{
    const QString data = GetDataFolder();
    if (data.isEmpty())
        return;
    if (allData) {
        // The old folder stays as a backup; an earlier backup keeps its name
        // and this one takes the next free one.
        QString backup = data + u"_Backup"_s;
        for (int n = 2; QFileInfo::exists(backup); ++n)
            backup = data + u"_Backup (%1)"_s.arg(n);
        QDir().rename(data, backup);
        QDir().mkpath(data);
        return;
    }
    for (const QString& name : { ProductName.toString() + u".ini"_s, ProductName.toString() + u".bin"_s,
             ProductName.toString() + u" ToolBarStates.map"_s, u"WindowList.map"_s })
        QFile::remove(data + u'/' + name);
}
