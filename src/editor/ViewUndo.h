#pragma once

#include "documents/UndoRecord.h"
#include "text/TextPos.h"

// Records that change what the view shows, not the text: selection moves
// (while "Include selections in undo" is on) and folds made from the fold
// margin. UI thread only; owned by the undo history.

class CSelectUndo final : public CUndoRecord {
public:
    CSelectUndo(CTextPos oldStart, CTextPos oldEnd);

    void SetFinalSelection(CTextPos start, CTextPos end);
    bool ChangesSelection() const noexcept { return m_oldStart != m_newStart || m_oldEnd != m_newEnd; }

    std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel&) override;
    QString MenuWord() const override { return QStringLiteral("Select"); }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;
    bool ChangesText() const override { return false; }

private:
    CTextPos m_oldStart;
    CTextPos m_oldEnd;
    CTextPos m_newStart;
    CTextPos m_newEnd;
};

// Folds (or, with `unfold`, unfolds) a line from the fold margin.
class CFoldUndo : public CUndoRecord {
public:
    explicit CFoldUndo(int line);

    QString MenuWord() const override { return m_unfold ? QStringLiteral("Unfold") : QStringLiteral("Fold"); }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;
    bool ChangesText() const override { return false; }

protected:
    CFoldUndo(int line, bool unfold);

private:
    int m_line;
    bool m_unfold;
};

class CUnfoldUndo final : public CFoldUndo {
public:
    explicit CUnfoldUndo(int line)
        : CFoldUndo(line, true)
    {
    }
};

// Folds or unfolds the line's row in the document; false when the line has no
// shown row with children in the other state.
bool SetLineFolded(CTextModel& model, int line, bool folded);
