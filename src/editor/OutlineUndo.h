#pragma once

#include "documents/UndoRecord.h"
#include "text/LineFoldStream.h"

#include <QString>
#include <memory>

// Undo records that change the fold structure of the lines through the
// document's fold functions, never the text: scripts make them (the Lines
// object) and so does Remove Code Folding. They leave the save point where
// it is. UI thread only; owned by the undo history or a script's group.
class COutlineUndo : public CUndoRecord {
public:
    explicit COutlineUndo(QString name)
        : m_name(std::move(name))
    {
    }
    QString MenuWord() const override { return m_name; }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    bool ChangesText() const override { return false; }
    void Redo(CTextModel& model) override { Do(model); }

protected:
    // Sets the fold shape of lines first..last back to a kept one.
    static void RestoreShape(CTextModel& model, int first, int last, CLineFoldStream& shape);

private:
    QString m_name;
};

// Removes every fold of the document and keeps the old shape, so that undo
// puts the folds back exactly as they were, collapsed or expanded.
class CXPromoteAllUndo final : public COutlineUndo {
public:
    CXPromoteAllUndo()
        : COutlineUndo(QStringLiteral("XPromoteAll"))
    {
    }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;

private:
    int m_last = 0;
    std::unique_ptr<CLineFoldStream> m_shape; // none until performed
};
