#pragma once

#include <QString>
#include <QStringView>

// The line-by-line rules of Indent and Unindent, as functions of a line's
// text: what one step of indent inserts at column 0, and how many leading
// characters one step of unindent takes away.

// `indentWidth` blanks with indent-with-spaces on, else one tab.
QString IndentStepText(int indentWidth, bool indentWithSpaces);

// At most `indentWidth` leading characters, one at a time from column 0: a
// tab is taken and ends the step, a blank is taken, anything else ends it.
int UnindentStepLength(QStringView line, int indentWidth);
