#pragma once

#include "text/LineEditSite.h"
#include "text/TextPos.h"

// Whether an edit of the document's text tells its clients at once: Yes
// rescans the edited line now and reports the lines it changed; No leaves the
// line pending and reports nothing but lines that came or went, for a caller
// that changes many places and reports once at the end.
enum class Repaint { No, Yes };

// Lines that came into the document or went from it: lineCount lines from
// number firstLine on, shown in rowCount rows from row firstRow on (rowCount
// is 0 for lines hidden in a fold; firstRow is then the row they are hidden
// under). Numbers are those of the text with the lines in it: after an
// insertion, before a removal.
struct CLinesChange {
    int firstLine = 0;
    int lineCount = 0;
    int firstRow = 0;
    int rowCount = 0;
};

// What a source document tells the views that show it, named for the
// events. Every client hears every change of the text and of the fold
// shape after it happened, whoever made it (a view, a script, a search over
// files, a test). One client may be the one the document edits for (see
// CSourceDoc::CEditingFor): it alone takes the caret hints of the edit and
// the notice when the document refuses to change, and the others know the
// change came from elsewhere. UI thread only.
class CSourceDocClient {
public:
    virtual ~CSourceDocClient() = default;

    // ---- every client ----
    // The text of lines firstLine..lastLine changed; no line came or went.
    virtual void DocumentDidChangeLines(int firstLine, int lastLine) = 0;
    // Only the colours of lines firstLine..lastLine changed (a rescan reached them).
    virtual void DocumentDidRecolorLines(int firstLine, int lastLine) = 0;
    virtual void DocumentDidInsertLines(const CLinesChange& change) = 0;
    virtual void DocumentDidRemoveLines(const CLinesChange& change) = 0;
    // The row folded, hiding the rows below it that showed its descendants,
    // or unfolded, showing that many rows below it again.
    virtual void DocumentDidCollapseRow(int row, int hiddenRows) = 0;
    virtual void DocumentDidExpandRow(int row, int shownRows) = 0;
    // Folds were made, removed or reshaped from the row down in ways no
    // count of rows tells (a fold's shape set or restored, every fold gone).
    virtual void DocumentDidReshapeFolds(int row) = 0;

    // ---- the client the document edits for ----
    // The tab and indent settings inserted text and indents follow.
    virtual CTabSettings EditTabSettings() const = 0;
    // The document may not be edited: nothing changed.
    virtual void DocumentDidRefuseEdit() = 0;
    // Caret hints: where the edit leaves the caret (no selection), or what
    // it leaves selected; the client shows it.
    virtual void DocumentDidHintCaret(CTextPos pos) = 0;
    virtual void DocumentDidHintSelection(CTextPos start, CTextPos end) = 0;
};
