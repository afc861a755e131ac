#pragma once

#include <functional>

class QString;
class QWidget;
struct CSessionBackup;

// At the end of start-up: when earlier sessions left copies of unsaved
// changes, the log says how many and the list of them is shown (see
// CSessionBackupsDialog). A crash since the last start is logged and said
// above the list, or in a message of its own when no copies wait. UI thread
// only.
void OfferSessionBackups(QWidget* parent, const std::function<void(const QString&)>& log);

// Puts a copy's text into an editor: the document's own file opened with the
// copy's text in place of its own (one Undo step brings the file's text
// back), or, for a document never saved or a file that is gone or may not
// be written, a new document of the same kind. False when no editor could
// take it.
bool OpenSessionBackup(const CSessionBackup& backup);
