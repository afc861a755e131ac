#include "editor/EditScope.h"

#include "documents/SourceDoc.h"
#include "editor/DocumentUndo.h"
#include "editor/SourceEdit.h"

CEditScope::CEditScope(CSourceEdit& view)
    : m_view(view)
    , m_document(view.Document())
{
    m_view.ValidateSelection();
    m_view.Caret().Hide();
    if (m_document)
        m_previous = m_document->TextModel().ExchangeEditingFor(&m_view);
}

CEditScope::~CEditScope()
{
    if (m_document)
        m_document->TextModel().ExchangeEditingFor(m_previous);
    m_view.ValidateSelection();
    m_view.Caret().Show();
}

CUndoRecord* PushUndo(CSourceEdit& view, std::unique_ptr<CUndoRecord> record, ClearRedo clearRedo)
{
    CSourceDoc* document = view.Document();
    return document ? PushUndo(*document, std::move(record), clearRedo) : nullptr;
}

bool PushAndDo(CSourceEdit& view, std::unique_ptr<CUndoRecord> record)
{
    CSourceDoc* document = view.Document();
    if (!document)
        return false;
    const CEditScope scope(view);
    return PushAndDo(*document, std::move(record));
}

bool DoRecord(CSourceEdit& view, CUndoRecord& record)
{
    CSourceDoc* document = view.Document();
    if (!document)
        return false;
    const CEditScope scope(view);
    return record.Do(*document);
}

CUndoHistory& HistoryOf(CSourceEdit& view)
{
    static CUndoHistory none;
    CSourceDoc* document = view.Document();
    return document ? document->TextModel().History() : none;
}
