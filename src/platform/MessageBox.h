#pragma once

#include <QString>
#include <functional>

namespace platform {

// Message-box type flags and button results, with the numbers stored in
// scripts and settings.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFBUTTON4 = 0x300;
inline constexpr unsigned MB_DEFMASK = 0xF00;
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// Receives the box as it would be shown (type with the icon rule applied)
// and returns the button pressed. Tests install one so that no dialog appears.
using MessageBoxAnswerer = std::function<int(const QString& text, unsigned type, const QString& caption)>;

// Installs an answerer for every later box and returns the previous one.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Installs an answerer for the lifetime of the object (tests).
class ScopedMessageBoxAnswerer {
public:
    explicit ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer)
        : m_previous(SetMessageBoxAnswerer(std::move(answerer)))
    {
    }
    ~ScopedMessageBoxAnswerer() { SetMessageBoxAnswerer(std::move(m_previous)); }
    ScopedMessageBoxAnswerer(const ScopedMessageBoxAnswerer&) = delete;
    ScopedMessageBoxAnswerer& operator=(const ScopedMessageBoxAnswerer&) = delete;

private:
    MessageBoxAnswerer m_previous;
};

// A type that names no icon gets the exclamation icon when its buttons are
// OK, OK/Cancel, Yes/No or Yes/No/Cancel; other button sets stay without one.
unsigned ApplyMessageBoxIconRule(unsigned type) noexcept;
// The application's name, or the program file's name when it has none.
QString MessageBoxCaption();
// The button a box with this type answers when nobody can press one: its
// default button.
int DefaultMessageBoxButton(unsigned type) noexcept;

// The one way the program shows a message box. Runs on the UI thread (a call
// from another thread waits there for the answer); the owner is the active
// window. `promptId` names the help context of the prompt and is kept for
// callers; there is no help engine to pass it to. Returns an ID* number.
// A box closed without a button press (Escape, the window's close button,
// the window under it going away) answers IDCANCEL, a Yes/No box too: only
// a press of No is IDNO, so a question pushed away never does what No does.
// A box with OK alone answers IDOK. Answerers stand for such a close by
// answering IDCANCEL.
int DoMessageBox(const QString& text, unsigned type = MB_OK, unsigned promptId = 0);

// A box a script asks for in its own language (VBScript's MsgBox): the
// script's caption (the program's when empty) and its type as given, without
// the program's icon rule. Closed without a button press it answers as
// Escape does: Cancel when the box has it, else No, else its only button.
// Same threads and answerer as DoMessageBox.
int ShowScriptMessageBox(const QString& text, unsigned type, const QString& caption);

} // namespace platform
