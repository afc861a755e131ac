#include "base/MessagePumps.h"

#include "base/BaseLinks.h"
#include "base/HelperPreferences.h"
#include "platform/MessageHub.h"
#include "platform/Sync.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Touched on the user-interface thread only.
bool s_mdiRedrawLocked = false;

void RunIdleWork()
{
    if (!IsApplicationStartupComplete())
        return;
    // The application's idle work (the base links): called with 0, 1, 2, ... until it answers false.
    const std::function<bool(int)> handler = BaseLinks().idle;
    if (!handler)
        return;
    for (int count = 0; handler(count); ++count) { }
}

void DispatchPending()
{
    platform::MessageHub::PumpPending();
}

// Eats the user's input while it is installed on the application object.
class InputDropper final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }
};

platform::WaitTime ToWaitTime(int milliseconds)
{
    return milliseconds < 0 ? platform::Infinite : platform::WaitTime(milliseconds);
}

} // namespace

void PumpMessages(bool noIdle)
{
    // Qt keeps a quit request in its own loop, so dispatching here cannot
    // swallow it and nothing has to be posted again.
    DispatchPending();
    if (!noIdle)
        RunIdleWork();
}

void WaitPumpingMessages(int milliseconds, UserInput input)
{
    InputDropper dropper;
    QCoreApplication* application = QCoreApplication::instance();
    if (input == UserInput::Drop && application)
        application->installEventFilter(&dropper); // removed by the dropper's destructor
    const QDeadlineTimer deadline(std::max(milliseconds, 0));
    for (;;) {
        DispatchPending();
        RunIdleWork();
        if (deadline.hasExpired() || QCoreApplication::closingDown())
            return;
        // Sleep in steps of at most 100 ms, still serving events and sends.
        const auto step = std::min<qint64>(100, deadline.remainingTime());
        platform::MessageHub::WaitPumping([] { return false; }, platform::WaitTime(step));
    }
}

bool WaitForObjectsPumping(int count, platform::Event* const* events, int milliseconds)
{
    const auto allSet = [&] {
        for (int i = 0; i < count; ++i) {
            if (events[i] && !events[i]->IsSet())
                return false;
        }
        return true;
    };
    if (!platform::MessageHub::WaitPumping(allSet, ToWaitTime(milliseconds)))
        return false;
    // Auto-reset events are taken by this wait; manual ones stay set.
    for (int i = 0; i < count; ++i) {
        if (events[i])
            events[i]->TryWait();
    }
    return true;
}

bool WaitForHandleListPumping(QList<platform::Event*>& events, int milliseconds)
{
    bool result = false;
    while (!events.isEmpty()) {
        const qsizetype size = std::min<qsizetype>(HandleGroupSize, events.size());
        const QList<platform::Event*> group = events.first(size);
        events.remove(0, size);
        result = WaitForObjectsPumping(static_cast<int>(group.size()), group.constData(), milliseconds);
    }
    return result;
}

QMdiArea* BeginMdiMaximize(QMdiSubWindow* child)
{
    if (!child || s_mdiRedrawLocked)
        return nullptr;
    QMdiArea* area = child->mdiArea();
    if (!area)
        return nullptr;
    QMdiSubWindow* active = area->activeSubWindow();
    if (!active || !active->isMaximized())
        return nullptr;
    s_mdiRedrawLocked = true;
    area->setUpdatesEnabled(false);
    child->showMaximized();
    child->raise();
    return area;
}

void EndMdiMaximize(QMdiArea* mdiArea)
{
    if (!mdiArea)
        return;
    s_mdiRedrawLocked = false;
    mdiArea->setUpdatesEnabled(true);
    mdiArea->repaint();
}

bool IsMdiRedrawLocked()
{
    return s_mdiRedrawLocked;
}
