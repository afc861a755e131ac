#pragma once

class CSourceDoc;

// The HTML editor's command "Open this document in the visual editor": the
// page is saved first when it was changed (nothing opens when that fails or
// is cancelled), then its file opens in a visual-editor window of its own,
// or the one already open on that file comes forward. A second window on a
// file already open there is never made: each would hold its own text and
// one's save would overwrite the other's. UI thread only.
namespace visualeditor {

// The command's id, which is also the visual-editor kind's resource id.
inline constexpr int OpenCommand = 313;

// Whether the document can be opened there: it has a file.
bool CanOpen(const CSourceDoc& document);
// Runs the command; false when nothing opened.
bool Open(CSourceDoc& document);

} // namespace visualeditor
