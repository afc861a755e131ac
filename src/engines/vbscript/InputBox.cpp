/*
 * Gets a line of text from the installed answerer or, without one, from a dialog. The answerer
 * runs on the calling thread; the dialog runs on the UI thread, with other threads waiting for it.
 * The answerer is the only shared state, guarded by a mutex.
 */
#include "engines/vbscript/InputBox.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMutex>
#include <QThread>

namespace engines {

namespace {

QMutex g_answererMutex;
InputBoxAnswerer g_answerer;

std::optional<QString> AskOnUiThread(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString caption = title.isEmpty() ? platform::MessageBoxCaption() : title;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, defaultText, &ok);
    // The flag tells Cancel apart from an empty text that was accepted.
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace

InputBoxAnswerer SetInputBoxAnswerer(InputBoxAnswerer answerer)
{
    QMutexLocker lock(&g_answererMutex);
    std::swap(g_answerer, answerer);
    return answerer;
}

std::optional<QString> ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    InputBoxAnswerer answerer;
    {
        // Copied under the lock but called after its release, so an answerer may install another
        // one without deadlocking.
        QMutexLocker lock(&g_answererMutex);
        answerer = g_answerer;
    }
    if (answerer)
        return answerer(prompt, title, defaultText);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return std::nullopt;
    if (QThread::currentThread() == app->thread())
        return AskOnUiThread(prompt, title, defaultText);
    std::optional<QString> answer;
    QMetaObject::invokeMethod(
        app, [&] { answer = AskOnUiThread(prompt, title, defaultText); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace engines
