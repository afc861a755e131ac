#pragma once

#include "text/LineEditSite.h"
#include "text/TextPos.h"

// Whether an edit of the document's text tells its clients at once: Yes
// rescans the edited line now and reports the lines it changed; No leaves the
// line pending and reports nothing but lines that came or went, for a caller
// that changes many places and reports once at the end.
enum class Repaint { No, Yes };

// Whether tabs in inserted text follow the "tabs as spaces" setting (text
// the user types, pastes or a script writes) or stay tabs (text that was in
// the document before, as an undo puts it back): an edit never rewrites text
// the user did not touch.
enum class InsertedTabs { AsSettingsSay, Keep };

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

// A stretch of the text from start to end (start never after end; empty
// when they are equal), as a view's selection or an edit's range.
struct CTextRange {
    CTextPos start;
    CTextPos end;

    constexpr bool IsEmpty() const noexcept { return start == end; }
    constexpr bool operator==(const CTextRange&) const = default;
};

// How a client shows the caret or the selection an edit leaves.
enum class CaretHint {
    Reveal, // folds that hide it open, and the view scrolls to it
    InPlace, // on the rows that show it now; the view does not scroll
    NearestShown, // the caret at the start; on the nearest shown row, at its end, when its line is hidden
};

// What a source document tells the views that show it, named for the
// events. Every client hears every change of the text and of the fold
// shape after it happened, whoever made it (a view, a script, a search over
// files, a test). One client may be the one the document edits for (see
// CTextModel::CEditingFor): it alone takes the caret hints of the edit and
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
    // Folds will be made, removed or reshaped in ways no count of rows
    // tells (a fold's shape set or restored, every fold gone): a client
    // keeps its selection on its lines across the change. Then they were,
    // from the row down.
    virtual void DocumentWillReshapeFolds() = 0;
    virtual void DocumentDidReshapeFolds(int row) = 0;

    // ---- the client the document edits for ----
    // The tab and indent settings inserted text and indents follow.
    virtual CTabSettings EditTabSettings() const = 0;
    // The document may not be edited: nothing changed.
    virtual void DocumentDidRefuseEdit() = 0;
    // The client's selection (lines), which an edit may replace or repeat at.
    virtual CTextRange EditSelection() const = 0;
    // Caret hints: where the edit leaves the caret (an empty selection) or
    // what it leaves selected; the client shows it as the hint says.
    virtual void DocumentDidHintSelection(CTextRange selection, CaretHint hint) = 0;
};
