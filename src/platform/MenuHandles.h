#pragma once

class QWidget;

namespace platform {

// Stable numbers for menus (a menu bar or a pop-up), which scripts and
// messages pass around where a menu handle used to travel: a menu gets its
// number on first request and keeps it; a number whose menu is gone finds
// nothing, and numbers are never reused, so a stale number never finds
// another menu. User-interface thread only.
int MenuHandleOf(QWidget* menu);
// The menu of a number; null when it is gone or was never given.
QWidget* MenuOfHandle(int handle);

} // namespace platform
