/*
 * Applies a script's text and indent changes through the editor's requests and records what is
 * needed to reverse them. For a range, Do calls Prepare, sends the request and, if it succeeded,
 * calls Accept to keep the removed text and the final positions. Undo and Redo then work on the
 * model directly, each updating the end position that the other relies on. PushScriptUndo passes a
 * finished record to the document's history.
 */
#include "scripting/objects/editor/ScriptEditUndo.h"

#include "base/IdeMessages.h"
#include "documents/TextModel.h"
#include "editor/DocumentEdits.h"
#include "editor/EditScope.h"
#include "editor/EditorRequestRecords.h"
#include "editor/EditorRequests.h"
#include "editor/LineUndo.h"
#include "editor/SourceEdit.h"

namespace {

// The selection a record found before its change, placed again after its
// undo (hidden lines are unfolded to show it).
void RestoreSelection(CTextModel& model, CTextPos start, CTextPos end)
{
    // A start line of -1 is the initial value and means that no selection was recorded.
    if (start.m_line < 0 || !model.GetLine(start.m_line) || !model.GetLine(end.m_line))
        return;
    model.HintSelection(start, end);
}

} // namespace

void PushScriptUndo(CSourceEdit& editor, std::unique_ptr<CUndoRecord> record)
{
    // The release gives the record up to PushUndo; without a document it is destroyed here
    // instead.
    if (editor.Document())
        CEditorRequests(editor).PushUndo(QString(), record.release());
}

std::optional<CXReplaceUndo*> ApplyScriptReplace(
    CSourceEdit& view, CTextPos start, CTextPos end, const QString& text)
{
    auto record = std::make_unique<CXReplaceUndo>(start, end, text);
    if (!DoRecord(view, *record))
        return std::nullopt;
    // The plain pointer is taken before the move empties the unique_ptr; the caller does not own
    // it.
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

template <class Request> void CXRangeUndo::Prepare(CTextModel& model, Request& request)
{
    // The selection must be read before the request changes the text, since the edit may move it.
    const CTextRange selection = EditSelectionOf(model);
    m_selStart = selection.start;
    m_selEnd = selection.end;
    request.startLine = m_start.m_line;
    request.startChar = m_start.m_char;
    request.endLine = m_end.m_line;
    request.endChar = m_end.m_char;
    // Only text over several lines has a fold shape to keep.
    if (m_start.m_line != m_end.m_line)
        m_old.shape = std::make_unique<CLineFoldStream>();
    // The request only borrows the shape, which this record owns; the pointer is null for a range
    // within one line.
    request.removedShape = m_old.shape.get();
}

// Call only after the request succeeded, because it overwrites the range asked for with the one
// the request reports and moves the removed text and folds out of it.
template <class Request> void CXRangeUndo::Accept(Request& request, CTextPos newEnd)
{
    m_start = CTextPos(request.startLine, request.startChar);
    m_end = CTextPos(request.endLine, request.endChar);
    m_newEnd = newEnd;
    m_old.text = std::move(request.removedText).value_or(QString());
    m_old.folds = std::move(request.removedFolds);
}

void CXRangeUndo::Undo(CTextModel& model)
{
    model.HintCaret(EditSelectionOf(model).start, CaretHint::InPlace);
    // Replacing "abc" at 4 to 7 of a line by "xy" leaves m_newEnd at 6: Undo deletes 4 to 6, puts
    // "abc" back and sets m_end to 7 again. After a deletion m_newEnd equals m_start, so there is
    // nothing to delete first.
    if (m_start < m_newEnd)
        model.DeleteRange(m_start, m_newEnd);
    if (!m_old.IsEmpty())
        m_end = m_old.PutBack(model, m_start, Repaint::Yes);
    RestoreSelection(model, m_selStart, m_selEnd);
}

void CXRangeUndo::Redo(CTextModel& model)
{
    const CTextRange selection = EditSelectionOf(model);
    model.HintCaret(selection.start, CaretHint::InPlace);
    // Take fills m_old afresh for the next Undo; an insertion has an empty range and skips it.
    if (m_start < m_end)
        m_old.Take(model, m_start, m_end, Repaint::Yes);
    m_newEnd = model.InsertText(m_newText, m_start);
    HintSelectionAfterReplace(model, selection, m_start, m_end, m_newEnd);
}

// ---- CXReplaceUndo ----

bool CXReplaceUndo::Do(CTextModel& model)
{
    CReplaceTextRequest request;
    Prepare(model, request);
    request.newText = NewText();
    if (!ReplaceText(model, request))
        return false;
    Accept(request, CTextPos(request.insertedEndLine, request.insertedEndChar));
    return true;
}

// ---- CXDeleteUndo ----

bool CXDeleteUndo::Do(CTextModel& model)
{
    CDeleteTextRequest request;
    Prepare(model, request);
    DeleteText(model, request);
    // The removed text is the sign of success here, as the result of DeleteText is not used.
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

bool CXIndentLineUndo::Do(CTextModel& model)
{
    CIndentLevelRequest request;
    request.line = m_line;
    request.level = m_level;
    if (!SetIndentLevel(model, request))
        return false;
    // Kept as text rather than as a level, so Undo can put back the exact characters.
    m_oldIndent = request.oldIndent;
    return true;
}

void CXIndentLineUndo::Undo(CTextModel& model)
{
    RestoreIndentMovingCaret(model, m_line, m_oldIndent);
}

void CXIndentLineUndo::Redo(CTextModel& model)
{
    // Redo bypasses the request and so tests the line and level itself; m_oldIndent stays as Do
    // found it.
    if (!model.GetLine(m_line) || m_level < 0)
        return;
    SetIndentLevelMovingCaret(model, m_line, m_level);
}
