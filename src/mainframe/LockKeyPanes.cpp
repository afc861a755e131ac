#include "mainframe/LockKeyPanes.h"

#include <QApplicationStateChangeEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>

CLockKeyPanes::CLockKeyPanes(std::array<QLabel*, 3> panes, QObject* parent, Source source)
    : QObject(parent)
    , m_panes { panes[0], panes[1], panes[2] }
    , m_source(std::move(source))
{
    qApp->installEventFilter(this);
    Update();
}

CLockKeyPanes::~CLockKeyPanes()
{
    qApp->removeEventFilter(this);
}

void CLockKeyPanes::SetSource(Source source)
{
    m_source = std::move(source);
    Update();
}

void CLockKeyPanes::Update()
{
    m_updatePending = false;
    const std::optional<platform::LockKeyStates> states = m_source ? m_source() : std::nullopt;
    const std::array<bool, 3> on
        = { states && states->capsLock, states && states->numLock, states && states->scrollLock };
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i])
            m_panes[i]->setEnabled(on[i]);
    }
}

bool CLockKeyPanes::eventFilter(QObject* watched, QEvent* event)
{
    // A key event passes here once for each widget it is offered to: the
    // reading waits for the event loop, and the window system has changed
    // the lock state before it sent the key.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease
        || (type == QEvent::ApplicationStateChange
            && static_cast<QApplicationStateChangeEvent*>(event)->applicationState()
                == Qt::ApplicationActive))
        UpdateSoon();
    return QObject::eventFilter(watched, event);
}

void CLockKeyPanes::UpdateSoon()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &CLockKeyPanes::Update, Qt::QueuedConnection);
}
