#include "editor/OutlineUndo.h"

#include "base/IdeMessages.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"

void COutlineUndo::RestoreShape(CSourceEdit& view, int first, int last, CLineFoldStream& shape)
{
    CLineRangeRequest request;
    request.firstLine = first;
    request.lastLine = last;
    request.shape = &shape;
    view.OnEditorMessage(WM_IDE_SET_FOLD_SHAPE, 0, reinterpret_cast<platform::LParam>(&request));
}

bool CXPromoteAllUndo::Do(CSourceEdit& view)
{
    m_last = view.LastLine();
    m_shape.reset(reinterpret_cast<CLineFoldStream*>(view.OnEditorMessage(WM_IDE_REMOVE_ALL_FOLDS, 0, 0)));
    return true;
}

void CXPromoteAllUndo::Undo(CSourceEdit& view)
{
    if (m_shape)
        RestoreShape(view, 0, m_last, *m_shape);
}
