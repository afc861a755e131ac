/*
 * Keeps the fold shape that removing all folds hands back, and sets it over the same lines again
 * on undo.
 */
#include "editor/OutlineUndo.h"

#include "documents/TextModel.h"

void COutlineUndo::RestoreShape(CTextModel& model, int first, int last, CLineFoldStream& shape)
{
    model.SetFoldShape(first, last, shape);
}

bool CXPromoteAllUndo::Do(CTextModel& model)
{
    m_last = model.LineIndex().LastLine();
    m_shape = model.RemoveAllFolds();
    return true;
}

void CXPromoteAllUndo::Undo(CTextModel& model)
{
    // Without an earlier Do there is no shape to put back.
    if (m_shape)
        RestoreShape(model, 0, m_last, *m_shape);
}
