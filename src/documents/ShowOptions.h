#pragma once

// How the window of a document that opens (or is open already) shows: made
// visible, and made the active window. A document a script or a tool opens
// hidden gets no window on screen; a visible one that is not activated goes
// behind the active window.
struct CShowOptions {
    bool makeVisible = true;
    bool activate = true;
};
