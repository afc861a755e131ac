/*
 * Answers which keys are down, imitates key presses and waits for a key, all through Qt's event
 * system. One application-wide event filter records presses and releases in a table indexed by
 * virtual-key code, while Shift, Ctrl, Alt and the mouse buttons are asked of Qt directly.
 * Simulated presses are queued to the focus widget, so they take effect only when the event loop
 * next runs. The wait installs a second, temporary filter and runs a nested event loop until that
 * filter accepts a key or the time runs out.
 */
#include "base/KeyboardState.h"

#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <bitset>

using namespace platform;

namespace {

constexpr int VkShift = 0x10;
constexpr int VkControl = 0x11;
constexpr int VkMenu = 0x12;
constexpr int VkLeftButton = 0x01;
constexpr int VkRightButton = 0x02;
constexpr int VkMiddleButton = 0x04;

// Follows the key events of the whole program.
class KeyWatcher final : public QObject {
public:
    std::bitset<256> held;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int code = VirtualKeyFromQtKey(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
            // Other codes have no place in the table, and std::bitset::set throws for an index of
            // 256 or more.
            if (code > 0 && code < 256)
                held.set(std::size_t(code), event->type() == QEvent::KeyPress);
        }
        return QObject::eventFilter(target, event);
    }
};

KeyWatcher*& Watcher()
{
    static KeyWatcher* watcher = nullptr;
    return watcher;
}

QWidget* FocusTarget()
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void PostKey(
    QWidget* target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QCoreApplication::postEvent(target, new QKeyEvent(type, qtKey, modifiers, text));
}

// The text a key types with the modifiers held; empty for keys that type nothing.
QString TypedText(int virtualKey, bool shift)
{
    // Letter codes equal the capitals' character codes, so 'A' (65) without Shift becomes 65 + 32
    // = 97, 'a'.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return QString(QChar(shift ? virtualKey : virtualKey + 32));
    // A digit with Shift falls through to the empty text, since the symbol on that key depends on
    // the keyboard layout.
    if (virtualKey >= '0' && virtualKey <= '9' && !shift)
        return QString(QChar(virtualKey));
    if (virtualKey == 0x20)
        return QStringLiteral(" ");
    if (virtualKey == 0x0D)
        return QStringLiteral("\r");
    if (virtualKey == 0x09)
        return QStringLiteral("\t");
    return QString();
}

// Takes the key events that reach the window while a wait runs.
class NextKey final : public QObject {
public:
    NextKey(QWidget* window, bool translate)
        : m_window(window)
        , m_translate(translate)
    {
    }
    Variant result;
    bool done = false;
    QEventLoop loop;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        // Once a key is accepted, later ones pass through untouched until the loop has actually
        // ended.
        if (done || (!press && event->type() != QEvent::KeyRelease))
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        // Qt offers a key to the native window object before the widget; that object is no
        // QWidget, so it passes here and the key is taken at the widget.
        if (!widget || !(widget == m_window || m_window->isAncestorOf(widget)))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_translate) {
            // Releases and keys without text, such as the arrows, are swallowed but do not end the
            // wait.
            if (press && !key->text().isEmpty())
                Finish(Variant::FromI1(std::int8_t(key->text().front().toLatin1())));
            return true;
        }
        const int code = VirtualKeyFromQtKey(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
        if (code == 0 || (press && key->isAutoRepeat()))
            return true;
        // Pressing A gives 65 and letting it go gives -65; a key already down when the wait began
        // can therefore answer with its release.
        Finish(Variant(std::int32_t(press ? code : -code)));
        return true;
    }

private:
    void Finish(Variant value)
    {
        result = std::move(value);
        done = true;
        loop.quit();
    }

    QWidget* m_window;
    bool m_translate;
};

} // namespace

void WatchKeyboard()
{
    if (Watcher() || !qApp)
        return;
    Watcher() = new KeyWatcher;
    Watcher()->setParent(qApp);
    qApp->installEventFilter(Watcher());
}

bool IsVirtualKeyDown(int virtualKey)
{
    WatchKeyboard();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    switch (virtualKey) {
    case VkShift:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VkControl:
        return modifiers.testFlag(Qt::ControlModifier);
    case VkMenu:
        return modifiers.testFlag(Qt::AltModifier);
    case VkLeftButton:
        return buttons.testFlag(Qt::LeftButton);
    case VkRightButton:
        return buttons.testFlag(Qt::RightButton);
    case VkMiddleButton:
        return buttons.testFlag(Qt::MiddleButton);
    default:
        // Watcher() stays null while there is no application object. A key pressed before watching
        // began reads as up until another press event arrives.
        return virtualKey > 0 && virtualKey < 256 && Watcher()
            && Watcher()->held.test(std::size_t(virtualKey));
    }
}

bool PostVirtualKeyPress(int virtualKey, bool shift, bool ctrl)
{
    if (virtualKey < 1 || virtualKey > 254)
        return false;
    QWidget* target = FocusTarget();
    if (!target)
        return true; // pressed, but no window of the program takes keys now
    Qt::KeyboardModifiers modifiers;
    // With both flags the order is Shift down, Ctrl down, key down, key up, Ctrl up, Shift up, and
    // the modifiers sent with the key include both.
    if (shift) {
        PostKey(target, QEvent::KeyPress, Qt::Key_Shift, modifiers, {});
        modifiers |= Qt::ShiftModifier;
    }
    if (ctrl) {
        PostKey(target, QEvent::KeyPress, Qt::Key_Control, modifiers, {});
        modifiers |= Qt::ControlModifier;
    }
    const std::optional<QKeyCombination> key = QtKeyFromVirtualKey(virtualKey, 0);
    const int qtKey = key ? int(key->key()) : 0;
    // Ctrl combinations carry no text, so Ctrl+S is not also entered as an s.
    const QString text = ctrl ? QString() : TypedText(virtualKey, shift);
    PostKey(target, QEvent::KeyPress, qtKey, modifiers, text);
    PostKey(target, QEvent::KeyRelease, qtKey, modifiers, text);
    if (ctrl) {
        modifiers &= ~Qt::ControlModifier;
        PostKey(target, QEvent::KeyRelease, Qt::Key_Control, modifiers, {});
    }
    if (shift)
        PostKey(target, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, {});
    return true;
}

void PostCharacterPress(QChar character)
{
    const char16_t code = character.unicode();
    if (code >= 'a' && code <= 'z') {
        PostVirtualKeyPress(code - 32, false, false);
        return;
    }
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
        PostVirtualKeyPress(code, code >= 'A', false);
        return;
    }
    QWidget* target = FocusTarget();
    if (!target)
        return;
    // Other characters go as themselves: the key the layout would need is not ours to guess.
    const int qtKey = character.toUpper().unicode(); // Qt's keys of printable characters are their codes
    PostKey(target, QEvent::KeyPress, qtKey, Qt::NoModifier, QString(character));
    PostKey(target, QEvent::KeyRelease, qtKey, Qt::NoModifier, QString(character));
}

Variant WaitForNextKey(QWidget* window, int timeoutMilliseconds, bool translate)
{
    if (!window)
        return {};
    NextKey next(window, translate);
    qApp->installEventFilter(&next);
    // The loop is the timer's context object, so a timer still pending when a key ends the wait is
    // dropped with the loop and cannot reach it afterwards.
    QTimer::singleShot(std::max(0, timeoutMilliseconds), &next.loop, &QEventLoop::quit);
    next.loop.exec();
    qApp->removeEventFilter(&next);
    return next.result;
}
