#pragma once

#include "documents/SourceDocClient.h"

#include <vector>

// What a text model asks of the document that owns it: the clients that
// follow the text, whether edits are allowed, what an edit does to the
// document's modified state, and the views' part in repainting, layout and
// folds. The source document implements it. UI thread only.
class CTextModelHost {
public:
    virtual ~CTextModelHost() = default;
    // The clients in the order they came; the first gives the tab settings
    // when the model edits for none.
    virtual std::vector<CSourceDocClient*> TextClients() const = 0;
    virtual bool RefusesEdits() const = 0;
    // The tab settings when no client gives them, from the colouring's.
    virtual CTabSettings DefaultTabSettings(const CTabSettings& coloring) const = 0;
    // The tab settings lines are built with when they come without an edit (a load).
    virtual CTabSettings LoadTabSettings() const = 0;
    // An edit is about to mark the text modified (also when edits are refused).
    virtual void TextWasEdited() = 0;
    // The text changed (it was modified before, or not); the history moved.
    virtual void TextDidChange(bool wasModified) = 0;
    virtual void HistoryDidMove() = 0;
    virtual void LinesNeedRepaint(int firstLine, int lastLine) = 0;
    virtual void TextNeedsLayout() = 0;
    // Opens the line's fold in a view that shows the text; false without one.
    virtual bool ExpandFoldInView(int line) = 0;
};
