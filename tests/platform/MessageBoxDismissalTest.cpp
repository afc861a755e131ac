// Message boxes closed without a button press, on an X server of the test's
// own: Escape and the window manager's close request reach a real box the
// way the user's key and the title bar's close button do. The program's own
// questions answer Cancel then, a Yes/No question too, so that no caller
// takes a question pushed away for No; a script's box answers as Escape does.

#include "platform/MessageBox.h"
#include "support/OwnXServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

// Xlib comes last: its macros (None, Bool, KeyPress ...) would rename Qt's.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Set in the second run, on the test's own X server.
constexpr const char* OnXServerVariable = "TAVELIN_MESSAGE_BOX_ON_X_SERVER";

class MessageBoxOnXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(OnXServerVariable))
            GTEST_SKIP() << "runs inside DoMessageBox's own X server";
    }
};

Display* XDisplay()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// A key press and release addressed to the box's window, as the server
// delivers the user's key.
void SendKey(QWidget& box, KeySym symbol)
{
    Display* display = XDisplay();
    XKeyEvent key {};
    key.display = display;
    key.window = box.winId();
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, symbol);
    key.type = KeyPress;
    XSendEvent(display, key.window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display, key.window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display);
}

// What a window manager sends when the title bar's close button is clicked.
void SendCloseRequest(QWidget& box)
{
    Display* display = XDisplay();
    XClientMessageEvent message {};
    message.type = ClientMessage;
    message.display = display;
    message.window = box.winId();
    message.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.format = 32;
    message.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.data.l[1] = CurrentTime;
    XSendEvent(display, message.window, False, NoEventMask, reinterpret_cast<XEvent*>(&message));
    XFlush(display);
}

// Does `act` once to the box that the next call shows, when it is on the screen.
void WhenTheBoxShows(const std::function<void(QMessageBox&)>& act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        timer->stop();
        timer->deleteLater();
        act(*box);
    });
    timer->start();
}

} // namespace

TEST(DoMessageBox, ABoxClosedWithoutAnAnswerAnswersCancel)
{
    testsupport::ExpectPassOnOwnXServer(u"MessageBoxOnXServer.*"_s, OnXServerVariable);
}

TEST_F(MessageBoxOnXServer, EscapeTheCloseButtonAndAVanishedOwnerAreNoAnswer)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    ASSERT_NE(XDisplay(), nullptr);
    const QString question = u"Do you want to continue?"_s;
    QPointer<QWidget> owner;
    const auto program
        = [&question](unsigned type) { return [&question, type] { return DoMessageBox(question, type); }; };
    const auto script = [&question](unsigned type) {
        return [&question, type] { return ShowScriptMessageBox(question, type, {}); };
    };
    // The box stands over a window of its own, which then goes and takes it along.
    const auto overOwner = [&owner](const std::function<int()>& ask) {
        return [&owner, ask] {
            owner = new QWidget;
            owner->show();
            QApplication::setActiveWindow(owner);
            return ask();
        };
    };
    const auto key = [](KeySym symbol) { return [symbol](QMessageBox& box) { SendKey(box, symbol); }; };
    const auto closeButton = [](QMessageBox& box) { SendCloseRequest(box); };
    const auto ownerGoes = [&owner](QMessageBox&) { delete owner.data(); };
    const struct {
        const char* name;
        std::function<int()> ask;
        std::function<void(QMessageBox&)> act;
        int answer;
    } cases[] = {
        { "Escape on a Yes/No question", program(MB_YESNO), key(XK_Escape), IDCANCEL },
        { "the close button of a Yes/No question", program(MB_YESNO), closeButton, IDCANCEL },
        { "the window under a Yes/No question goes", overOwner(program(MB_YESNO)), ownerGoes, IDCANCEL },
        { "Escape on a Yes/No/Cancel question", program(MB_YESNOCANCEL), key(XK_Escape), IDCANCEL },
        { "the close button of a message", program(MB_OK), closeButton, IDOK },
        // A press of a button is an answer, also the press that Enter makes.
        { "Enter on a question whose default is No", program(MB_YESNO | MB_DEFBUTTON2), key(XK_Return),
            IDNO },
        { "Enter on a question whose default is Yes", program(MB_YESNO), key(XK_Return), IDYES },
        // A script's MsgBox answers as Escape does in every case.
        { "Escape on a script's Yes/No box", script(MB_YESNO), key(XK_Escape), IDNO },
        { "the close button of a script's Yes/No box", script(MB_YESNO), closeButton, IDNO },
        { "the window under a script's Yes/No box goes", overOwner(script(MB_YESNO)), ownerGoes, IDNO },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WhenTheBoxShows(c.act);
        EXPECT_EQ(c.ask(), c.answer);
        delete owner.data();
    }
}
