/*
 * Carries out script edits on the editor's text and takes them back or repeats them. Do sends the
 * view a request and stores what it reports: the range really used and the text or indent that was
 * there. Undo and Redo work from that stored state through direct editor calls, each leaving the
 * positions the other needs. Do must therefore have succeeded before either runs.
 */
#include "scripting/objects/ScriptEditUndo.h"

#include "base/IdeMessages.h"
#include "editor/EditorRequests.h"
#include "editor/LineUndo.h"
#include "editor/SourceEdit.h"

namespace {

// The selection a record found before its change, placed again after its
// undo (hidden lines are unfolded to show it).
void RestoreSelection(CSourceEdit& editor, CTextPos start, CTextPos end)
{
    // A line of -1 means no selection was recorded. If either line is no longer in the text, the
    // selection is left as it is.
    if (start.m_line < 0 || !editor.GetLine(start.m_line) || !editor.GetLine(end.m_line))
        return;
    if (start == end)
        editor.SetCaretLine(start.m_line, start.m_char, true);
    else
        editor.SetSelectionLines(start, end);
}

// The request is passed by address and the view writes its answers into the same object, so the
// caller reads them from there after the call.
platform::MessageResult Send(CSourceEdit& editor, platform::MessageId id, void* request)
{
    return editor.OnEditorMessage(id, 0, reinterpret_cast<platform::LParam>(request));
}

} // namespace

void PushScriptUndo(CSourceEdit& editor, std::unique_ptr<CUndoRecord> record)
{
    // The message carries a plain pointer, so ownership leaves the unique_ptr here and the
    // receiver has to take it over.
    editor.OnEditorMessage(WM_IDE_PUSH_UNDO, 0, reinterpret_cast<platform::LParam>(record.release()));
}

// ---- CXRangeUndo ----

CXRangeUndo::CXRangeUndo(CTextPos start, CTextPos end, QString newText)
    : m_start(start)
    , m_end(end)
    , m_newEnd(start)
    , m_newText(std::move(newText))
{
}

template <class Request> void CXRangeUndo::Prepare(CSourceEdit& editor, Request& request)
{
    // Read before the request is sent, since the edit itself may move the selection.
    m_selStart = editor.GetSelStartLinePos();
    m_selEnd = editor.GetSelEndLinePos();
    request.startLine = m_start.m_line;
    request.startChar = m_start.m_char;
    request.endLine = m_end.m_line;
    request.endChar = m_end.m_char;
    // Only text over several lines has a fold shape to keep.
    if (m_start.m_line != m_end.m_line)
        m_old.shape = std::make_unique<CLineFoldStream>();
    // Null for a range within one line. Otherwise the view fills the stream that this record goes
    // on owning.
    request.removedShape = m_old.shape.get();
}

template <class Request> void CXRangeUndo::Accept(Request& request, CTextPos newEnd)
{
    // The positions are read back from the request because the view may have clamped them; Undo
    // and Redo must use the real range.
    m_start = CTextPos(request.startLine, request.startChar);
    m_end = CTextPos(request.endLine, request.endChar);
    m_newEnd = newEnd;
    m_old.text = std::move(request.removedText).value_or(QString());
    m_old.folds = std::move(request.removedFolds);
}

void CXRangeUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    editor.ClearSelection();
    // For "abc" at characters 2 to 5 replaced by "x", m_newEnd is 3: characters 2 to 3 are
    // deleted, "abc" is put back and m_end becomes 5 again. A pure deletion skips the first step,
    // a pure insertion the second.
    if (m_start < m_newEnd)
        editor.DeleteRange(m_start, m_newEnd, Repaint::Yes);
    if (!m_old.IsEmpty())
        m_end = m_old.PutBack(editor, m_start, Repaint::Yes);
    RestoreSelection(editor, m_selStart, m_selEnd);
}

void CXRangeUndo::Redo(CSourceEdit& editor)
{
    // Taken before ClearSelection, because the adjustment at the end works from the selection as
    // it was before the change.
    const CTextPos selStart = editor.GetSelStartLinePos();
    const CTextPos selEnd = editor.GetSelEndLinePos();
    CCaretHidden hidden(editor);
    editor.ClearSelection();
    if (m_start < m_end)
        m_old.Take(editor, m_start, m_end, Repaint::Yes);
    m_newEnd = editor.InsertText(m_newText, m_start, nullptr, nullptr, Repaint::Yes);
    editor.AdjustSelectionAfterReplace(selStart, selEnd, m_start, m_end, m_newEnd);
}

// ---- CXReplaceUndo ----

bool CXReplaceUndo::Do(CSourceEdit& editor)
{
    CReplaceTextRequest request;
    Prepare(editor, request);
    request.newText = NewText();
    if (Send(editor, WM_IDE_REPLACE_TEXT, &request) == 0)
        return false;
    Accept(request, CTextPos(request.insertedEndLine, request.insertedEndChar));
    return true;
}

// ---- CXDeleteUndo ----

bool CXDeleteUndo::Do(CSourceEdit& editor)
{
    CDeleteTextRequest request;
    Prepare(editor, request);
    Send(editor, WM_IDE_DELETE_TEXT, &request);
    if (!request.removedText || request.removedText->isEmpty())
        return false;
    // Nothing was inserted, so the new end is the start and Undo has only to put text back.
    Accept(request, CTextPos(request.startLine, request.startChar));
    return true;
}

// ---- CXIndentLineUndo ----

CXIndentLineUndo::CXIndentLineUndo(int line, int level)
    : m_line(line)
    , m_level(level)
{
}

bool CXIndentLineUndo::Do(CSourceEdit& editor)
{
    CIndentLevelRequest request;
    request.line = m_line;
    request.level = m_level;
    if (Send(editor, WM_IDE_SET_INDENT_LEVEL, &request) == 0)
        return false;
    // Kept as text and not as a level, so that Undo can restore the same characters.
    m_oldIndent = request.oldIndent;
    return true;
}

void CXIndentLineUndo::Undo(CSourceEdit& editor)
{
    RestoreIndentMovingCaret(editor, m_line, m_oldIndent);
}

void CXIndentLineUndo::Redo(CSourceEdit& editor)
{
    // Redo does not go through the view's request, so it checks for a missing line or a negative
    // level itself.
    if (!editor.GetLine(m_line) || m_level < 0)
        return;
    CCaretHidden hidden(editor);
    SetIndentLevelMovingCaret(editor, m_line, m_level);
}
