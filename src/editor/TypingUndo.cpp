#include "editor/TypingUndo.h"

#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "editor/UndoHistory.h"
#include "text/TextLine.h"

namespace {

void SelectOrPlace(CSourceEdit& editor, CTextPos start, CTextPos end)
{
    if (start == end)
        editor.SetCaretLine(start.m_line, start.m_char, true);
    else
        editor.SetSelectionLines(start, end);
}

void Clear(CSourceEdit& editor)
{
    if (editor.HasSelection())
        editor.ClearSelection();
}

} // namespace

// ---- CTypingUndo ----

CTypingUndo::CTypingUndo(CTextPos start, QString text, bool madeByRepeat)
    : m_start(start)
    , m_text(std::move(text))
    , m_madeByRepeat(madeByRepeat)
{
}

bool CTypingUndo::CanRepeat(CSourceEdit& editor)
{
    return !editor.HasSelection();
}

std::unique_ptr<CUndoRecord> CTypingUndo::CreateRepeat(CSourceEdit& editor)
{
    // The run replayed: the typing and one-line deletions right below this
    // record, oldest first, then this record's own text.
    const auto& records = editor.History().UndoRecords();
    int index = int(records.size()) - 1;
    while (index >= 0 && records[std::size_t(index)].get() != this)
        --index;
    int bottom = index;
    while (bottom > 0) {
        const CUndoRecord* below = records[std::size_t(bottom) - 1].get();
        const auto* deletion = below->IsCharDelete() ? static_cast<const CDeleteUndo*>(below) : nullptr;
        if (!below->IsTyping() && !(deletion && deletion->Start().m_line == deletion->End().m_line))
            break;
        --bottom;
    }
    QString collected;
    for (int i = std::max(bottom, 0); i <= index && index >= 0; ++i) {
        const CUndoRecord* record = records[std::size_t(i)].get();
        if (record->IsTyping()) {
            collected += static_cast<const CTypingUndo*>(record)->Text();
        } else if (record->IsCharDelete()) {
            const auto* deletion = static_cast<const CDeleteUndo*>(record);
            const int removed = deletion->End().m_char - deletion->Start().m_char;
            if (collected.size() >= removed)
                collected.chop(removed);
        }
    }
    if (collected.isEmpty())
        collected = m_text;
    return std::make_unique<CTypingUndo>(editor.GetSelStartLinePos(), collected, true);
}

bool CTypingUndo::Do(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    const CTextPos end = editor.InsertText(m_text, m_start, nullptr, nullptr, Repaint::Yes);
    // What the line took (tabs may have become blanks) is what undo removes.
    m_text = editor.GetLineRangeText(m_start, end);
    editor.SetCaretLine(end.m_line, end.m_char, true);
    return end != m_start;
}

void CTypingUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    editor.DeleteRange(m_start, CTextPos(m_start.m_line, EndColumn()), Repaint::Yes);
    editor.SetCaretLine(m_start.m_line, m_start.m_char, true);
}

void CTypingUndo::Redo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    const CTextPos end = editor.InsertRemovedText(m_text, m_start, nullptr, nullptr, Repaint::Yes);
    editor.SetCaretLine(end.m_line, end.m_char, true);
}

// ---- CReplaceUndo ----

CReplaceUndo::CReplaceUndo(int caretMode, CTextPos start, CTextPos end, QString newText)
    : m_caretMode(caretMode)
    , m_start(start)
    , m_end(end)
    , m_insertedEnd(start)
    , m_newText(std::move(newText))
{
}

std::unique_ptr<CUndoRecord> CReplaceUndo::CreateRepeat(CSourceEdit& editor)
{
    return std::make_unique<CReplaceUndo>(
        m_caretMode, editor.GetSelStartLinePos(), editor.GetSelEndLinePos(), m_newText);
}

void CReplaceUndo::Place(CSourceEdit& editor) const
{
    if (m_caretMode == 1)
        editor.PlaceCaretAfter(m_insertedEnd);
    else if (CSourceDoc* document = editor.Document())
        document->ReportChangedLines(m_start.m_line, m_insertedEnd.m_line);
}

bool CReplaceUndo::Do(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    const Repaint repaint = m_caretMode == 1 ? Repaint::Yes : Repaint::No;
    if (m_start < m_end)
        m_removed.Take(editor, m_start, m_end, repaint);
    m_insertedEnd = editor.InsertText(m_newText, m_start, nullptr, nullptr, repaint);
    Place(editor);
    return true;
}

void CReplaceUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    if (m_caretMode == 1)
        Clear(editor);
    editor.DeleteRange(m_start, m_insertedEnd, Repaint::Yes);
    m_removed.PutBack(editor, m_start, Repaint::Yes);
    if (m_caretMode == 1)
        SelectOrPlace(editor, m_start, m_end);
    else if (CSourceDoc* document = editor.Document())
        document->ReportChangedLines(m_start.m_line, m_end.m_line);
}

void CReplaceUndo::Redo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    if (m_caretMode == 1)
        Clear(editor);
    if (m_start < m_end)
        m_removed.Take(editor, m_start, m_end, Repaint::Yes);
    m_insertedEnd = editor.InsertText(m_newText, m_start, nullptr, nullptr, Repaint::Yes);
    Place(editor);
}

// ---- CReplaceSelectionUndo ----

CReplaceSelectionUndo::CReplaceSelectionUndo(CTextPos start, CTextPos end, std::unique_ptr<CUndoRecord> inner)
    : m_inner(std::move(inner))
    , m_start(start)
    , m_end(end)
{
}

bool CReplaceSelectionUndo::CanRepeat(CSourceEdit& editor)
{
    return m_inner && m_inner->CanRepeat(editor);
}

std::unique_ptr<CUndoRecord> CReplaceSelectionUndo::CreateRepeat(CSourceEdit& editor)
{
    if (!m_inner)
        return nullptr;
    std::unique_ptr<CUndoRecord> inner = m_inner->CreateRepeat(editor);
    if (!inner)
        return nullptr;
    const CTextPos start = editor.GetSelStartLinePos();
    const CTextPos end = editor.GetSelEndLinePos();
    return std::make_unique<CReplaceSelectionUndo>(start, end, std::move(inner));
}

void CReplaceSelectionUndo::RemoveSelection(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    m_removed.Take(editor, m_start, m_end, Repaint::Yes);
    editor.SetCaretLine(m_start.m_line, m_start.m_char, true);
}

bool CReplaceSelectionUndo::Do(CSourceEdit& editor)
{
    RemoveSelection(editor);
    if (m_inner)
        m_inner->Do(editor);
    return true;
}

void CReplaceSelectionUndo::Undo(CSourceEdit& editor)
{
    if (m_inner)
        m_inner->Undo(editor);
    CCaretHidden hidden(editor);
    Clear(editor);
    m_removed.PutBack(editor, m_start, Repaint::Yes);
    SelectOrPlace(editor, m_start, m_end);
}

void CReplaceSelectionUndo::Redo(CSourceEdit& editor)
{
    RemoveSelection(editor);
    if (m_inner)
        m_inner->Redo(editor);
    Clear(editor);
}

// ---- CDeleteUndo ----

CDeleteUndo::CDeleteUndo(CTextPos start, CTextPos end)
    : m_start(start)
    , m_end(end)
{
}

bool CDeleteUndo::Do(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    m_removed.Take(editor, m_start, m_end, Repaint::Yes);
    editor.SetCaretLine(m_start.m_line, m_start.m_char, true);
    return !m_removed.IsEmpty();
}

void CDeleteUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    const CTextPos end = m_removed.PutBack(editor, m_start, Repaint::Yes);
    editor.SetCaretLine(end.m_line, end.m_char, true);
}

void CDeleteUndo::Redo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    m_removed.Take(editor, m_start, m_end, Repaint::Yes);
    editor.SetCaretLine(m_start.m_line, m_start.m_char, true);
}

// ---- CDeleteLineUndo ----

CDeleteLineUndo::CDeleteLineUndo(int line)
    : m_line(line)
{
}

bool CDeleteLineUndo::Do(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    const CTextLine* line = editor.GetLine(m_line);
    if (!line)
        return false;
    m_text = line->Text();
    m_expanded = line->IsExpanded() ? 1 : 0;
    m_depth = line->GetDepth();
    m_folds = editor.DeleteLines(m_line, m_line, Repaint::Yes);
    editor.SetCaretLine(m_line, 0, true);
    return true;
}

void CDeleteLineUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    const CTextLine* previous = m_line > 0 ? editor.GetLine(m_line - 1) : nullptr;
    CLineFoldStream shape;
    shape.Append(m_expanded, previous ? m_depth - previous->GetDepth() : 0);
    editor.InsertEmptyLine(m_line, &shape, Repaint::Yes);
    editor.InsertRemovedText(m_text, CTextPos(m_line, 0), nullptr, m_folds.get(), Repaint::Yes);
    editor.SetCaretLine(m_line + 1, 0, true);
}

void CDeleteLineUndo::Redo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    m_folds = editor.DeleteLines(m_line, m_line, Repaint::Yes);
    editor.SetCaretLine(m_line, 0, true);
}
