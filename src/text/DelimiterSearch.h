#pragma once

#include "text/TextPos.h"

#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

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

// The backward search from the start of each line in turn, over lines that
// no longer change above the line asked about (a re-indent that goes down a
// document, changing only leading blanks): the answer for line n is the one
// FindOpenDelimiterBackward gives from (n, 0) with a count of 1, but the
// lines above are read once, not once per line. The unmatched openers seen
// from each line's end are kept as a list that shares its tail with the
// line above. While one lives it is the active cache of its lines; one
// search key (rules and sets) per cache, other searches go the plain way.
// UI thread only.
class CLineStartBracketCache {
public:
    explicit CLineStartBracketCache(CLineIndex& lines);
    ~CLineStartBracketCache();
    CLineStartBracketCache(const CLineStartBracketCache&) = delete;
    CLineStartBracketCache& operator=(const CLineStartBracketCache&) = delete;

    // The cache that is active for these lines, or null.
    static CLineStartBracketCache* Active(const CLineIndex& lines) noexcept;
    // A number that differs for each cache made, for callers that keep their
    // own state for as long as one cache lives.
    quint64 Session() const noexcept { return m_session; }

    bool Find(const CLexicalRules& rules, QStringView openSet, QStringView closeSet, int line, CTextPos& out);

private:
    struct Node {
        CTextPos position;
        int next; // the next opener further up, -1 at the list's end
    };
    void ExtendTo(int line);
    int Resolve(int line, int end);
    int Apply(int line, const std::vector<std::pair<int, bool>>& delimiters, int tail);

    CLineIndex& m_lines;
    CLineStartBracketCache* m_previous;
    quint64 m_session = 0;
    bool m_keyed = false;
    CLexicalRules m_rules;
    QString m_openSet;
    QString m_closeSet;
    std::vector<Node> m_nodes;
    std::vector<int> m_heads; // per line: the list seen from the line's end
    std::vector<int> m_lastCommentOpenLine; // per line: the nearest line at or above with a comment opening
};
