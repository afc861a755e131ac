#pragma once

#include "documents/UndoRecord.h"
#include "editor/UndoText.h"

#include <optional>

// The records that move text through the clipboard, within the view and in
// from a file: paste (plain and HTML), cut, a drag inside the view, insert
// file. UI thread only; owned by the undo history.

// Replaces the selection by the clipboard's text with its fold shape. The
// text is read on the first Do; Redo and Repeat use what was read.
class CPasteUndo : public CUndoRecord {
public:
    CPasteUndo(CTextPos start, CTextPos end);

    // A repeat: pastes this text, not the clipboard's.
    void SetPastedText(const CUndoText& pasted);
    // Performs the paste with the text already known.
    virtual bool Reapply(CTextModel& model);
    // Where the pasted text starts, and ends once the record has been done.
    CTextPos Start() const noexcept { return m_start; }
    CTextPos InsertedEnd() const noexcept { return m_insertedEnd; }

    bool CanRepeat(CTextModel&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Paste"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

protected:
    // The text to paste; nothing when the clipboard cannot be read.
    virtual std::optional<CUndoText> ReadClipboard();

private:
    CTextPos m_start;
    CTextPos m_end;
    CTextPos m_insertedEnd;
    CUndoText m_pasted;
    CUndoText m_removed;
    bool m_known = false; // m_pasted holds the text
    bool m_applied = false; // false after a Do that found no clipboard: undo and redo change nothing
};

// The HTML paste commands: the clipboard's HTML, whole or its fragment.
class CHtmlPasteUndo final : public CPasteUndo {
public:
    CHtmlPasteUndo(CTextPos start, CTextPos end, bool fragmentOnly);

    QString MenuWord() const override { return QStringLiteral("HTML Paste"); }

protected:
    std::optional<CUndoText> ReadClipboard() override;

private:
    bool m_fragmentOnly;
};

class CCutUndo final : public CUndoRecord {
public:
    CCutUndo(CTextPos start, CTextPos end);

    QString MenuWord() const override { return QStringLiteral("Cut"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    CTextPos m_start;
    CTextPos m_end;
    CUndoText m_cut;
    bool m_applied = false;
};

// A selection dragged to another place in the same document. Text that is not
// whole lines joins the destination's line (its line breaks are left out).
class CMoveUndo final : public CUndoRecord {
public:
    CMoveUndo(CTextPos sourceStart, CTextPos sourceEnd, CTextPos destination);

    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Move"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    CTextPos m_sourceStart;
    CTextPos m_sourceEnd;
    CTextPos m_destination;
    CTextPos m_insertedEnd;
    CUndoText m_moved;
    bool m_adjusted = false; // the destination counts in the text without the moved range
    bool m_applied = false;
};

// A file's text inserted at a position, each line indented like the line
// at the position.
class CInsertFileUndo final : public CUndoRecord {
public:
    CInsertFileUndo(CTextPos position, QString path, int indentLevel);

    // The text Do inserts; nothing when the file cannot be read.
    static std::optional<QString> ReadIndented(
        const QString& path, int level, CTextPos position, QStringView lineText);

    bool CanRepeat(CTextModel& model) override;
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Insert File"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    CTextPos m_position;
    CTextPos m_insertedEnd;
    QString m_path;
    int m_indentLevel;
    QString m_text;
};
