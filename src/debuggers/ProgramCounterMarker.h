#pragma once

#include <QString>
#include <optional>

// The line marker that shows where a debugged program stands, as every
// debugger places it: a named marker of its own kind in a file, reached
// through the main window's marker requests. The owner keeps the file and the
// name (a name from MakeMarkerKey, kept across moves) and serialises its calls;
// nothing is sent while there is no main window. Any thread: the requests run
// on the user-interface thread while the caller waits, so a caller holds no
// lock of its own across them.
inline constexpr int ProgramCounterKind = 4;

// How a placed marker's line is brought into view: scrolled to, or with the
// caret moved onto it.
enum class ProgramCounterReveal { Scroll, MoveCaret };

// The named marker's present 0-based line, which follows edits of the file;
// nothing when the name is empty, the marker is gone or there is no main window.
std::optional<int> NamedMarkerLine(const QString& path, const QString& name);

// Places the marker on the line of the file and shows that line; false when
// the file refused it (a line past the end) or there is no main window.
bool PlaceProgramCounter(
    const QString& path, const QString& name, int lineIndex, ProgramCounterReveal reveal);

// Removes the named marker from the file; nothing when either is empty.
void RemoveNamedMarker(const QString& path, const QString& name);
