#pragma once

#include <QList>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace platform {
class Event;
}

// Message pumps that keep the user-interface thread alive during long work,
// and the redraw lock taken while a new MDI child is maximised. A wait on the
// user-interface thread always dispatches events, so a worker's blocking send
// is served meanwhile. The pumps are re-entrant: handlers run inside them and
// may pump again. User-interface thread, except where a function says so.

// Dispatches every pending event, then idle work (unless noIdle, and only once
// start-up is complete).
void PumpMessages(bool noIdle);
// Dispatches events and idle work for up to milliseconds; returns early when
// the application is quitting. With UserInput::Drop, keys, clicks and other
// input that arrive meanwhile are thrown away rather than delivered.
enum class UserInput { Keep, Drop };
void WaitPumpingMessages(int milliseconds, UserInput input = UserInput::Keep);
// True when all events were set within the time-out; false on time-out.
// Any thread: off the user-interface thread it simply waits.
bool WaitForObjectsPumping(int count, platform::Event* const* events, int milliseconds);
// Empties the list, waiting for its events in groups of at most 31; the result
// of the last group (false for an empty list).
bool WaitForHandleListPumping(QList<platform::Event*>& events, int milliseconds);
inline constexpr int HandleGroupSize = 31;

// Returns the MDI area when the redraw lock was taken (the active child was
// maximised), else null; a null result means: do not call EndMdiMaximize.
QMdiArea* BeginMdiMaximize(QMdiSubWindow* child);
void EndMdiMaximize(QMdiArea* mdiArea);
bool IsMdiRedrawLocked();
