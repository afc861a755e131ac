/*
 * The guard is an event filter on the browser view and the widgets inside it, so a key event
 * passes through eventFilter before its widget gets it. Swallowed keys are counted per page, and
 * Restart begins the count again.
 */
#include "browser/ReadOnlyKeyGuard.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

CReadOnlyKeyGuard::CReadOnlyKeyGuard(QWidget& browser)
    : QObject(&browser)
{
    Watch(&browser);
    for (QWidget* child : browser.findChildren<QWidget*>())
        Watch(child);
}

void CReadOnlyKeyGuard::Restart(bool readOnly)
{
    m_readOnly = readOnly;
    m_swallowed = 0;
}

bool CReadOnlyKeyGuard::IsModifyingKey(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return false;
    if (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace)
        return true;
    // Delete and Backspace are decided above, so they count even with Ctrl held and on release; a
    // typed character counts on its press alone.
    if (event.type() != QEvent::KeyPress
        || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Enter's text is a control character, which the isPrint test below would let through.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return true;
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint();
}

void CReadOnlyKeyGuard::Watch(QObject* object)
{
    object->installEventFilter(this);
}

bool CReadOnlyKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            Watch(child);
        return false;
    }
    if (!m_readOnly || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        || !IsModifyingKey(*static_cast<QKeyEvent*>(event)))
        return QObject::eventFilter(watched, event);
    CountSwallowedKey();
    return true;
}

void CReadOnlyKeyGuard::CountSwallowedKey()
{
    // The old value is compared, so the second key sends the signal and later ones do not. The
    // queued call runs the receivers after this filter has returned.
    if (m_swallowed++ == 1)
        QMetaObject::invokeMethod(this, &CReadOnlyKeyGuard::ModifyingReadOnly, Qt::QueuedConnection);
}
