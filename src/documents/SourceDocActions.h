#pragma once

#include "text/TextPos.h"

#include <QString>

class CDocumentView;
class CSourceDoc;

// What the program does with a source document from outside it: shows its
// lines in one of its views (the active one when it shows the document,
// else the first; a linked document's own views), shows its line-end mode
// in the status bar, runs its fold script, and saves it before a tool runs.
// UI thread only.

void ShowLine(CSourceDoc& document, int oneBasedLine, bool activate);
void ShowColumns(CSourceDoc& document, CTextPos from, CTextPos to, bool activate);
void ShowRange(CSourceDoc& document, CTextPos from, CTextPos to, bool activate);
// Only when the document shows in the active view, if `activeOnly`.
void ShowLineEndMode(CSourceDoc& document, bool activeOnly);
void RunFoldCodeScript(CSourceDoc& document, CDocumentView* view);
// Runs it for a file just opened or a setting turned on: folds that no edit
// asked for are no step to undo. Both forms keep the redo stack, as folds
// change no text.
void RunFoldCodeScriptAsNoEdit(CSourceDoc& document, CDocumentView* view);
// Runs it so that the folds it sets belong to the edit made last: one Undo
// takes back both, one Redo brings both back. With no edit to undo, the
// folds are no step at all, as for a file just opened.
void RunFoldCodeScriptWithLastEdit(CSourceDoc& document, CDocumentView* view);
// Saves the document (and with `saveAll` the other modified documents)
// before a tool runs on it; its path (empty when an untitled document was
// not saved).
QString SaveDocumentBeforeRun(CSourceDoc& document, bool saveAll);
