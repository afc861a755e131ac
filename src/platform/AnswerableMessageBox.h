#pragma once

#include <QMessageBox>

class QCloseEvent;
class QKeyEvent;
class QShowEvent;

namespace platform {

// The window of every message box the program shows (MessageBox.h): the
// toolkit's box, which knows whether it was closed without a button press,
// since the toolkit itself presses its Cancel or No button for Escape and the
// close button, which a caller could not tell from a press of that button.
// It is also wide enough for its title beside the window frame's buttons,
// which the toolkit's own sizing underrates, so that a box with a short text
// does not cut its title. UI thread.
class AnswerableMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    bool ClosedUnanswered() const { return m_closedUnanswered; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MakeRoomForTitle();

    bool m_closedUnanswered = false;
};

} // namespace platform
