#pragma once

#include <QChar>
#include <QStringView>
#include <optional>

// The word (or the text between quotes, without them) that starts at the
// first unit at or after `from` in one line's text that is neither blank nor
// a control character; none when only such units follow. A scanner reads a
// markup attribute's value with it straight from the line it scans.
// Written with the word walks of the tags (SyntaxTagText.cpp), which go on
// to later lines where this one ends.
std::optional<QStringView> WordAfterIn(QStringView text, int from, QChar escape, QStringView delimiters);
