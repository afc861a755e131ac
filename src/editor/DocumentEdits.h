#pragma once

#include "documents/SourceDocClient.h"
#include "text/TextPos.h"

#include <QString>

class CTextModel;
struct CDeleteTextRequest;
struct CIndentLevelRequest;
struct CReplaceTextRequest;

// The edits that scripts, other windows and worker threads ask of a source
// document through the editor's requests: replace or delete a range, give a
// line an indent level, insert a line, append text. Each clamps what it is
// given to the text, refuses (false, a trace line for scripts) what names no
// text, keeps the selection of the view the document edits for on its text,
// and counts as a change made outside the undo records until a record claims
// it. No undo record is made here: a sender that wants one makes it (the
// script objects' records call these functions in their Do). UI thread only.

bool ReplaceText(CTextModel& model, CReplaceTextRequest& request);
bool DeleteText(CTextModel& model, CDeleteTextRequest& request);
bool SetIndentLevel(CTextModel& model, CIndentLevelRequest& request);
// An empty line at the number (clamped to 0..line count), with the text on
// it; the line's number, or -1 when the document may not be edited.
int InsertLine(CTextModel& model, int lineNumber, const QString& text);
// The text at the document's end.
void AppendText(CTextModel& model, const QString& text);

// The selection `selection` mapped through the replacement of from..oldEnd
// by text that ends at newEnd, hinted to the view edited for; nothing moves
// when the change starts at or after the selection's end.
void HintSelectionAfterReplace(
    CTextModel& model, CTextRange selection, CTextPos from, CTextPos oldEnd, CTextPos newEnd);
// The character clamped to the line's length (to 0 for a missing line).
void ClampIntoLine(const CTextModel& model, int line, int& character);
// Writes a line to the output panel when scripts are traced.
void TraceRefusal(const QString& text);
