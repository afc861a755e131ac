#pragma once

#include <QChar>
#include <QString>

// The control characters the editor's typing code meets: what the keys that
// edit rather than insert hand to the typing code as typed characters, and
// the marks that stand for Shift and Ctrl (their virtual-key codes) in the
// key texts that smart-key and key-chord scripts are offered.
namespace TypedChar {

inline constexpr char16_t Backspace = 0x08;
inline constexpr char16_t Tab = 0x09;
inline constexpr char16_t LineFeed = 0x0A;
inline constexpr char16_t Return = 0x0D;
inline constexpr char16_t ShiftMark = 0x10;
inline constexpr char16_t CtrlMark = 0x11;
inline constexpr char16_t Escape = 0x1B;

// The character as a one-character text.
inline QString Text(char16_t character)
{
    return QString(QChar(character));
}

// The key text a character typed with Shift or Ctrl held is offered as: the
// Shift mark when Shift is down, the Ctrl mark when Ctrl is down, then the
// character. Kinds register their handlers of such keys under this text.
inline QString ModifiedKeyText(QChar character, bool shift, bool ctrl)
{
    QString keyText;
    if (shift)
        keyText += QChar(ShiftMark);
    if (ctrl)
        keyText += QChar(CtrlMark);
    return keyText + character;
}

} // namespace TypedChar
