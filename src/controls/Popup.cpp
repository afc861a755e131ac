/*
 * Shows a widget in a frameless popup, lets a handler interpret its keys and clicks, and closes
 * with 0 for a choice or 1 for a cancel. CreatePopup takes over the content and puts the popup's
 * event filter on it; the filter asks the handler for a code, and Route or CloseThenType acts on
 * it. ClosePopup runs once: it tells the handler, records the result for LastResult and has the
 * popup and content deleted from the event loop.
 */
#include "controls/Popup.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <atomic>

namespace {

// The popup's thin border around its content.
constexpr int Border = 1;

// One value for the whole program, that of the popup closed last; it reads as cancelled before
// there was one.
std::atomic<int> g_lastResult { 1 };

// Text the user typed while a popup had the keys, handed on as the keys it
// came from, so that the window types it (and reacts to it) as it would have
// without the popup.
void TypeInto(const QPointer<QWidget>& window, const QString& text)
{
    for (const QChar character : text) {
        if (!window)
            return;
        // Qt's codes for letters are those of the capitals: "a" (97) is sent as key 65, while the
        // event's text stays "a".
        const int key = int(character.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(window, &release);
    }
}

} // namespace

// Starts at the requested corner and flips to the other side where it would leave the screen. On a
// 1920 by 1080 screen, a 300 by 200 popup for a 100 by 20 rectangle at (1800, 1000) ends at x 1900
// - 300 = 1600 and y 1000 - 200 = 800. The + 1 is there because QRect's right and bottom are the
// last pixel inside.
QPoint PopupPosition(const QRect& requested, const QSize& size, const QRect& screen)
{
    int x = requested.left();
    int y = requested.top();
    if (x + size.width() > screen.right() + 1)
        x = requested.right() + 1 - size.width();
    if (y + size.height() > screen.bottom() + 1)
        y = requested.top() - size.height();
    // Still outside only when the requested rectangle itself lies past the edge; the popup is then
    // pushed against it.
    if (x + size.width() > screen.right() + 1)
        x = screen.right() + 1 - size.width();
    if (y + size.height() > screen.bottom() + 1)
        y = screen.bottom() + 1 - size.height();
    // When the popup is larger than the screen, its top left corner is the part that stays
    // visible.
    return { std::max(x, screen.left()), std::max(y, screen.top()) };
}

CPopup::CPopup(QWidget* content, IPopupHandler* handler, QWidget* focusWindow)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , m_content(content)
    , m_handler(handler)
    , m_focusWindow(focusWindow)
{
    setObjectName(QStringLiteral("Popup"));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CPopup::~CPopup()
{
    // A popup destroyed without ClosePopup counts as cancelled.
    if (!m_closed)
        g_lastResult = 1;
}

CPopup* CPopup::CreatePopup(
    QWidget* content, IPopupHandler* handler, QWidget* focusWindow, const QRect& requested)
{
    if (!content)
        return nullptr;
    // The content belongs to this function from the call on, so it is deleted when the handler
    // refuses.
    if (handler && !handler->OnInit()) {
        delete content;
        return nullptr;
    }
    auto* popup = new CPopup(content, handler, focusWindow);
    // The content must have its final size by now: 200 by 100 gives a popup of 202 by 102.
    const QSize size = content->size() + QSize(2 * Border, 2 * Border);
    const QScreen* screen = QGuiApplication::screenAt(requested.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), size);
    content->setParent(popup);
    content->move(Border, Border);
    content->installEventFilter(popup);
    // A scroll area's mouse events arrive at its viewport, which needs the filter as well.
    if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(content))
        scrollArea->viewport()->installEventFilter(popup);
    popup->setGeometry(QRect(PopupPosition(requested, size, area), size));
    content->show();
    popup->show();
    content->setFocus();
    if (handler)
        handler->OnShow();
    return popup;
}

int CPopup::LastResult()
{
    return g_lastResult;
}

void CPopup::ClosePopup(int result, bool restoreFocus)
{
    if (m_closed)
        return;
    // Set before the handler is called, so that a close from within OnClose returns at once.
    // LastResult still gives the earlier result during OnClose.
    m_closed = true;
    if (IPopupHandler* handler = std::exchange(m_handler, nullptr))
        handler->OnClose(result);
    g_lastResult = result;
    hide();
    if (restoreFocus && m_focusWindow)
        m_focusWindow->setFocus();
    if (m_content) {
        m_content->removeEventFilter(this);
        // Deleted later because this often runs inside the content's own event, which still has to
        // return.
        m_content->deleteLater();
    }
    deleteLater();
}

// True means the event is used up. The two codes that type afterwards need the key's text, so the
// filter deals with them before it comes here.
bool CPopup::Route(PopupCode code)
{
    switch (code) {
    case PopupCode::Handled:
        return true;
    case PopupCode::Choose:
        ClosePopup(0);
        return true;
    case PopupCode::Cancel:
        ClosePopup(1);
        return true;
    case PopupCode::NotHandled:
    case PopupCode::ChooseThenType:
    case PopupCode::CancelThenType:
        break;
    }
    return false;
}

// What the user typed while the popup had the keys stays typed: it goes on
// to the focus window once the popup has closed.
void CPopup::CloseThenType(int result, const QString& typed)
{
    const QPointer<QWidget> focusWindow = m_focusWindow;
    ClosePopup(result);
    TypeInto(focusWindow, typed);
}

bool CPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closed || !m_handler)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Escape cancels as a character that matches nothing does, without
        // that character.
        if (key.key() == Qt::Key_Escape) {
            CloseThenType(1, m_handler->TypedText());
            return true;
        }
        // OnChar gets only what OnKeyDown left, and only a single printable character; Return,
        // whose text is a control character, never reaches it.
        PopupCode code = m_handler->OnKeyDown(key);
        if (code == PopupCode::NotHandled && key.text().size() == 1 && key.text().front().isPrint())
            code = m_handler->OnChar(key.text().front());
        if (code == PopupCode::ChooseThenType) {
            CloseThenType(0, key.text());
            return true;
        }
        if (code == PopupCode::CancelThenType) {
            // After "ab" was typed, a "(" that cancels sends "ab(" on, whereas a choice sends only
            // the key itself. The text is fetched before the close, which lets go of the handler.
            CloseThenType(1, m_handler->TypedText() + key.text());
            return true;
        }
        return Route(code);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() != Qt::LeftButton)
            break;
        const QPoint point = mouse.position().toPoint();
        return Route(event->type() == QEvent::MouseButtonPress ? m_handler->OnLButtonDown(point)
                                                               : m_handler->OnLButtonUp(point));
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    // One less each way, since a one-pixel pen draws the right and bottom lines just outside the
    // given size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A click outside a popup closes it: that cancels, and the focus stays
// where the click put it.
void CPopup::closeEvent(QCloseEvent* event)
{
    // Ignored so that Qt does not close the window itself; ClosePopup hides and deletes it.
    event->ignore();
    ClosePopup(1, false);
}
