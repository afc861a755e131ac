#pragma once

#include <QString>

// How Check Syntax writes to the output panel: every text goes to the
// panel's current tab, appended, and brings the panel forward. Progress
// lines and the model's listings carry their own line breaks; findings take
// the form "File \"%s\" Line %d: %s" (or "File \"%s\" : %s" without a line)
// that the panel follows back to the file. Without a main window nothing is
// written. User-interface thread.

// Appends the text as it is.
void WriteCheckText(const QString& text);
// A finding of the HTML scan: the message on a line of its own.
void ReportHtmlFinding(const QString& message, int line, const QString& path);
// A finding of a script parser: the message carries its own line break.
void ReportScriptFinding(const QString& message, int line, const QString& path);
