#include "editor/OutlineUndo.h"

#include "documents/SourceDoc.h"

void COutlineUndo::RestoreShape(CSourceDoc& document, int first, int last, CLineFoldStream& shape)
{
    document.TextModel().SetFoldShape(first, last, shape);
}

bool CXPromoteAllUndo::Do(CSourceDoc& document)
{
    m_last = document.TextModel().LineIndex().LastLine();
    m_shape = document.TextModel().RemoveAllFolds();
    return true;
}

void CXPromoteAllUndo::Undo(CSourceDoc& document)
{
    if (m_shape)
        RestoreShape(document, 0, m_last, *m_shape);
}
