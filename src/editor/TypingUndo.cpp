/*
 * Carries out, reverses and replays the edits made by typing, replacing and deleting. Do stores
 * what the later steps need, such as the text removed or where the new text ended, so it or the
 * handler that made the edit comes before Undo. Positions are stored as plain lines and columns,
 * so Undo and Redo need the document as this record's last step left it. Repeating an edit builds
 * a new record from the current selection and leaves the old one unchanged.
 */
#include "editor/TypingUndo.h"

#include "documents/TextModel.h"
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

bool CTypingUndo::CanRepeat(CTextModel& model)
{
    // CreateRepeat uses only the selection's start, so a selected range would be left standing
    // beside the repeated text.
    return EditSelectionOf(model).IsEmpty();
}

std::unique_ptr<CUndoRecord> CTypingUndo::CreateRepeat(CTextModel& model)
{
    // The run replayed: the typing and one-line deletions right below this
    // record, oldest first, then this record's own text.
    const auto& records = model.History().UndoRecords();
    // If this record is not in the history, index ends at -1. Both loops below are then skipped
    // and the record's own text is used.
    int index = int(records.size()) - 1;
    while (index >= 0 && records[std::size_t(index)].get() != this)
        --index;
    int bottom = index;
    while (bottom > 0) {
        const CUndoRecord* below = records[std::size_t(bottom) - 1].get();
        const auto* deletion = below->IsCharDelete() ? static_cast<const CDeleteUndo*>(below) : nullptr;
        // The run ends at the first record of another kind, at a deletion across lines, or at
        // typing made by Repeat, for which IsTyping is false. The casts rely on IsTyping and
        // IsCharDelete being true only for the classes cast to.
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
            // Typing "helo", deleting one character and typing "lo" collects "helo", "hel", then
            // "hello". A deletion longer than the collected text is passed over.
            if (collected.size() >= removed)
                collected.chop(removed);
        }
    }
    // This also serves a record that was itself made by Repeat: the loop does not collect it, as
    // its IsTyping is false.
    if (collected.isEmpty())
        collected = m_text;
    return std::make_unique<CTypingUndo>(EditSelectionOf(model).start, collected, true);
}

bool CTypingUndo::Do(CTextModel& model)
{
    // The end has to be kept, since the inserted text may differ in length from m_text.
    const CTextPos end = model.InsertText(m_text, m_start, nullptr, nullptr, Repaint::Yes);
    // What the line took (tabs may have become blanks) is what undo removes.
    m_text = model.GetText(m_start, end);
    model.HintCaret(end);
    return end != m_start;
}

void CTypingUndo::Undo(CTextModel& model)
{
    // EndColumn is worked out from m_text, so m_text must match the line unit for unit. A start at
    // column 4 with three characters removes columns 4 to 7.
    model.DeleteRange(m_start, CTextPos(m_start.m_line, EndColumn()), Repaint::Yes);
    model.HintCaret(m_start);
}

void CTypingUndo::Redo(CTextModel& model)
{
    // m_text was read back from the line or typed into it, so its tabs are kept; converting them
    // again could make EndColumn wrong.
    const CTextPos end
        = model.InsertText(m_text, m_start, nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
    model.HintCaret(end);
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

std::unique_ptr<CUndoRecord> CReplaceUndo::CreateRepeat(CTextModel& model)
{
    // With nothing selected, start and end are equal, and the new record only inserts.
    return std::make_unique<CReplaceUndo>(
        m_caretMode, EditSelectionOf(model).start, EditSelectionOf(model).end, m_newText);
}

void CReplaceUndo::Place(CTextModel& model) const
{
    // Caret mode 1 moves the caret to the end of the new text; other modes report the changed
    // lines and give no caret hint.
    if (m_caretMode == 1)
        model.HintCaret(m_insertedEnd, CaretHint::NearestShown);
    else
        model.ReportChangedLines(m_start.m_line, m_insertedEnd.m_line);
}

bool CReplaceUndo::Do(CTextModel& model)
{
    const Repaint repaint = m_caretMode == 1 ? Repaint::Yes : Repaint::No;
    if (m_start < m_end)
        m_removed.Take(model, m_start, m_end, repaint);
    m_insertedEnd = model.InsertText(m_newText, m_start, nullptr, nullptr, repaint);
    Place(model);
    return true;
}

void CReplaceUndo::Undo(CTextModel& model)
{
    // The new text goes first, because m_insertedEnd is right only until the old text returns. If
    // columns 2 to 5 were replaced by five characters, m_insertedEnd is column 7: columns 2 to 7
    // are removed, then the old three put back at 2.
    model.DeleteRange(m_start, m_insertedEnd, Repaint::Yes);
    m_removed.PutBack(model, m_start, Repaint::Yes);
    if (m_caretMode == 1)
        model.HintSelection(m_start, m_end);
    else
        model.ReportChangedLines(m_start.m_line, m_end.m_line);
}

void CReplaceUndo::Redo(CTextModel& model)
{
    if (m_start < m_end)
        m_removed.Take(model, m_start, m_end, Repaint::Yes);
    // m_newText is still the text as given, not as the line took it, so it is inserted with the
    // same tab handling as in Do and its end is measured again.
    m_insertedEnd = model.InsertText(m_newText, m_start, nullptr, nullptr, Repaint::Yes);
    Place(model);
}

// ---- CReplaceSelectionUndo ----

CReplaceSelectionUndo::CReplaceSelectionUndo(CTextPos start, CTextPos end, std::unique_ptr<CUndoRecord> inner)
    : m_inner(std::move(inner))
    , m_start(start)
    , m_end(end)
{
}

bool CReplaceSelectionUndo::CanRepeat(CTextModel& model)
{
    return m_inner && m_inner->CanRepeat(model);
}

std::unique_ptr<CUndoRecord> CReplaceSelectionUndo::CreateRepeat(CTextModel& model)
{
    if (!m_inner)
        return nullptr;
    std::unique_ptr<CUndoRecord> inner = m_inner->CreateRepeat(model);
    // Without a repeatable inner record the whole repeat is given up, so that the selection is not
    // deleted with nothing to follow.
    if (!inner)
        return nullptr;
    // Nothing has been removed yet, so the range is still the full selection. Its start stays put
    // when the range goes, which keeps an inner record built at that start valid.
    const CTextPos start = EditSelectionOf(model).start;
    const CTextPos end = EditSelectionOf(model).end;
    return std::make_unique<CReplaceSelectionUndo>(start, end, std::move(inner));
}

void CReplaceSelectionUndo::RemoveSelection(CTextModel& model)
{
    m_removed.Take(model, m_start, m_end, Repaint::Yes);
    model.HintCaret(m_start);
}

bool CReplaceSelectionUndo::Do(CTextModel& model)
{
    RemoveSelection(model);
    // The inner record's result is not passed on: the selection's removal has to stay undoable
    // even if the key itself changed nothing.
    if (m_inner)
        m_inner->Do(model);
    return true;
}

void CReplaceSelectionUndo::Undo(CTextModel& model)
{
    // The inner record acted on the text without the selection, so it must be undone before the
    // selection returns and shifts its positions.
    if (m_inner)
        m_inner->Undo(model);
    m_removed.PutBack(model, m_start, Repaint::Yes);
    model.HintSelection(m_start, m_end);
}

void CReplaceSelectionUndo::Redo(CTextModel& model)
{
    RemoveSelection(model);
    if (m_inner)
        m_inner->Redo(model);
    // Read after the inner redo, so the hint uses the selection as it stands then.
    model.HintCaret(EditSelectionOf(model).start, CaretHint::InPlace);
}

// ---- CDeleteUndo ----

CDeleteUndo::CDeleteUndo(CTextPos start, CTextPos end)
    : m_start(start)
    , m_end(end)
{
}

bool CDeleteUndo::Do(CTextModel& model)
{
    m_removed.Take(model, m_start, m_end, Repaint::Yes);
    model.HintCaret(m_start);
    // False tells the caller that the range held no text.
    return !m_removed.IsEmpty();
}

void CDeleteUndo::Undo(CTextModel& model)
{
    // The caret goes behind the restored text, where it stood before a Backspace.
    const CTextPos end = m_removed.PutBack(model, m_start, Repaint::Yes);
    model.HintCaret(end);
}

void CDeleteUndo::Redo(CTextModel& model)
{
    m_removed.Take(model, m_start, m_end, Repaint::Yes);
    model.HintCaret(m_start);
}

// ---- CDeleteLineUndo ----

CDeleteLineUndo::CDeleteLineUndo(int line)
    : m_line(line)
{
}

bool CDeleteLineUndo::Do(CTextModel& model)
{
    const CTextLine* line = model.GetLine(m_line);
    if (!line)
        return false;
    // Text, fold state and depth must be copied before DeleteLines, after which the line can no
    // longer be asked for them.
    m_text = line->Text();
    m_expanded = line->IsExpanded() ? 1 : 0;
    m_depth = line->GetDepth();
    m_folds = model.DeleteLines(m_line, m_line, Repaint::Yes);
    model.HintCaret(CTextPos(m_line, 0));
    return true;
}

void CDeleteLineUndo::Undo(CTextModel& model)
{
    const CTextLine* previous = m_line > 0 ? model.GetLine(m_line - 1) : nullptr;
    CLineFoldStream shape;
    // The depth is stored relative to the line above: depth 3 under a line of depth 2 gives 1. The
    // first line has none above it and gets 0.
    shape.Append(m_expanded, previous ? m_depth - previous->GetDepth() : 0);
    model.InsertEmptyLine(m_line, &shape, Repaint::Yes);
    // The line must exist before its text can go in. m_folds is only lent here, and Redo replaces
    // it with a new list.
    model.InsertText(m_text, CTextPos(m_line, 0), nullptr, m_folds.get(), Repaint::Yes, InsertedTabs::Keep);
    // The caret returns to the start of the line below, where Backspace was pressed.
    model.HintCaret(CTextPos(m_line + 1, 0));
}

void CDeleteLineUndo::Redo(CTextModel& model)
{
    // The line is the same as when Do ran, so its saved text, fold state and depth still hold;
    // only the folds are taken anew.
    m_folds = model.DeleteLines(m_line, m_line, Repaint::Yes);
    model.HintCaret(CTextPos(m_line, 0));
}
