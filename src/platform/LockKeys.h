#pragma once

#include <optional>

namespace platform {

// The keyboard's three lock keys, as its indicator lights show them.
struct LockKeyStates {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;

    bool operator==(const LockKeyStates&) const = default;
};

// The lock keys' state now, read from the X server's keyboard indicators
// (XKB) on the display Qt opened. None where the platform gives no keyboard
// state: the offscreen platform, Wayland, a server without XKB. A keymap
// without an indicator of a key's name answers that key as off. A round trip
// to the server per call. UI thread.
std::optional<LockKeyStates> ReadLockKeyStates();

} // namespace platform
