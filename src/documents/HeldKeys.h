#pragma once

// Whether the Ctrl the user holds is part of a key chord: the save question
// must tell a close by a key (Ctrl+W, Ctrl+F4, a script's Ctrl hot key),
// which asks, from a close with Ctrl alone held (a Ctrl+click), which saves
// without asking. Qt reports the modifier keys only, so the key events that
// reach the application are watched. UI thread only.
class CHeldKeys {
public:
    // Starts watching the application's key events. A later call puts the
    // watcher before the application's event filters installed since, so
    // that a filter that takes a key for itself (script hot keys) cannot
    // hide that key from it.
    static void Watch();
    // A key other than a modifier went down while Ctrl was held, and Ctrl
    // has not been released since.
    static bool IsCtrlChordDown() noexcept;
};
