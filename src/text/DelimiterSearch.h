#pragma once

#include "text/TextPos.h"

#include <QString>
#include <QStringView>

class CLineIndex;

// What the bracket searches skip: the language's comments and quoted
// strings. An empty text or a null escape switches that rule off.
struct CLexicalRules {
    QString blockCommentOpen = QStringLiteral("/*");
    QString blockCommentClose = QStringLiteral("*/");
    QString lineComment = QStringLiteral("//");
    bool singleQuoteStrings = true;
    bool doubleQuoteStrings = true;
    QChar escapeChar = QChar(u'\\');
};

// The editor core's bracket searches over a document's lines, headless: every
// character of the open set pairs with every character of the close set for
// counting (the sets are character sets, not pairs), and text inside
// comments and quoted strings does not count. Pure functions over the line
// store; UI thread only, as the store is.

// Backwards from the character before `from` (at column 0, from the end of
// the nearest earlier non-empty line) towards the document start: a close
// character adds 1 to `count`, an open character subtracts 1, and where the
// count goes from 1 to 0 the open character's position goes into `out` and
// the answer is true. False when none is found; `count` keeps its last value.
// Strings do not continue over line ends; block comments do.
bool FindOpenDelimiterBackward(CLineIndex& lines, const CLexicalRules& rules, QStringView openSet,
    QStringView closeSet, CTextPos from, CTextPos& out, int& count);

// Forwards from the character after `from` over the following lines, each
// from its first non-blank character: the open text adds 1 to `count`, and
// the close text, when the count is 1, is the match (`out` is just after it),
// else it subtracts 1. Strings and block comments carry over line ends.
bool FindCloseDelimiterForward(CLineIndex& lines, const CLexicalRules& rules, QStringView openText,
    QStringView closeText, CTextPos from, CTextPos& out, int& count);
