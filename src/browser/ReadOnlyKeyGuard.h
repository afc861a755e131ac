#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Keeps the keyboard from changing a page the user may not edit: while
// read-only it swallows every typed character and both halves (press and
// release) of Delete and Backspace before the engine sees them, and lets
// navigation, shortcuts and everything else through. The second key it
// swallows tells the program once (ModifyingReadOnly, delivered later from
// the event loop), so a single Delete press, swallowed twice, tells it by
// itself while a single typed character passes quietly. It watches the
// engine's input widgets inside the browser view, which the engine makes
// and replaces as pages come and go. UI thread only.
class CReadOnlyKeyGuard : public QObject {
    Q_OBJECT

public:
    // Watches the browser view's input widgets; parented to the view.
    explicit CReadOnlyKeyGuard(QWidget& browser);

    // A new page: the mode as given, the count of swallowed keys from zero.
    void Restart(bool readOnly);
    // A change of the mode on the same page: the count goes on.
    void SetReadOnly(bool readOnly) noexcept { m_readOnly = readOnly; }
    bool IsReadOnly() const noexcept { return m_readOnly; }

    // Whether the key event would change the page: a typed character (no
    // Ctrl, Alt or Meta held; Enter counts, Tab and Escape do not), or Delete
    // or Backspace pressed or released.
    static bool IsModifyingKey(const QKeyEvent& event);

signals:
    void ModifyingReadOnly();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QObject* object);
    void CountSwallowedKey();

    bool m_readOnly = false;
    int m_swallowed = 0; // keys swallowed on this page
};
