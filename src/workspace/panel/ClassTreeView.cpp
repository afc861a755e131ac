#include "workspace/panel/ClassTreeView.h"

using namespace Qt::StringLiterals;

void CClassTreeView::ShowPlaceholder()
{
    SetPlaceholder(m_emptyText.isEmpty() ? u"Class view - no packages loaded"_s : m_emptyText);
}
