#include "platform/MessageBox.h"

#include "platform/AnswerableMessageBox.h"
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

// What a box closed without a button press answers: by Escape, by the
// window's close button, or by going with the window under it.
enum class Unanswered {
    // The program's own questions: Cancel, also in a box without that
    // button, so that no caller takes a box pushed away for No. A box with
    // OK alone answers OK.
    Cancels,
    // A script's box answers as the toolkit's box does: Escape and the
    // close button press Cancel when there is one, else No, else the only
    // button.
    AsTheBoxAnswers,
};

int UnansweredResult(const ButtonSet& set, Unanswered rule)
{
    if (set.results.contains(IDCANCEL))
        return IDCANCEL;
    if (rule == Unanswered::Cancels)
        return set.results.size() == 1 ? set.results.front() : IDCANCEL;
    return set.results.contains(IDNO) ? IDNO : set.results.front();
}

int ShowMessageBox(const QString& text, unsigned type, const QString& caption, Unanswered rule)
{
    // Without a screen nobody can answer: the default button answers, so an
    // unattended run never hangs on a dialog.
    if (QGuiApplication::platformName() == u"offscreen"_s
        || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("Message box answered with its default button: %s", qUtf8Printable(text));
        return DefaultMessageBoxButton(type);
    }
    const ButtonSet set = ButtonsOf(type);
    platform::ModalDialog<AnswerableMessageBox> box(
        IconOf(type), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (QMessageBox::StandardButton button : set.buttons)
        box->addButton(button);
    const qsizetype defaultIndex = qMin<qsizetype>((type & MB_DEFMASK) >> 8, set.buttons.size() - 1);
    box->setDefaultButton(set.buttons[defaultIndex]);
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    // A box that went with the window under it was closed unanswered.
    if (!box || (rule == Unanswered::Cancels && box->ClosedUnanswered()))
        return UnansweredResult(set, rule);
    const qsizetype pressed = set.buttons.indexOf(
        static_cast<QMessageBox::StandardButton>(box->standardButton(box->clickedButton())));
    return pressed < 0 ? UnansweredResult(set, rule) : set.results[pressed];
}

int Ask(const QString& text, unsigned type, const QString& caption, Unanswered rule)
{
    if (const MessageBoxAnswerer answer = Answerer().Get())
        return answer(text, type, caption);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return DefaultMessageBoxButton(type);
    if (QThread::currentThread() == app->thread())
        return ShowMessageBox(text, type, caption, rule);
    int result = DefaultMessageBoxButton(type);
    QMetaObject::invokeMethod(
        app, [&] { result = ShowMessageBox(text, type, caption, rule); }, Qt::BlockingQueuedConnection);
    return result;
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
    return Ask(text, ApplyMessageBoxIconRule(type), MessageBoxCaption(), Unanswered::Cancels);
}

int ShowScriptMessageBox(const QString& text, unsigned type, const QString& scriptCaption)
{
    return Ask(text, type, scriptCaption.isEmpty() ? MessageBoxCaption() : scriptCaption,
        Unanswered::AsTheBoxAnswers);
}

} // namespace platform
