#pragma once

class CScanSite;
class CTextLine;

// Rescans one line from a column: takes the tag in effect there, finds where
// the scan can safely resume, lets that tag and the tags enclosing it colour
// the rest of the line, and compares the line's tags before and after. When
// the change reaches later lines, the site is told to mark them for
// recolouring (CScanSite::MarkLinesForRecolor). Answers the last line the
// change reaches, -1 when it stays on the line (or nothing was scanned because
// the document has no root tag). The caller marks the line scanned. UI thread only.
//
// A caller that only colours pending lines does not want the answer: while
// no later line has been scanned, nothing the comparison could find would be
// marked (those lines are pending anyway), so the comparison is left out and
// the answer is -1. On a first scan from the top that is every line.
enum class LineReach { Wanted, Unwanted };
int RescanLine(CTextLine& line, int column, CScanSite& site, LineReach reach = LineReach::Wanted);
