#pragma once

class QWidget;

// A program script object that stands for a window of the program (a
// toolbar object's bar): what Application.getWindowRect measures when a
// script global holds the object. The window may be gone (null). UI thread.
class IWindowHolder {
public:
    virtual QWidget* HeldWindow() const = 0;

protected:
    ~IWindowHolder() = default;
};
