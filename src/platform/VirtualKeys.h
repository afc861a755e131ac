#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringView>
#include <bitset>
#include <optional>

namespace platform {

// The Windows virtual-key codes that stored hot keys, accelerator tables and
// scripts carry, and their link to Qt's keys. One table serves both ways;
// letters and digits are their ASCII capitals, the numeric block and the
// punctuation keys have codes of their own. The punctuation keys follow the
// US keyboard layout, the layout the stored codes were written for. Any
// thread: the tables are built once and never change.

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12; // the Alt key
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F24 = 0x87;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;

// Modifier bits of stored hot keys and commands.
inline constexpr int HotKeyAlt = 1;
inline constexpr int HotKeyControl = 2;
inline constexpr int HotKeyShift = 4;

// A key press as the stored forms see it.
struct VirtualKeyPress {
    int keyCode = 0;
    int modifiers = 0; // the HotKey bits
    bool operator==(const VirtualKeyPress&) const = default;
};

// The virtual-key code of a Qt key (the keypad flag picks the numeric
// block's codes); 0 for a key without one.
int VirtualKeyFromQtKey(int qtKey, bool keypad = false);
// The key press of a key event's key and modifiers; a key code of 0 when the
// key has no virtual-key code (or is a modifier alone).
VirtualKeyPress VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key combination of a stored key code and modifier bits; nothing for
// a code without a Qt key.
std::optional<QKeyCombination> QtKeyFromVirtualKey(int keyCode, int modifiers);

// The key's name as a keyboard layout reports it ("F5", "Page Up", "A",
// "Num 3"); empty for codes that have no name (0 to 255 only).
QString VirtualKeyName(int keyCode);
// The code of a key name (exact match), or 0.
int VirtualKeyFromName(const QString& name);

// Accelerator texts: words separated by '+' with optional blanks, each word
// "Ctrl", "Alt" or "Shift" (any case) or a key's name; two-word names (Page
// Up, Num Lock) are one word. The order of the words does not matter; a later
// key replaces an earlier one. Nothing for an unknown word or when no key is
// named.
std::optional<VirtualKeyPress> ParseAcceleratorText(const QString& text);
// The text of a key press in the same form: "Ctrl + Shift + K".
QString AcceleratorText(const VirtualKeyPress& press);

// Whether an accelerator text is one a hot key may have: it names a key;
// F1, Num Lock and Scroll Lock are never taken (nor the extra key of 102-key
// keyboards with a modifier); and unless plain keys are allowed, it holds
// Ctrl or Alt or is a function key (F2 to F24, with or without Shift).
bool CheckAcceleratorText(const QString& text, bool allowPlainKeys);
// The keys held down (by virtual-key code) as an accelerator text: Alt, Ctrl
// and Shift first, then digits, letters, the keys from Space to Help, the
// function keys and the punctuation keys, joined with " + "; keys outside
// those groups (the numeric block, Tab, Enter, Escape ...) never appear.
QString KeyboardStateText(const std::bitset<256>& held);

} // namespace platform
