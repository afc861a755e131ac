#pragma once

// Whether F4 is held down, as the key events that reach the application say:
// Qt reports the modifier keys only, and the save question must tell a close
// by Ctrl+F4 (which asks) from a close with Ctrl alone (which saves without
// asking). UI thread only.
class CHeldKeys {
public:
    // Starts watching the application's key events; later calls do nothing.
    static void Watch();
    static bool IsF4Down() noexcept;
};
