#pragma once

#include <QDialog>
#include <QPointer>
#include <utility>

namespace platform {

// A modal dialog made on the heap and run with exec(). The window it stands
// over may be closed and deleted while it is open (a view that a script
// closes, the splash screen at the end of start-up, a floating window) and
// takes its child windows along: a dialog on the caller's stack would then be
// freed twice. This one goes with its parent; exec() then answers Rejected
// and the wrapper tests false, so the caller reads nothing from it.
template <class Dialog> class ModalDialog {
public:
    template <class... Arguments>
    explicit ModalDialog(Arguments&&... arguments)
        : m_dialog(new Dialog(std::forward<Arguments>(arguments)...))
    {
    }
    ~ModalDialog() { delete m_dialog.data(); }
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    int exec() { return m_dialog ? m_dialog->exec() : int(QDialog::Rejected); }
    // Accepted, and still there to be read.
    bool Accepted() { return exec() == QDialog::Accepted && m_dialog; }
    explicit operator bool() const { return !m_dialog.isNull(); }
    Dialog* operator->() const { return m_dialog.data(); }
    Dialog& operator*() const { return *m_dialog; }
    Dialog* get() const { return m_dialog.data(); }

private:
    QPointer<Dialog> m_dialog;
};

} // namespace platform
