#pragma once

#include <QString>

namespace platform {
class Dispatch;
}
class CXToolBar;

// The records of the main window's toolbar requests, passed by address and
// valid during the call.

// WM_IDE_CREATE_TOOLBAR: the bar to make.
struct CToolBarRequest {
    static constexpr int Docked = 1;
    static constexpr int Floating = 2; // a floating bar that cannot dock

    int mode = Docked; // any other value: a floating bar of text buttons
    int neighbourBarId = 0; // the bar to dock beside; 0 for none
    QString name; // the bar's title, and the name its place is kept under
};

// WM_IDE_SET_TOOLBAR_BUTTON: a button object for a position of a toolbar.
struct CToolBarButtonPlacement {
    platform::Dispatch* button = nullptr;
    int position = 0;
};
