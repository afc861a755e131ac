#include "editor/SourceEdit.h"
#include "editor/ViewPainter.h"
#include "text/LineIndex.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>

// The paint event (the passes are CViewPainter's) and what asks for repaints.

bool CSourceEdit::HasFocusLook() const
{
    return hasFocus() || m_forceFocusLook;
}

void CSourceEdit::paintEvent(QPaintEvent* event)
{
    m_paint.lastRegion = event->region();
    m_paint.active = true;
    m_paint.bottom = event->rect().bottom();
    const auto painted = qScopeGuard([this] { m_paint.active = false; });
    ValidateSelection();
    QPainter painter(viewport());
    CViewPainter(*this, painter).Paint(*event);
    m_guides.FollowText();
}

void CSourceEdit::InvalidateRowMargin(int row)
{
    const int y = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
    viewport()->update(QRect(0, y, m_geometry.marginWidth, m_geometry.lineHeight));
}

void CSourceEdit::InvalidateRows(int firstRow, int lastRow)
{
    if (lastRow < 0)
        lastRow = firstRow;
    if (lastRow < firstRow)
        std::swap(firstRow, lastRow);
    firstRow = std::max(firstRow, m_geometry.firstRow);
    lastRow = std::min(lastRow, m_geometry.firstRow + m_geometry.pageRows + 1);
    if (firstRow > lastRow)
        return;
    const int top = m_geometry.topMargin + (firstRow - m_geometry.firstRow) * m_geometry.lineHeight;
    viewport()->update(QRect(m_geometry.textRect.left(), top, m_geometry.textRect.width(),
        (lastRow - firstRow + 1) * m_geometry.lineHeight));
}

void CSourceEdit::InvalidateLine(const CTextLine* line, bool withMargin)
{
    const CLineIndex* index = Index();
    if (!line || !index)
        return;
    const int row = index->VisibleRowOf(line);
    if (row < 0)
        return;
    InvalidateRows(row, row);
    if (withMargin) {
        const int y = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
        viewport()->update(QRect(2, y, std::max(0, m_geometry.marginWidth - 2), m_geometry.lineHeight));
    }
}
