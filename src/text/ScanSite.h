#pragma once

#include "text/LineEditSite.h"

#include <QChar>

class CLineIndex;
class CSyntaxTag;
class CTagHandle;
class CTextLine;

// The editor as the syntax tags and scanners see it: the document's lines,
// the tag a scan inserted last, the editor's language settings, and where
// recolouring spreads to. The editor view implements it; a headless driver
// does for tests and tools. UI thread only.
class CScanSite {
public:
    virtual ~CScanSite() = default;

    virtual CLineIndex& Lines() = 0;
    // The document's root tag, or null before colouring was set up.
    virtual CSyntaxTag* FirstTag() = 0;
    // Where chain insertion starts; InsertInChain replaces it.
    virtual CTagHandle& LastInsertRef() = 0;
    virtual CTabSettings TabSettings() const = 0;
    // Lines after `line` up to line number `lastLine` must be scanned again.
    virtual void MarkLinesForRecolor(CTextLine& line, int lastLine) = 0;
    // Whether every line after this line number is still to be scanned (a
    // first scan from the top, or the lines an edit reached to the end): a
    // rescan then need not work out how far its change reaches.
    virtual bool LinesAfterArePending(int lineNumber) const
    {
        Q_UNUSED(lineNumber);
        return false;
    }

    // The character that lets a quote stand inside a quoted text (none: 0).
    virtual QChar EscapeChar() const { return QChar(); }
    // Set for languages whose keyword expressions may recolour a line from
    // its start: every rescan then begins where the enclosing region does.
    virtual bool ForcesFullRescan() const { return false; }
    // The indent level that the editor's delimiter rules give a line; -1 for none.
    virtual int GetDelimiterIndent(int lineNumber, int column, CTextLine* line)
    {
        Q_UNUSED(lineNumber);
        Q_UNUSED(column);
        Q_UNUSED(line);
        return -1;
    }
};
