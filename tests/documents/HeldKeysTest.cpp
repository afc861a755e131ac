/*
 * Checks when a held Ctrl counts as part of a chord, by sending key events to a line edit and
 * asking CHeldKeys after them. Its functions are static, so what it knows carries over from one
 * event to the next, and Watch has to run before the first key. The first test sends bare events
 * through Send; the second uses QTest and puts CKeyTaker ahead of the watcher.
 */
#include "documents/HeldKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One step of the user's hands, and whether Ctrl is then part of a chord.
struct KeyStep {
    const char* what;
    QEvent::Type type;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool chordAfter;
};

// One key event as the window system delivers it; QTest would add the
// modifier keys' own presses and releases around it.
void Send(QWidget& widget, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// Takes Ctrl+K for itself, as the main window's script hot keys do.
class CKeyTaker : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // True stops the event from going any further. The modifiers must match exactly, so
        // Ctrl+Shift+K passes through.
        return key->key() == Qt::Key_K && key->modifiers() == Qt::ControlModifier;
    }
};

} // namespace

TEST(CHeldKeys, CtrlIsPartOfAChordFromAKeyPressedWithItUntilItGoesUp)
{
    CHeldKeys::Watch();
    QLineEdit widget;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Each step builds on the state left by those before it, so the order matters. Shift alone
    // starts no chord, and a fresh press of Ctrl ends one whose release was never seen.
    const KeyStep steps[] = {
        { "Ctrl down", QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, false },
        { "Shift with it", QEvent::KeyPress, Qt::Key_Shift, ctrl, false },
        { "Shift up", QEvent::KeyRelease, Qt::Key_Shift, ctrl | Qt::ShiftModifier, false },
        { "W with Ctrl", QEvent::KeyPress, Qt::Key_W, ctrl, true },
        { "W up, Ctrl still held", QEvent::KeyRelease, Qt::Key_W, ctrl, true },
        { "Ctrl up", QEvent::KeyRelease, Qt::Key_Control, ctrl, false },
        { "Ctrl down again", QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, false },
        { "F4 with Ctrl", QEvent::KeyPress, Qt::Key_F4, ctrl, true },
        { "Ctrl down anew (its release went elsewhere)", QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier,
            false },
        { "Ctrl+Shift+K", QEvent::KeyPress, Qt::Key_K, ctrl | Qt::ShiftModifier, true },
        { "a key without Ctrl", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false },
        { "F4 alone", QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier, false },
    };
    for (const KeyStep& step : steps) {
        Send(widget, step.type, step.key, step.modifiers);
        EXPECT_EQ(CHeldKeys::IsCtrlChordDown(), step.chordAfter) << step.what;
    }
    // The program losing the keyboard ends the chord: Ctrl may go up elsewhere.
    QTest::keyPress(&widget, Qt::Key_W, ctrl);
    ASSERT_TRUE(CHeldKeys::IsCtrlChordDown());
    // Sent to the application object, not to the widget, because it concerns the whole program.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(CHeldKeys::IsCtrlChordDown());
}

// Qt asks the application's event filters newest first. The taker, installed after the watcher,
// therefore hides Ctrl+K from it until the second Watch puts the watcher in front again.
TEST(CHeldKeys, WatchingAgainSeesKeysThatALaterFilterTakes)
{
    CHeldKeys::Watch();
    QLineEdit widget;
    QTest::keyPress(&widget, Qt::Key_Control);
    CKeyTaker taker;
    qApp->installEventFilter(&taker);
    QTest::keyPress(&widget, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(CHeldKeys::IsCtrlChordDown()) << "the filter before the watcher took the key";
    CHeldKeys::Watch();
    QTest::keyPress(&widget, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(CHeldKeys::IsCtrlChordDown());
    // Lets Ctrl go, so that no chord is left in the shared state.
    QTest::keyRelease(&widget, Qt::Key_Control, Qt::ControlModifier);
    qApp->removeEventFilter(&taker);
}
