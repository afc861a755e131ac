#pragma once

#include "checker/SyntaxCheckOptions.h"

#include <QString>

// One Check Syntax run over a page's text (lines joined by CR LF): scans the
// HTML, builds the page model with its elements and scripts, evaluates the
// scripts' immediate statements and the page's events, reports what is
// still open, optionally dumps the model and frees it. Everything it finds
// goes to the output panel, in order, as it is found; nothing of the run is
// left afterwards. The path names the page in every finding (it may be
// empty). User-interface thread; one run at a time.
void RunSyntaxCheck(const QString& text, const QString& path, const CSyntaxCheckOptions& options);
