/*
 * Runs undo, redo, repeat and single records against the document on behalf of one view. Each
 * change happens inside a CEditScope, which hides the caret and makes this view the one the
 * document edits for. The commands first commit the pending selection record, so the history is
 * complete before they look at it. PushUndo only stores a record, DoRecord only performs one, and
 * PushAndDo does both.
 */
#include "base/ScriptCalls.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "editor/ViewUndo.h"
#include "text/TextLine.h"

// The undo, redo and repeat commands over the document's history, made for
// this view, and the pending selection record.

CSourceEdit::CEditScope::CEditScope(CSourceEdit& view)
    : m_view(view)
    , m_document(view.Document())
{
    // The previous editing view is kept and put back by the destructor, so scopes can nest; each
    // must end before the one around it.
    m_view.HideEditCaret(true);
    if (m_document)
        m_previous = m_document->ExchangeEditingFor(&m_view);
}

CSourceEdit::CEditScope::~CEditScope()
{
    if (m_document)
        m_document->ExchangeEditingFor(m_previous);
    m_view.ShowEditCaretAgain(true);
}

CUndoHistory& CSourceEdit::History()
{
    // A view outside any document has nothing to undo.
    static CUndoHistory none;
    CSourceDoc* document = Document();
    return document ? document->History() : none;
}

CUndoRecord* CSourceEdit::PushUndo(std::unique_ptr<CUndoRecord> record, bool clearRedo)
{
    CSourceDoc* document = Document();
    if (!document)
        return nullptr;
    // Without a document the record is destroyed on return and the caller gets null.
    return ::PushUndo(*document, std::move(record), clearRedo ? ClearRedo::Yes : ClearRedo::No);
}

bool CSourceEdit::PushAndDo(std::unique_ptr<CUndoRecord> record)
{
    CSourceDoc* document = Document();
    if (!document)
        return false;
    const CEditScope scope(*this);
    return ::PushAndDo(*document, std::move(record));
}

bool CSourceEdit::DoRecord(CUndoRecord& record)
{
    CSourceDoc* document = Document();
    if (!document)
        return false;
    const CEditScope scope(*this);
    return record.Do(*document);
}

void CSourceEdit::OnEditUndo()
{
    CommitSelectionUndo();
    CSourceDoc* document = Document();
    // RefuseEdit comes last because it notifies the user: with nothing to undo, a read-only
    // document stays silent.
    if (!document || !History().CanUndo() || RefuseEdit())
        return;
    {
        const CEditScope scope(*this);
        UndoLastStep(*document);
    }
    // Told after the scope has closed, when the caret is back and the former editing view is
    // restored.
    NotifyCaretMoved(true);
}

void CSourceEdit::OnEditRedo()
{
    CommitSelectionUndo();
    CSourceDoc* document = Document();
    if (!document || !History().CanRedo() || RefuseEdit())
        return;
    {
        const CEditScope scope(*this);
        RedoNextStep(*document);
    }
    NotifyCaretMoved(true);
}

void CSourceEdit::OnEditRepeat()
{
    CommitSelectionUndo();
    CSourceDoc* document = Document();
    if (!document || !History().UndoTop() || RefuseEdit())
        return;
    bool repeated = false;
    {
        const CEditScope scope(*this);
        repeated = RepeatLastStep(*document);
    }
    // Unlike undo and redo, a repeat may turn out to do nothing, and then no move is reported.
    if (repeated)
        NotifyCaretMoved(true);
}

bool CSourceEdit::CanRepeat()
{
    CSourceDoc* document = Document();
    CUndoRecord* top = document ? document->History().UndoTop() : nullptr;
    if (!top)
        return false;
    // Only a question, so the view is named as the editing one without hiding the caret as
    // CEditScope would.
    const CSourceDoc::CEditingFor editing(*document, this);
    return top->CanRepeat(*document);
}

void CSourceEdit::CommitSelectionUndo()
{
    if (!m_pendingSelect)
        return;
    // Moving the record out clears the pending one in every case, even when selections are not
    // kept for undo or nothing changed. The next selection therefore starts afresh.
    std::unique_ptr<CSelectUndo> record = std::move(m_pendingSelect);
    if (!EditorSettings().includeSelectionsInUndo)
        return;
    record->SetFinalSelection(GetSelStartLinePos(), GetSelEndLinePos());
    if (record->ChangesSelection())
        PushUndo(std::move(record));
}

void CSourceEdit::CloseUndoGroup()
{
    // While script calls are running the group stays open, so their edits can still join it.
    if (ScriptCallsInProgress() <= 0)
        History().CloseGroup();
}

void CSourceEdit::FoldRowUndoable(int row)
{
    const CTextLine* line = GetVisibleLine(row);
    if (!line || !line->HasChildren())
        return;
    // The number is taken before folding and kept in the record, since rows shift when lines fold
    // and the line number does not depend on them.
    const int lineNumber = line->LineNumber();
    if (line->IsExpanded())
        PushAndDo(std::make_unique<CFoldUndo>(lineNumber));
    else
        PushAndDo(std::make_unique<CUnfoldUndo>(lineNumber));
}
