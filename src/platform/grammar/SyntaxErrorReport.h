#pragma once

#include <QString>
#include <QStringView>

namespace platform::grammar {

// Where a scanner stood when its parser met a token it could not take: the
// whole text (ended by a NUL), the start of the line the scanner counts
// itself on and that line's number, and the first character of the
// offending token. A peek or a comment may have moved the scanner's line
// past the token; the report walks back to the token's own line.
struct SyntaxErrorPlace {
    const char16_t* textStart = nullptr;
    const char16_t* lineStart = nullptr;
    int line = 0;
    const char16_t* tokenStart = nullptr;
};

// The report of a syntax error: the message (which ends in a line break),
// the offending source line with its leading tabs expanded to blanks, and a
// line of dashes whose "^" stands under the token's first character.
struct SyntaxErrorReport {
    int line = 0; // the line of the offending token
    QString text;
};

// The caret line is left empty when it would not be 1 to 254 characters long.
inline constexpr int MaxCaretLength = 254;

// Builds the report. Lines end at a carriage return: the line feed of a CR LF
// pair starts the next line's text, and a lone line feed ends no line. A tab
// width below 1 counts as 1.
SyntaxErrorReport BuildSyntaxErrorReport(QStringView message, const SyntaxErrorPlace& place, int tabWidth);

} // namespace platform::grammar
