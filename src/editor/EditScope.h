#pragma once

#include "documents/UndoHistory.h"

#include <memory>

class CSourceDocClient;
class CSourceEdit;
class CTextModel;
class CUndoRecord;

// While it lives, a view's text model edits for the view: the view's caret is
// hidden, its selection is checked against the text before and after, and
// the caret hints of the edits come to it. Scopes nest; each gives back the
// client edited for before it. A view without a text makes a scope that
// does nothing. UI thread only.
class CEditScope {
public:
    explicit CEditScope(CSourceEdit& view);
    ~CEditScope();
    CEditScope(const CEditScope&) = delete;
    CEditScope& operator=(const CEditScope&) = delete;

private:
    CSourceEdit& m_view;
    CTextModel* m_model; // null for a view outside any document
    CSourceDocClient* m_previous = nullptr;
};

// The records of a view's edits run on its document's history, as the
// document's own functions (DocumentUndo.h) run them, inside a CEditScope so
// that the view follows. Without a document nothing happens: null, false.
CUndoRecord* PushUndo(
    CSourceEdit& view, std::unique_ptr<CUndoRecord> record, ClearRedo clearRedo = ClearRedo::Yes);
// Pushes the record, then performs it for the view; false when it did nothing.
bool PushAndDo(CSourceEdit& view, std::unique_ptr<CUndoRecord> record);
// Performs the record for the view without pushing it.
bool DoRecord(CSourceEdit& view, CUndoRecord& record);
// The history of the view's document; an empty one for a view outside any document.
CUndoHistory& HistoryOf(CSourceEdit& view);
