#pragma once

#include "text/LineMarker.h"

#include <QString>

class CLineMarker;
class CSourceDoc;

// Named line markers as the script objects reach them: the keys that name new
// bookmarks, breakpoints and blocks, and the marker requests that the main
// window answers for a file by its path (query, add, remove, go to). The
// markers live in the open document of the file, which keeps them on their
// lines through edits; the markers of a file that is not open (bookmarks,
// blocks and breakpoints) live in its ".marks" side file. Any thread: the
// requests run on the user-interface thread.

// The open source document of the path; null when none. User-interface thread.
CSourceDoc* FindOpenSourceDocument(const QString& path);

// WM_IDE_QUERY_LINE_MARKER: fills the marker's line and character (and the
// rest of its record) from the marker of its name; false when there is none.
bool QueryLineMarker(const QString& path, CLineMarker& marker);
// WM_IDE_ADD_LINE_MARKER: false when the line does not exist (an open file) or
// the marker is of a kind the side file does not keep (a file not open).
bool AddLineMarker(const QString& path, const CLineMarker& marker);
// WM_IDE_REMOVE_LINE_MARKER
void RemoveLineMarker(const QString& path, const QString& name);
// WM_IDE_GO_TO_LINE_MARKER: opens the file and shows the marker's line; false when not found.
bool GoToLineMarker(const QString& path, const QString& name);
