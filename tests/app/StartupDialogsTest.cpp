/*
 * Opens the about, splash and logon dialogs and checks what they show and what they hand back. A
 * modal dialog blocks its caller in a nested event loop, so a test queues its answer with
 * WhenModalShows first; the answer then runs inside that loop, finds controls by their numeric
 * object names through Control, and clicks a button to end it. The last test runs a script through
 * RunLogonScript, and for that it changes the published folder layout and the script trace, which
 * are process-wide and are set back at its end.
 */
#include "app/StartupDialogs.h"

#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Answers the next modal dialog as a user would, once it shows.
void WhenModalShows(std::function<void(QWidget*)> answer)
{
    // A zero timer fires only when an event loop runs, so this call returns at once and the lambda
    // starts inside the dialog's exec(). The answer is captured by copy because the parameter is
    // gone by then.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = nullptr;
        // Gives up after 200 rounds and leaves modal null. The assertion below then returns from
        // this lambda, so answer never gets a null widget.
        for (int i = 0; i < 200 && !(modal = QApplication::activeModalWidget()); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_NE(modal, nullptr);
        answer(modal);
    });
}

// EXPECT is used because a fatal assertion needs a void function. A missing control is recorded as
// a failure and still comes back as null.
template <class T> T* Control(QWidget* dialog, const QString& id)
{
    T* control = dialog->findChild<T*>(id);
    EXPECT_NE(control, nullptr) << id.toStdString();
    return control;
}

} // namespace

TEST(StartupDialogs, AboutAndSplashShowTheBigIconAndTheVersion)
{
    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    CAboutDialog about(&parent);
    EXPECT_EQ(about.windowTitle(), u"About..."_s);
    EXPECT_EQ(Control<QLabel>(&about, u"1270"_s)->text(), u"Tavelin Prime 5.3 Build 798"_s);
    EXPECT_EQ(Control<QLabel>(&about, u"1327"_s)->text().count(u'\n'), 2) << "three credit lines";
    CSplashDialog splash(&parent);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The splash is centred on its parent: a rectangle at 100,100 of 800 by 600 has its centre at
    // 499,399 in whole pixels.
    EXPECT_EQ(splash.geometry().center(), parent.geometry().center());
    EXPECT_EQ(Control<QLabel>(&splash, u"1270"_s)->text(), u"Tavelin Prime 5.3 Build 798"_s);
    // The icon at twice its size inside a black frame, with a grey shadow right and below.
    auto* button = Control<CBigIconButton>(&splash, u"1008"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(72, 72));
    // The sample points depend on the 72 pixel size: x 0 is the left edge of the frame, while 70
    // falls in the last two columns or rows, where the shadow lies.
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(70, 40), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(40, 70), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(36, 36), ProgramIcon().toImage().pixelColor(16, 16))
        << "the icon fills the frame";
}

TEST(StartupDialogs, TheLogonDialogOffersAnEditOrTheKnownIds)
{
    // Without known user ids the dialog shows the edit 1341 and hides the list 1365.
    CLogonDialog typed;
    typed.m_caption = u"Sign in"_s;
    WhenModalShows([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Sign in"_s);
        // isVisible() is true only while the dialog itself is on screen, so these checks have to
        // run in here and not after exec() returns.
        EXPECT_TRUE(Control<QLineEdit>(dialog, u"1341"_s)->isVisible());
        EXPECT_FALSE(Control<QComboBox>(dialog, u"1365"_s)->isVisible());
        EXPECT_EQ(Control<QLineEdit>(dialog, u"1342"_s)->echoMode(), QLineEdit::Password);
        Control<QLineEdit>(dialog, u"1341"_s)->setText(u"ann"_s);
        Control<QLineEdit>(dialog, u"1342"_s)->setText(u"pw"_s);
        Control<QPushButton>(dialog, u"1"_s)->click();
    });
    ASSERT_EQ(typed.exec(), QDialog::Accepted);
    EXPECT_EQ(typed.m_userId, u"ann"_s);
    EXPECT_EQ(typed.m_password, u"pw"_s);

    CLogonDialog listed;
    listed.m_knownUserIds = { u"ann"_s, u"bob"_s, u"cy"_s };
    WhenModalShows([](QWidget* dialog) {
        EXPECT_FALSE(Control<QLineEdit>(dialog, u"1341"_s)->isVisible());
        auto* list = Control<QComboBox>(dialog, u"1365"_s);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(dialog->focusWidget(), list);
        // Index 1 is the second entry, so the accepted user id must be bob. The default choice
        // would give ann and hide a list that is not read.
        list->setCurrentIndex(1);
        Control<QPushButton>(dialog, u"1"_s)->click();
    });
    ASSERT_EQ(listed.exec(), QDialog::Accepted);
    EXPECT_EQ(listed.m_userId, u"bob"_s);
}

TEST(StartupDialogs, TheLogonPasswordReachesTheScriptAndNoLogOutputOrTrace)
{
    QTemporaryDir data;
    CFolderLayout layout = CFolderLayout::Current();
    // Kept so that the layout can be published again at the end, since later tests in this process
    // read the same one.
    const CFolderLayout previous = layout;
    layout.data = data.path();
    CFolderLayout::Publish(layout);
    auto frame = std::make_unique<CMainFrameStandIn>();
    RegisterScriptEngines();
    SetTraceScripts(true);
    const QString script = data.filePath(u"onLogon.script"_s);
    testsupport::WriteFile(script,
        "!!script\nfunction OnEvent(user, password) { return user == 'ann' && password == 'Tr0ub4dor&3'; "
        "}\n!!/script\n");
    // RunLogonScript opens the dialog itself, so the answer is queued before it. Each call uses a
    // fresh dialog, and the password must be gone from it whether the script accepts or refuses.
    const auto logOn = [&](const QString& password) {
        CLogonDialog dialog;
        WhenModalShows([password](QWidget* dialog) {
            Control<QLineEdit>(dialog, u"1341"_s)->setText(u"ann"_s);
            Control<QLineEdit>(dialog, u"1342"_s)->setText(password);
            Control<QPushButton>(dialog, u"1"_s)->click();
        });
        const bool accepted = RunLogonScript(script, dialog);
        EXPECT_TRUE(dialog.m_password.isEmpty()) << "the dialog keeps no copy";
        return accepted;
    };
    EXPECT_TRUE(logOn(u"Tr0ub4dor&3"_s));
    EXPECT_FALSE(logOn(u"wrong"_s));
    CLogonDialog cancelled;
    WhenModalShows([](QWidget* dialog) { Control<QPushButton>(dialog, u"2"_s)->click(); });
    EXPECT_FALSE(RunLogonScript(script, cancelled));
    // Delivers the messages still queued, so that the output read below includes them.
    platform::MessageHub::PumpPending();
    SetTraceScripts(false);
    const QString output = frame->OutputTexts().join(u'\n');
    frame.reset();
    DeleteAllScriptCacheEntries();
    EXPECT_TRUE(output.contains(u"running script"_s)) << "the trace was on";
    // Looks for only the part of the password before the ampersand, so a copy with that character
    // escaped would be found too.
    EXPECT_FALSE(output.contains(u"Tr0ub4dor"_s));
    EXPECT_FALSE(testsupport::ReadFile(data.filePath(u"BrackWater.log"_s)).contains("Tr0ub4dor"));
    CFolderLayout::Publish(previous);
}
