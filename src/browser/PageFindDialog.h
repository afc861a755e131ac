#pragma once

#include "documents/FindSettings.h"

#include <QString>

class QWidget;

// Opens the program's one Find or Replace dialog for a page view, as every
// view does: the dialog already open is re-targeted to the view and shown
// when it is of the kind asked for, else closed; a new one starts with
// `startText` (the find text of the settings when that is empty) and the
// options of the shared find settings. False when there are no settings or
// the dialog could not be made. UI thread only.
bool OpenPageFindDialog(QWidget* owner, FindDialogKind kind, const QString& startText);
