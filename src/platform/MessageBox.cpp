#include "platform/MessageBox.h"

#include "platform/AnsweredBoxes.h"
#include "platform/ModalDialog.h"
#include "platform/Sync.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

Guarded<MessageBoxAnswerer>& Answerer()
{
    static Guarded<MessageBoxAnswerer> answerer;
    return answerer;
}

struct ButtonSet {
    QList<QMessageBox::StandardButton> buttons;
    QList<int> results;
};

ButtonSet ButtonsOf(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { { QMessageBox::Ok, QMessageBox::Cancel }, { IDOK, IDCANCEL } };
    case MB_ABORTRETRYIGNORE:
        return { { QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore },
            { IDABORT, IDRETRY, IDIGNORE } };
    case MB_YESNOCANCEL:
        return { { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel }, { IDYES, IDNO, IDCANCEL } };
    case MB_YESNO:
        return { { QMessageBox::Yes, QMessageBox::No }, { IDYES, IDNO } };
    case MB_RETRYCANCEL:
        return { { QMessageBox::Retry, QMessageBox::Cancel }, { IDRETRY, IDCANCEL } };
    case MB_CANCELTRYCONTINUE:
        return { { QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Ignore },
            { IDCANCEL, IDTRYAGAIN, IDCONTINUE } };
    default:
        return { { QMessageBox::Ok }, { IDOK } };
    }
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowMessageBox(const QString& text, unsigned type, const QString& caption)
{
    // Without a screen nobody can answer: the default button answers, so an
    // unattended run never hangs on a dialog.
    if (QGuiApplication::platformName() == u"offscreen"_s
        || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("Message box answered with its default button: %s", qUtf8Printable(text));
        return DefaultMessageBoxButton(type);
    }
    const ButtonSet set = ButtonsOf(type);
    platform::ModalDialog<QMessageBox> box(
        IconOf(type), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (QMessageBox::StandardButton button : set.buttons)
        box->addButton(button);
    const qsizetype defaultIndex = qMin<qsizetype>((type & MB_DEFMASK) >> 8, set.buttons.size() - 1);
    box->setDefaultButton(set.buttons[defaultIndex]);
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    // A box that went with the window under it was closed unanswered.
    const qsizetype pressed = box ? set.buttons.indexOf(static_cast<QMessageBox::StandardButton>(
                                  box->standardButton(box->clickedButton())))
                                  : -1;
    // Closing the box answers Cancel when it has one, else its only button.
    if (pressed < 0)
        return set.results.contains(IDCANCEL) ? IDCANCEL : set.results.front();
    return set.results[pressed];
}

} // namespace

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer newAnswerer)
{
    return Answerer().Exchange(std::move(newAnswerer));
}

bool HasMessageBoxAnswerer()
{
    return bool(Answerer().Get());
}

unsigned ApplyMessageBoxIconRule(unsigned type) noexcept
{
    const unsigned buttons = type & MB_TYPEMASK;
    const bool getsIcon
        = buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
    if ((type & MB_ICONMASK) == 0 && getsIcon)
        type |= MB_ICONEXCLAMATION;
    return type;
}

QString MessageBoxCaption()
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

int DefaultMessageBoxButton(unsigned type) noexcept
{
    static constexpr int results[7][3] = {
        { IDOK, IDOK, IDOK },
        { IDOK, IDCANCEL, IDCANCEL },
        { IDABORT, IDRETRY, IDIGNORE },
        { IDYES, IDNO, IDCANCEL },
        { IDYES, IDNO, IDNO },
        { IDRETRY, IDCANCEL, IDCANCEL },
        { IDCANCEL, IDTRYAGAIN, IDCONTINUE },
    };
    const unsigned buttons = type & MB_TYPEMASK;
    const unsigned index = qMin((type & MB_DEFMASK) >> 8, 2u);
    return buttons < 7 ? results[buttons][index] : IDOK;
}

int DoMessageBox(const QString& text, unsigned type, unsigned /*promptId*/)
{
    return ShowScriptMessageBox(text, ApplyMessageBoxIconRule(type), QString());
}

int ShowScriptMessageBox(const QString& text, unsigned type, const QString& scriptCaption)
{
    const QString caption = scriptCaption.isEmpty() ? MessageBoxCaption() : scriptCaption;
    if (const MessageBoxAnswerer answer = Answerer().Get())
        return answer(text, type, caption);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return DefaultMessageBoxButton(type);
    if (QThread::currentThread() == app->thread())
        return ShowMessageBox(text, type, caption);
    int result = DefaultMessageBoxButton(type);
    QMetaObject::invokeMethod(
        app, [&] { result = ShowMessageBox(text, type, caption); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace platform
