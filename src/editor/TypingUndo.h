#pragma once

#include "documents/UndoRecord.h"
#include "editor/UndoText.h"

// The records of typing and deleting: typed runs, overwrite and replace,
// the deletion of a selection before a key acts, Backspace and Delete. UI
// thread only; owned by the undo history.

// A run of typed characters on one line: one delimiter (or the first
// character after any other change) and the word characters typed right
// after it. The typing handler inserts the characters itself and extends the
// record; Do only serves Repeat.
class CTypingUndo final : public CUndoRecord {
public:
    CTypingUndo(CTextPos start, QString text, bool madeByRepeat = false);

    CTextPos Start() const noexcept { return m_start; }
    int EndColumn() const noexcept { return m_start.m_char + int(m_text.size()); }
    const QString& Text() const noexcept { return m_text; }
    void Extend(QStringView typed) { m_text += typed; }

    bool CanRepeat(CTextModel& model) override;
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Typing"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;
    bool IsTyping() const override { return !m_madeByRepeat; }

private:
    CTextPos m_start;
    QString m_text;
    bool m_madeByRepeat; // never merged into, never collected by a later Repeat
};

// Replaces a range by a text: a typed character in overwrite mode (caret
// mode 1), replace next and replace all (caret mode 0: only the rows repaint).
class CReplaceUndo final : public CUndoRecord {
public:
    CReplaceUndo(int caretMode, CTextPos start, CTextPos end, QString newText);

    // Where the new text ends once the record has been done.
    CTextPos InsertedEnd() const noexcept { return m_insertedEnd; }

    bool CanRepeat(CTextModel&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Replace"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    void Place(CTextModel& model) const;

    int m_caretMode;
    CTextPos m_start;
    CTextPos m_end;
    CTextPos m_insertedEnd;
    CUndoText m_removed;
    QString m_newText;
};

// Deletes the selection, then lets the key's own record (the inner record,
// when there is one) act at the caret: a key typed over a selection.
class CReplaceSelectionUndo final : public CUndoRecord {
public:
    CReplaceSelectionUndo(CTextPos start, CTextPos end, std::unique_ptr<CUndoRecord> inner = nullptr);

    void SetInner(std::unique_ptr<CUndoRecord> inner) { m_inner = std::move(inner); }
    CUndoRecord* Inner() const noexcept { return m_inner.get(); }

    bool CanRepeat(CTextModel& model) override;
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Replace"); }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    // Takes the selection's text and puts the caret at its start.
    void RemoveSelection(CTextModel& model);

    std::unique_ptr<CUndoRecord> m_inner;
    CTextPos m_start;
    CTextPos m_end;
    CUndoText m_removed;
};

// Backspace and Delete without a selection, and the word deletions.
class CDeleteUndo final : public CUndoRecord {
public:
    CDeleteUndo(CTextPos start, CTextPos end);

    CTextPos Start() const noexcept { return m_start; }
    CTextPos End() const noexcept { return m_end; }

    QString MenuWord() const override { return QStringLiteral("Delete"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;
    bool IsCharDelete() const override { return true; }

private:
    CTextPos m_start;
    CTextPos m_end;
    CUndoText m_removed;
};

// Backspace at the start of a line whose previous line holds only white
// space: that line goes. Its white space is kept, so that undo gives the
// line back as it was.
class CDeleteLineUndo final : public CUndoRecord {
public:
    explicit CDeleteLineUndo(int line);

    QString MenuWord() const override { return QStringLiteral("Delete"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    int m_line;
    QString m_text;
    int m_expanded = 1;
    int m_depth = 0;
    std::unique_ptr<CLinesPromotedList> m_folds;
};
