#include "scripting/objects/editor/ScriptEditUndo.h"

#include "base/IdeMessages.h"
#include "documents/SourceDoc.h"
#include "editor/DocumentEdits.h"
#include "editor/EditScope.h"
#include "editor/EditorRequestRecords.h"
#include "editor/EditorRequests.h"
#include "editor/LineUndo.h"
#include "editor/SourceEdit.h"

namespace {

// The selection a record found before its change, placed again after its
// undo (hidden lines are unfolded to show it).
void RestoreSelection(CSourceDoc& document, CTextPos start, CTextPos end)
{
    if (start.m_line < 0 || !document.TextModel().GetLine(start.m_line)
        || !document.TextModel().GetLine(end.m_line))
        return;
    document.TextModel().HintSelection(start, end);
}

} // namespace

void PushScriptUndo(CSourceEdit& editor, std::unique_ptr<CUndoRecord> record)
{
    if (editor.Document())
        CEditorRequests(editor).PushUndo(QString(), record.release());
}

std::optional<CXReplaceUndo*> ApplyScriptReplace(
    CSourceEdit& view, CTextPos start, CTextPos end, const QString& text)
{
    auto record = std::make_unique<CXReplaceUndo>(start, end, text);
    if (!DoRecord(view, *record))
        return std::nullopt;
    CXReplaceUndo* applied = record.get();
    PushScriptUndo(view, std::move(record));
    return applied;
}

// ---- CXRangeUndo ----

CXRangeUndo::CXRangeUndo(CTextPos start, CTextPos end, QString newText)
    : m_start(start)
    , m_end(end)
    , m_newEnd(start)
    , m_newText(std::move(newText))
{
}

template <class Request> void CXRangeUndo::Prepare(CSourceDoc& document, Request& request)
{
    const CTextRange selection = EditSelectionOf(document);
    m_selStart = selection.start;
    m_selEnd = selection.end;
    request.startLine = m_start.m_line;
    request.startChar = m_start.m_char;
    request.endLine = m_end.m_line;
    request.endChar = m_end.m_char;
    // Only text over several lines has a fold shape to keep.
    if (m_start.m_line != m_end.m_line)
        m_old.shape = std::make_unique<CLineFoldStream>();
    request.removedShape = m_old.shape.get();
}

template <class Request> void CXRangeUndo::Accept(Request& request, CTextPos newEnd)
{
    m_start = CTextPos(request.startLine, request.startChar);
    m_end = CTextPos(request.endLine, request.endChar);
    m_newEnd = newEnd;
    m_old.text = std::move(request.removedText).value_or(QString());
    m_old.folds = std::move(request.removedFolds);
}

void CXRangeUndo::Undo(CSourceDoc& document)
{
    document.TextModel().HintCaret(EditSelectionOf(document).start, CaretHint::InPlace);
    if (m_start < m_newEnd)
        document.TextModel().DeleteRange(m_start, m_newEnd);
    if (!m_old.IsEmpty())
        m_end = m_old.PutBack(document, m_start, Repaint::Yes);
    RestoreSelection(document, m_selStart, m_selEnd);
}

void CXRangeUndo::Redo(CSourceDoc& document)
{
    const CTextRange selection = EditSelectionOf(document);
    document.TextModel().HintCaret(selection.start, CaretHint::InPlace);
    if (m_start < m_end)
        m_old.Take(document, m_start, m_end, Repaint::Yes);
    m_newEnd = document.TextModel().InsertText(m_newText, m_start);
    HintSelectionAfterReplace(document, selection, m_start, m_end, m_newEnd);
}

// ---- CXReplaceUndo ----

bool CXReplaceUndo::Do(CSourceDoc& document)
{
    CReplaceTextRequest request;
    Prepare(document, request);
    request.newText = NewText();
    if (!ReplaceText(document, request))
        return false;
    Accept(request, CTextPos(request.insertedEndLine, request.insertedEndChar));
    return true;
}

// ---- CXDeleteUndo ----

bool CXDeleteUndo::Do(CSourceDoc& document)
{
    CDeleteTextRequest request;
    Prepare(document, request);
    DeleteText(document, request);
    if (!request.removedText || request.removedText->isEmpty())
        return false;
    Accept(request, CTextPos(request.startLine, request.startChar));
    return true;
}

// ---- CXIndentLineUndo ----

CXIndentLineUndo::CXIndentLineUndo(int line, int level)
    : m_line(line)
    , m_level(level)
{
}

bool CXIndentLineUndo::Do(CSourceDoc& document)
{
    CIndentLevelRequest request;
    request.line = m_line;
    request.level = m_level;
    if (!SetIndentLevel(document, request))
        return false;
    m_oldIndent = request.oldIndent;
    return true;
}

void CXIndentLineUndo::Undo(CSourceDoc& document)
{
    RestoreIndentMovingCaret(document, m_line, m_oldIndent);
}

void CXIndentLineUndo::Redo(CSourceDoc& document)
{
    if (!document.TextModel().GetLine(m_line) || m_level < 0)
        return;
    SetIndentLevelMovingCaret(document, m_line, m_level);
}
