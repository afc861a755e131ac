#include "documents/HeldKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace {

bool g_f4Down = false;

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
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4)
                g_f4Down = true;
            break;
        case QEvent::KeyRelease:
            if (auto* key = static_cast<QKeyEvent*>(event); key->key() == Qt::Key_F4 && !key->isAutoRepeat())
                g_f4Down = false;
            break;
        case QEvent::ApplicationDeactivate:
            // The release may go to another program.
            g_f4Down = false;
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
    static bool watching = false;
    QCoreApplication* application = QCoreApplication::instance();
    if (watching || !application)
        return;
    watching = true;
    application->installEventFilter(new CKeyWatcher(application));
}

bool CHeldKeys::IsF4Down() noexcept
{
    return g_f4Down;
}
