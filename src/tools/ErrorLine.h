#pragma once

#include "text/TextPos.h"

#include <QString>
#include <functional>
#include <optional>

// Where an error line of the output leads: a file and a line, or a range.
struct CErrorLineTarget {
    enum class Show {
        Line, // `line` (1-based)
        Columns, // from `from` to `to`: 1-based lines and display columns
        Range, // from `from` to `to`: 0-based lines and characters
    };
    QString path;
    Show show = Show::Line;
    int line = 0;
    CTextPos from;
    CTextPos to;
    bool operator==(const CErrorLineTarget&) const = default;
};

// Reads one output line as an error line. The forms are tried in order and
// the first whose opening test matches decides, its failure failing the
// line:
//  1. the program's own reports: "File \"<path>\" Line <a>[:<b>:<c>:<d>]";
//  2. javac's "<file>.java:<line>:" (or four numbers for a range of columns);
//  3. "<file>.java(<line>)";
//  4. gcc's and clang's "<file>:<line>:<column>:", when the file exists,
//     leading to that column;
//  5. the generic "<file>(<line>)" and "<file>:<line>:" forms (or four
//     numbers after the colon), the parenthesis form chosen when a '('
//     follows the first '.' before any ':' or before a ','.
// File names other than the own form's must exist, possibly after a tool's
// "[tag]" prefix is taken away (see ResolveErrorFile); the own form's names
// starting with '@' are named folders. Relative names are read against
// `folder`, the one the command that wrote the line ran in (empty: the
// program's current folder). A click-handler script is asked by the caller
// before this. Any thread.
std::optional<CErrorLineTarget> ParseErrorLine(const QString& text, const QString& folder = {});
// True when the name is an existing file or folder, after taking away
// leading blanks and a leading "[tag] " when the name as given is not; a
// relative name becomes the path in `folder` (when one is given).
bool ResolveErrorFile(QString& name, const QString& folder = {});
