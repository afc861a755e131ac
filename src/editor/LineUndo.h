#pragma once

#include "documents/UndoRecord.h"
#include "text/TextPos.h"

#include <QStringList>
#include <optional>

// The records of the line keys: Tab, Enter in its three forms, the block
// shifts of Tab and Shift+Tab over several lines, and the re-indent of one
// line. UI thread only; owned by the undo history.

class CInsertTabsUndo final : public CUndoRecord {
public:
    explicit CInsertTabsUndo(CTextPos position);

    bool CanRepeat(CTextModel&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Insert Tabs"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    CTextPos m_position;
    int m_inserted = 0;
};

// Enter. The ordinary form splits the line at the position; the "above"
// form (Enter at the first non-blank character of a fold parent) opens an
// empty line above it; the folded form (Enter on a collapsed fold parent
// with only white space after the caret) leaves the caret at the start of
// the new line. The typing code then indents the new line as the
// auto-indent mode says, as a step of its own above this one.
class CNewLineUndo : public CUndoRecord {
public:
    enum class Form { Split, Above, Folded };
    explicit CNewLineUndo(CTextPos position, Form form = Form::Split);

    Form LineForm() const noexcept { return m_form; }
    // The number of the line Enter makes.
    int NewLine() const noexcept;
    QString MenuWord() const override { return QStringLiteral("Insert New Line"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    void Split(CTextModel& model);
    void CaretToIndent(CTextModel& model, int lineNumber);

    CTextPos m_position;
    Form m_form;
};

class CNewLineAboveUndo final : public CNewLineUndo {
public:
    explicit CNewLineAboveUndo(CTextPos position)
        : CNewLineUndo(position, Form::Above)
    {
    }
};

class CFoldedNewLineUndo final : public CNewLineUndo {
public:
    explicit CFoldedNewLineUndo(CTextPos position)
        : CNewLineUndo(position, Form::Folded)
    {
    }
};

// Tab and Shift+Tab with a selection over several lines: every line of the
// selection (not the last one when the selection ends at its start) gains or
// loses one indent step at column 0. What left each line is kept, so that
// undo gives back exactly the white space there was.
class CTabLinesUndo : public CUndoRecord {
public:
    enum class Direction { Right, Left };

    bool CanRepeat(CTextModel&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override;
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

protected:
    CTabLinesUndo(Direction direction, CTextPos start, CTextPos end);

private:
    void Apply(CTextModel& model);
    void SelectLines(CTextModel& model) const;

    Direction m_direction;
    CTextPos m_start;
    CTextPos m_end;
    QString m_inserted; // Right: the step each line gained
    QStringList m_removed; // Left: what each line lost, in line order
};

class CTabLinesRightUndo final : public CTabLinesUndo {
public:
    CTabLinesRightUndo(CTextPos start, CTextPos end)
        : CTabLinesUndo(Direction::Right, start, end)
    {
    }
};

class CTabLinesLeftUndo final : public CTabLinesUndo {
public:
    CTabLinesLeftUndo(CTextPos start, CTextPos end)
        : CTabLinesUndo(Direction::Left, start, end)
    {
    }
};

// Gives a line an indent level (auto-indent after Enter, smart indent, the
// language editors' re-indent). Does nothing when the line is gone or has
// that level in its canonical white space already.
class CIndentLineUndo final : public CUndoRecord {
public:
    CIndentLineUndo(int line, int newLevel);

    bool CanRepeat(CTextModel&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel& model) override;
    QString MenuWord() const override { return QStringLiteral("Indent Line"); }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    bool Apply(CTextModel& model);

    int m_line;
    int m_newLevel;
    int m_oldLevel = 0;
    QString m_oldIndent;
};

// Moves the caret, or the selection's ends, of the view the document edits
// for on a line whose leading white space changed length from oldLength to
// newLength: a position behind it keeps its place in the text, one inside
// it goes to the new indent's end.
void MoveCaretWithIndent(CTextModel& model, int line, int oldLength, int newLength);
// Gives the line the indent level in the document's white space, the caret
// moving with it; the old white space, nothing when the line is gone.
std::optional<QString> SetIndentLevelMovingCaret(CTextModel& model, int line, int level);
// Puts the line's old leading white space back, the caret moving with it;
// nothing when the line is gone.
void RestoreIndentMovingCaret(CTextModel& model, int line, const QString& indent);
