#include "documents/HeldKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

namespace {

bool g_ctrlChordDown = false;

bool IsModifierKey(int key) noexcept
{
    switch (key) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

void NoteKeyDown(const QKeyEvent& key) noexcept
{
    // Ctrl going down starts a new hold, not yet part of any chord.
    if (key.key() == Qt::Key_Control && !key.isAutoRepeat())
        g_ctrlChordDown = false;
    if (IsModifierKey(key.key()))
        return;
    // A key without Ctrl also ends a chord whose Ctrl release went elsewhere.
    g_ctrlChordDown = key.modifiers().testFlag(Qt::ControlModifier);
}

// Sees every key before shortcuts and widgets act on it; it never eats one.
class CKeyWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            NoteKeyDown(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyRelease:
            // The chord lasts until Ctrl goes up: a script that a hot key
            // runs may close only after the chord's own key was released.
            if (auto* key = static_cast<QKeyEvent*>(event);
                key->key() == Qt::Key_Control && !key->isAutoRepeat())
                g_ctrlChordDown = false;
            break;
        case QEvent::ApplicationDeactivate:
            // The release may go to another program.
            g_ctrlChordDown = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void CHeldKeys::Watch()
{
    static QPointer<CKeyWatcher> watcher;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (!watcher)
        watcher = new CKeyWatcher(application);
    // Installing again moves the filter to the front of the application's filters.
    application->installEventFilter(watcher);
}

bool CHeldKeys::IsCtrlChordDown() noexcept
{
    return g_ctrlChordDown;
}
