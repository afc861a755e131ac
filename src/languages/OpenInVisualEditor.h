#pragma once

class CSourceDoc;

// The HTML editor's command "Open this document in the visual editor": the
// page is saved first when it was changed (nothing opens when that fails or
// is cancelled), then a visual-editor window opens on the same document, or
// the one already open on it comes forward. The visual window is one more
// window of the document: leaving it stores the page into the document's
// text as one undoable step, and the document saves and closes as one.
// UI thread only.
namespace visualeditor {

// The command's id, which is also the visual-editor kind's resource id.
inline constexpr int OpenCommand = 313;

// Whether the document can be opened there: it has a file.
bool CanOpen(const CSourceDoc& document);
// Runs the command; false when nothing opened.
bool Open(CSourceDoc& document);

} // namespace visualeditor
