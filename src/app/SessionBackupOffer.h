#pragma once

#include "documents/SessionBackupsDialog.h"

#include <functional>

class QString;
class QWidget;

// At the end of start-up: when earlier sessions left copies of unsaved
// changes, the log says how many and the list of them is shown (see
// CSessionBackupsDialog). A crash since the last start is logged and said
// above the list, or in a message of its own when no copies wait. UI thread
// only.
void OfferSessionBackups(QWidget* parent, const std::function<void(const QString&)>& log);

// Puts a copy's text into an editor: the document's own file opened with the
// copy's text in place of its own (one Undo step brings the file's text
// back), or, for a document never saved or a file that is gone or may not
// be written, a new document of the same kind, whose save starts at that
// file. Then the running session writes its copy of the editor's text at
// once (CSwapCopies::KeepNow); the answer says whether it did.
CSessionBackupsDialog::Opened OpenSessionBackup(const CSessionBackup& backup);
