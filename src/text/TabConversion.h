#pragma once

#include <QString>

class CTextLine;

// Tab and indent arithmetic shared by the line edits and the editor. Columns
// count characters: a tab advances to the next stop, a surrogate pair counts
// one column, every other UTF-16 unit one. Pure functions, any thread.

enum class ConvertScope { LeadingWhiteSpace, WholeLine };

// White space as the indent functions see it.
bool IsIndentWhiteSpace(QChar c) noexcept;

int LeadingWhiteSpaceLength(QStringView text) noexcept;
int LeadingWhiteSpaceLength(const CTextLine& line) noexcept;

// Tabs become spaces to the next stop, the first character standing at
// `startColumn`. The text ends at its length or at a NUL.
QString ExpandTabs(QStringView text, int tabWidth, int startColumn = 0);

// Indent level of the leading white space (a tab counts a whole indent width,
// anything else 1; rounded up); `canonical` tells whether that white space is
// already level × width spaces (tabs as spaces) or level tabs.
int IndentColumns(QStringView text, bool* canonical, int indentWidth, bool tabsAsSpaces);
// The same level of a line's leading white space (tabs not as spaces), read
// in place: colouring asks for it on every line of a region.
int IndentColumns(const CTextLine& line, int indentWidth);

// Runs of `tabWidth` spaces that start on a tab stop become tabs, for widths 2
// to 8; other widths copy the text. An existing tab counts one column here.
QString SpacesToTabs(QStringView text, int tabWidth, ConvertScope scope);
