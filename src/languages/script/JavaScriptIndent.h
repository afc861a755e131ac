#pragma once

#include "text/TextPos.h"

#include <QString>
#include <QStringView>

class CScanSite;
class CSyntaxTag;
class CTextLine;

// The JavaScript indentation engine: it re-reads the text from a region's
// start, or from the innermost unmatched bracket, down to the line being
// indented, keeping a stack of the open constructs (braces, if, else, for,
// while, do, switch, statement continuations, block comments), and answers
// that line's level in indent steps. The stack and the for-header counter
// are shared by every computation of the process, which is sound because
// computations never overlap: UI thread only. The PHP code of pages indents
// through it too.

// The kinds of the stack entries.
enum JsIndentKind : int {
    INDENT_BASE = 1,
    INDENT_BRACE = 4,
    INDENT_IF = 8,
    INDENT_ELSE = 16,
    INDENT_FOR = 32,
    INDENT_WHILE = 64,
    INDENT_DO = 128,
    INDENT_SWITCH = 256,
    INDENT_COMMENT = 4096,
    INDENT_CONTINUATION = 8192,
};
constexpr int IndentStatementKinds = 0x1F8; // the constructs that indent exactly one statement

struct CIndentEntry {
    int level = 0; // of the lines inside the construct
    int line = -1; // where it opened; -1 in entries not in use
    int kind = 0;
};

// The stack holds this many entries; a construct that would go beyond is not
// recorded (its lines keep the level of the construct around it).
constexpr int IndentStackSize = 100;

// Empties the stack and resets the for-header counter: a new computation.
void ResetIndentStack() noexcept;
int IndentStackTop() noexcept; // -1 when empty
const CIndentEntry& IndentStackEntry(int index) noexcept;

// The level of the line at `position` (its line number; the column from
// which the line's own text is read), for code whose region tag is `tag`
// (null: a whole document from its start). `bracketCounter` is the editor's
// bracket-search count and must hold 1 on the first call.
int ComputeSmartIndent(CSyntaxTag* tag, CTextPos position, CTextLine* line, CScanSite* editor, bool nested,
    bool indentInside, int& bracketCounter);

// Reads one line from `startColumn`, updating the stack; answers its level.
int ComputeLineIndent(
    CTextLine* line, int lineNumber, CScanSite* editor, int startColumn, QStringView endText);

// What a region's GetIndent answers when the line is not its end: a fresh
// computation (stack emptied, counter 1) for the region.
int ComputeRegionIndent(CSyntaxTag* region, CScanSite* editor, const CTextPos* pos, CTextLine* line,
    bool nested, bool indentInside);

// Whether the line's text from `column`, after its leading blanks, starts
// with `endText` (in any case); false for an empty end text.
bool StartsWithEndText(const CTextLine& line, int column, QStringView endText);
