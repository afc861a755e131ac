#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QKeyEvent;

// What a popup's handler answers for an event of the popup's content.
enum class PopupCode {
    NotHandled, // the content handles the event as usual
    Handled, // the event is consumed
    Choose, // the popup closes with result 0
    Cancel, // the popup closes with result 1
    ChooseThenType, // closes with result 0, then the character goes on to the focus window
    CancelThenType, // closes with result 1, then the handler's typed text and the character go on
};

// The content's side of a popup: the popup asks it before it opens, tells
// it when it shows and closes (0 chosen, 1 cancelled), and offers it the
// content's keys, typed characters and left-button presses first.
class IPopupHandler {
public:
    virtual ~IPopupHandler() = default;
    // False cancels the popup before it opens.
    virtual bool OnInit() { return true; }
    virtual void OnShow() { }
    virtual void OnClose(int result) { Q_UNUSED(result); }
    virtual PopupCode OnKeyDown(const QKeyEvent& event)
    {
        Q_UNUSED(event);
        return PopupCode::NotHandled;
    }
    virtual PopupCode OnChar(QChar character)
    {
        Q_UNUSED(character);
        return PopupCode::NotHandled;
    }
    // What the user typed into the content that the focus window has not
    // seen: it goes on to that window when the popup closes with
    // CancelThenType or on Escape.
    virtual QString TypedText() const { return {}; }
    virtual PopupCode OnLButtonDown(const QPoint& point)
    {
        Q_UNUSED(point);
        return PopupCode::NotHandled;
    }
    virtual PopupCode OnLButtonUp(const QPoint& point)
    {
        Q_UNUSED(point);
        return PopupCode::NotHandled;
    }
};

// Where a popup of the content's size opens for a requested rectangle on a
// screen: at its top-left corner; ending at its right side when it would
// pass the screen's right edge, above its top when it would pass the
// bottom; pushed against the screen's edges when it still does not fit,
// never to a negative coordinate.
QPoint PopupPosition(const QRect& requested, const QSize& size, const QRect& screen);

// A borderless floating window holding one content widget (a choice list,
// say) over the editor: it takes the content over, routes the content's
// keys and left clicks through the handler first, closes on Escape, on the
// handler's Choose or Cancel and when the user clicks elsewhere (cancelled),
// then deletes the content and itself and gives the focus back. The result
// of the last popup stays readable. User-interface thread.
class CPopup final : public QWidget {
public:
    // Shows the content in a new popup at the requested rectangle (screen
    // coordinates; its bottom is not used) and gives it the focus; null,
    // with the content deleted, when there is no content or the handler
    // refuses.
    static CPopup* CreatePopup(
        QWidget* content, IPopupHandler* handler, QWidget* focusWindow, const QRect& requested);
    ~CPopup() override;

    // Closes with the result (0 chosen, 1 cancelled) once; the focus goes
    // back to the focus window when `restoreFocus` is set.
    void ClosePopup(int result, bool restoreFocus = true);
    bool IsClosed() const noexcept { return m_closed; }
    QWidget* Content() const { return m_content; }
    // 0 when the last popup's entry was chosen, 1 when it was cancelled.
    static int LastResult();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CPopup(QWidget* content, IPopupHandler* handler, QWidget* focusWindow);
    bool Route(PopupCode code);
    void CloseThenType(int result, const QString& typed);

    QPointer<QWidget> m_content; // owned: deleted when the popup closes
    IPopupHandler* m_handler; // the content's handler, or null
    QPointer<QWidget> m_focusWindow;
    bool m_closed = false;
};
