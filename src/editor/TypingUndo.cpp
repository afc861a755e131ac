#include "editor/TypingUndo.h"

#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/UndoText.h"
#include "text/TextLine.h"

// ---- CTypingUndo ----

CTypingUndo::CTypingUndo(CTextPos start, QString text, bool madeByRepeat)
    : m_start(start)
    , m_text(std::move(text))
    , m_madeByRepeat(madeByRepeat)
{
}

bool CTypingUndo::CanRepeat(CSourceDoc& document)
{
    return EditSelectionOf(document).IsEmpty();
}

std::unique_ptr<CUndoRecord> CTypingUndo::CreateRepeat(CSourceDoc& document)
{
    // The run replayed: the typing and one-line deletions right below this
    // record, oldest first, then this record's own text.
    const auto& records = document.TextModel().History().UndoRecords();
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
    return std::make_unique<CTypingUndo>(EditSelectionOf(document).start, collected, true);
}

bool CTypingUndo::Do(CSourceDoc& document)
{
    const CTextPos end = document.TextModel().InsertText(m_text, m_start, nullptr, nullptr, Repaint::Yes);
    // What the line took (tabs may have become blanks) is what undo removes.
    m_text = document.TextModel().GetText(m_start, end);
    document.TextModel().HintCaret(end);
    return end != m_start;
}

void CTypingUndo::Undo(CSourceDoc& document)
{
    document.TextModel().DeleteRange(m_start, CTextPos(m_start.m_line, EndColumn()), Repaint::Yes);
    document.TextModel().HintCaret(m_start);
}

void CTypingUndo::Redo(CSourceDoc& document)
{
    const CTextPos end = document.TextModel().InsertText(
        m_text, m_start, nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
    document.TextModel().HintCaret(end);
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

std::unique_ptr<CUndoRecord> CReplaceUndo::CreateRepeat(CSourceDoc& document)
{
    return std::make_unique<CReplaceUndo>(
        m_caretMode, EditSelectionOf(document).start, EditSelectionOf(document).end, m_newText);
}

void CReplaceUndo::Place(CSourceDoc& document) const
{
    if (m_caretMode == 1)
        document.TextModel().HintCaret(m_insertedEnd, CaretHint::NearestShown);
    else
        document.TextModel().ReportChangedLines(m_start.m_line, m_insertedEnd.m_line);
}

bool CReplaceUndo::Do(CSourceDoc& document)
{
    const Repaint repaint = m_caretMode == 1 ? Repaint::Yes : Repaint::No;
    if (m_start < m_end)
        m_removed.Take(document, m_start, m_end, repaint);
    m_insertedEnd = document.TextModel().InsertText(m_newText, m_start, nullptr, nullptr, repaint);
    Place(document);
    return true;
}

void CReplaceUndo::Undo(CSourceDoc& document)
{
    document.TextModel().DeleteRange(m_start, m_insertedEnd, Repaint::Yes);
    m_removed.PutBack(document, m_start, Repaint::Yes);
    if (m_caretMode == 1)
        document.TextModel().HintSelection(m_start, m_end);
    else
        document.TextModel().ReportChangedLines(m_start.m_line, m_end.m_line);
}

void CReplaceUndo::Redo(CSourceDoc& document)
{
    if (m_start < m_end)
        m_removed.Take(document, m_start, m_end, Repaint::Yes);
    m_insertedEnd = document.TextModel().InsertText(m_newText, m_start, nullptr, nullptr, Repaint::Yes);
    Place(document);
}

// ---- CReplaceSelectionUndo ----

CReplaceSelectionUndo::CReplaceSelectionUndo(CTextPos start, CTextPos end, std::unique_ptr<CUndoRecord> inner)
    : m_inner(std::move(inner))
    , m_start(start)
    , m_end(end)
{
}

bool CReplaceSelectionUndo::CanRepeat(CSourceDoc& document)
{
    return m_inner && m_inner->CanRepeat(document);
}

std::unique_ptr<CUndoRecord> CReplaceSelectionUndo::CreateRepeat(CSourceDoc& document)
{
    if (!m_inner)
        return nullptr;
    std::unique_ptr<CUndoRecord> inner = m_inner->CreateRepeat(document);
    if (!inner)
        return nullptr;
    const CTextPos start = EditSelectionOf(document).start;
    const CTextPos end = EditSelectionOf(document).end;
    return std::make_unique<CReplaceSelectionUndo>(start, end, std::move(inner));
}

void CReplaceSelectionUndo::RemoveSelection(CSourceDoc& document)
{
    m_removed.Take(document, m_start, m_end, Repaint::Yes);
    document.TextModel().HintCaret(m_start);
}

bool CReplaceSelectionUndo::Do(CSourceDoc& document)
{
    RemoveSelection(document);
    if (m_inner)
        m_inner->Do(document);
    return true;
}

void CReplaceSelectionUndo::Undo(CSourceDoc& document)
{
    if (m_inner)
        m_inner->Undo(document);
    m_removed.PutBack(document, m_start, Repaint::Yes);
    document.TextModel().HintSelection(m_start, m_end);
}

void CReplaceSelectionUndo::Redo(CSourceDoc& document)
{
    RemoveSelection(document);
    if (m_inner)
        m_inner->Redo(document);
    document.TextModel().HintCaret(EditSelectionOf(document).start, CaretHint::InPlace);
}

// ---- CDeleteUndo ----

CDeleteUndo::CDeleteUndo(CTextPos start, CTextPos end)
    : m_start(start)
    , m_end(end)
{
}

bool CDeleteUndo::Do(CSourceDoc& document)
{
    m_removed.Take(document, m_start, m_end, Repaint::Yes);
    document.TextModel().HintCaret(m_start);
    return !m_removed.IsEmpty();
}

void CDeleteUndo::Undo(CSourceDoc& document)
{
    const CTextPos end = m_removed.PutBack(document, m_start, Repaint::Yes);
    document.TextModel().HintCaret(end);
}

void CDeleteUndo::Redo(CSourceDoc& document)
{
    m_removed.Take(document, m_start, m_end, Repaint::Yes);
    document.TextModel().HintCaret(m_start);
}

// ---- CDeleteLineUndo ----

CDeleteLineUndo::CDeleteLineUndo(int line)
    : m_line(line)
{
}

bool CDeleteLineUndo::Do(CSourceDoc& document)
{
    const CTextLine* line = document.TextModel().GetLine(m_line);
    if (!line)
        return false;
    m_text = line->Text();
    m_expanded = line->IsExpanded() ? 1 : 0;
    m_depth = line->GetDepth();
    m_folds = document.TextModel().DeleteLines(m_line, m_line, Repaint::Yes);
    document.TextModel().HintCaret(CTextPos(m_line, 0));
    return true;
}

void CDeleteLineUndo::Undo(CSourceDoc& document)
{
    const CTextLine* previous = m_line > 0 ? document.TextModel().GetLine(m_line - 1) : nullptr;
    CLineFoldStream shape;
    shape.Append(m_expanded, previous ? m_depth - previous->GetDepth() : 0);
    document.TextModel().InsertEmptyLine(m_line, &shape, Repaint::Yes);
    document.TextModel().InsertText(
        m_text, CTextPos(m_line, 0), nullptr, m_folds.get(), Repaint::Yes, InsertedTabs::Keep);
    document.TextModel().HintCaret(CTextPos(m_line + 1, 0));
}

void CDeleteLineUndo::Redo(CSourceDoc& document)
{
    m_folds = document.TextModel().DeleteLines(m_line, m_line, Repaint::Yes);
    document.TextModel().HintCaret(CTextPos(m_line, 0));
}
