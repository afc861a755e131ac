#pragma once

#include "editor/UndoRecord.h"
#include "text/TextPos.h"

#include <QStringList>
#include <optional>

// The records of the line keys: Tab, Enter in its three forms, the block
// shifts of Tab and Shift+Tab over several lines, and the re-indent of one
// line. UI thread only; owned by the undo history.

class CInsertTabsUndo final : public CUndoRecord {
public:
    explicit CInsertTabsUndo(CTextPos position);

    bool CanRepeat(CSourceEdit&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CSourceEdit& editor) override;
    QString MenuWord() const override { return QStringLiteral("Insert Tabs"); }
    bool Do(CSourceEdit& editor) override;
    void Undo(CSourceEdit& editor) override;
    void Redo(CSourceEdit& editor) override;

private:
    CTextPos m_position;
    int m_inserted = 0;
};

// Enter. The ordinary form splits the line at the position; the "above"
// form (Enter at the first non-blank character of a fold parent) opens an
// empty line above it; the folded form (Enter on a collapsed fold parent
// with only white space after the caret) places the caret after the new
// line's indent. The new line is then indented as the auto-indent mode says,
// as a step of its own above this one.
class CNewLineUndo : public CUndoRecord {
public:
    enum class Form { Split, Above, Folded };
    explicit CNewLineUndo(CTextPos position, Form form = Form::Split);

    QString MenuWord() const override { return QStringLiteral("Insert New Line"); }
    bool Do(CSourceEdit& editor) override;
    void Undo(CSourceEdit& editor) override;
    void Redo(CSourceEdit& editor) override;

private:
    void Split(CSourceEdit& editor);
    void AutoIndent(CSourceEdit& editor, int lineNumber);
    void CaretToIndent(CSourceEdit& editor, int lineNumber);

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

    bool CanRepeat(CSourceEdit&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CSourceEdit& editor) override;
    QString MenuWord() const override;
    bool Do(CSourceEdit& editor) override;
    void Undo(CSourceEdit& editor) override;
    void Redo(CSourceEdit& editor) override;

protected:
    CTabLinesUndo(Direction direction, CTextPos start, CTextPos end);

private:
    void Apply(CSourceEdit& editor);
    void SelectLines(CSourceEdit& editor) const;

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

    bool CanRepeat(CSourceEdit&) override { return true; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CSourceEdit& editor) override;
    QString MenuWord() const override { return QStringLiteral("Indent Line"); }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    bool Do(CSourceEdit& editor) override;
    void Undo(CSourceEdit& editor) override;
    void Redo(CSourceEdit& editor) override;

private:
    bool Apply(CSourceEdit& editor);

    int m_line;
    int m_newLevel;
    int m_oldLevel = 0;
    QString m_oldIndent;
};

// Moves the caret, or the selection's ends, on a line whose leading white
// space changed length from oldLength to newLength: a position behind it
// keeps its place in the text, one inside it goes to the new indent's end.
void MoveCaretWithIndent(CSourceEdit& editor, int line, int oldLength, int newLength);
// Gives the line the indent level in the editor's white space, the caret
// moving with it; the old white space, nothing when the line is gone.
std::optional<QString> SetIndentLevelMovingCaret(CSourceEdit& editor, int line, int level);
// Puts the line's old leading white space back, the caret hidden meanwhile
// and moving with it; nothing when the line is gone.
void RestoreIndentMovingCaret(CSourceEdit& editor, int line, const QString& indent);
