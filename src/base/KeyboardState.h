#pragma once

#include "platform/automation/Variant.h"

#include <QChar>

class QWidget;

// The keyboard as scripts see it: which keys are held (the key events that
// reach the program, with the modifiers and mouse buttons from Qt), key
// presses simulated as Qt key events to the window with the focus, and the
// wait for the next key that reaches the main window. Keys are virtual-key
// codes (1 to 254). User-interface thread only.

// Starts following the key events; later calls do nothing.
void WatchKeyboard();
bool IsVirtualKeyDown(int virtualKey);
// Posts the press and release of a key (with Shift and Ctrl held around it
// when asked) to the focus window; false for a key outside 1..254.
bool PostVirtualKeyPress(int virtualKey, bool shift, bool ctrl);
// Posts the keys that type the character: its letter key, with Shift for a
// capital; other characters go as themselves.
void PostCharacterPress(QChar character);
// Waits for the next key press or release that reaches the window (taking
// it from the window): the virtual key, minus it for a release, or with
// `translate` only the typed character (VT_I1); empty after the time-out.
// An auto-repeated press is not a new key.
platform::Variant WaitForNextKey(QWidget* window, int timeoutMilliseconds, bool translate);
