#include "platform/MessageBox.h"

#include "platform/AnswerableMessageBox.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace Qt::StringLiterals;

TEST(DoMessageBox, AddsTheExclamationIconToPlainButtonSets)
{
    struct Case {
        unsigned asked;
        unsigned shown;
    };
    const Case cases[] = {
        { MB_OK, MB_OK | MB_ICONEXCLAMATION },
        { MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION },
        { MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION },
        { MB_YESNOCANCEL | MB_DEFBUTTON2, MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION },
        { MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE },
        { MB_RETRYCANCEL, MB_RETRYCANCEL },
        { MB_CANCELTRYCONTINUE, MB_CANCELTRYCONTINUE },
        { MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION },
        { MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION },
        { MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP },
    };
    for (const Case& c : cases) {
        unsigned seen = 0;
        QString seenText, seenCaption;
        ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned type, const QString& caption) {
            seen = type;
            seenText = text;
            seenCaption = caption;
            return IDRETRY;
        });
        EXPECT_EQ(DoMessageBox(u"Do you want to exit now?"_s, c.asked, 42), IDRETRY);
        EXPECT_EQ(seen, c.shown) << std::hex << c.asked;
        EXPECT_EQ(seenText, u"Do you want to exit now?"_s);
        EXPECT_EQ(seenCaption, MessageBoxCaption());
        EXPECT_EQ(ApplyMessageBoxIconRule(c.asked), c.shown);
    }
}

TEST(DoMessageBox, CaptionIsTheApplicationName)
{
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(u"Tavelin Prime"_s);
    EXPECT_EQ(MessageBoxCaption(), u"Tavelin Prime"_s);
    QCoreApplication::setApplicationName(QString());
    EXPECT_FALSE(MessageBoxCaption().isEmpty()); // the program file's name
    QCoreApplication::setApplicationName(previous);
}

TEST(DoMessageBox, WorkerThreadsAreAnsweredToo)
{
    ScopedMessageBoxAnswerer answerer([](const QString&, unsigned, const QString&) { return IDYES; });
    int result = 0;
    std::thread worker([&] { result = DoMessageBox(u"From a worker"_s, MB_YESNO); });
    worker.join();
    EXPECT_EQ(result, IDYES);
}

TEST(DoMessageBox, WithoutAScreenTheDefaultButtonAnswers)
{
    // The test run uses the offscreen platform and installs no answerer here.
    struct Case {
        unsigned type;
        int answer;
    };
    const Case cases[] = {
        { MB_OK, IDOK },
        { MB_YESNO, IDYES },
        { MB_YESNO | MB_DEFBUTTON2, IDNO },
        { MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL },
        { MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL },
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE },
        { MB_RETRYCANCEL, IDRETRY },
        { MB_OK | MB_DEFBUTTON4, IDOK },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultMessageBoxButton(c.type), c.answer) << std::hex << c.type;
        EXPECT_EQ(DoMessageBox(u"unattended"_s, c.type), c.answer) << std::hex << c.type;
    }
    std::atomic<int> fromWorker { 0 };
    std::thread worker([&] { fromWorker = DoMessageBox(u"unattended"_s, MB_YESNO | MB_DEFBUTTON2); });
    // The worker's box is routed to this thread, which must pump to serve it.
    while (fromWorker == 0)
        QCoreApplication::processEvents();
    worker.join();
    EXPECT_EQ(fromWorker, IDNO);
}

// A box with a short text is still as wide as its title needs on the window's
// frame: the title's text in a title bar's bold face, the frame's window
// menu, minimise, maximise and close buttons, each as wide as the bar is high
// (a line of the title and its padding), and the bar's ends. The window
// manager cuts a title with less room ("Tavel...Prime").
TEST(DoMessageBox, TheBoxIsWideEnoughForItsTitle)
{
    const struct {
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    } cases[] = {
        { u"Tavelin Prime"_s, u"Save all files?"_s, QMessageBox::Yes | QMessageBox::No },
        { u"Tavelin Prime"_s, u"Done."_s, QMessageBox::Ok },
        { u"The check of the project before its upload"_s, u"Go on?"_s, QMessageBox::Yes | QMessageBox::No },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / " + c.text.toStdString());
        AnswerableMessageBox box(QMessageBox::Question, c.title, c.text, c.buttons);
        box.show();
        // The toolkit sizes the box again whenever its layout asks.
        QCoreApplication::postEvent(&box, new QEvent(QEvent::LayoutRequest));
        QCoreApplication::sendPostedEvents();
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        const int barHeight = metrics.height() + 8;
        EXPECT_GE(box.width(), metrics.horizontalAdvance(c.title) + 4 * barHeight + 16);
    }
}
