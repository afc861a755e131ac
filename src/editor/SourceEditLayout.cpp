#include "documents/SourceDoc.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "text/LineIndex.h"

#include <QResizeEvent>
#include <QScrollBar>

// The text area, the margin and the scroll bars. The bars count rows and
// columns (not pixels), so a document of millions of lines stays inside the
// bars' integer range; the vertical bar reaches 5 rows past the last row.

using namespace Qt::StringLiterals;

namespace {

int DecimalDigits(int value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

bool CSourceEdit::UpdateLineNumberMargin()
{
    const int lastLine = LastLine();
    if (lastLine < 0)
        return false;
    if (EditorSettings().showLineNumbers) {
        // The number, its colon and the blank cell the number ends before:
        // a number takes no room of the fold boxes and marker pictures.
        const int cells = std::max(3, DecimalDigits(lastLine + 1) + 2);
        if (cells != m_geometry.lineNumberCells) {
            m_geometry.lineNumberCells = cells;
            viewport()->update();
        }
    }
    const int width = !m_geometry.marginShown ? BlankMarginWidth()
                                              : CViewGeometry::MarginGlyphWidth
            + (EditorSettings().showLineNumbers ? m_geometry.lineNumberCells * m_geometry.charWidth : 0);
    m_geometry.topMargin = CViewGeometry::TopMargin;
    const bool changed = width != m_geometry.marginWidth;
    if (changed) {
        m_geometry.marginWidth = width;
        viewport()->update();
    }
    m_geometry.textOriginX = m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth;
    m_geometry.tabPixels = m_geometry.charWidth * m_tabs.tabWidth;
    m_geometry.textRect.setLeft(m_geometry.marginWidth);
    m_geometry.textRect.setTop(m_geometry.topMargin);
    if (changed && m_caret.Exists())
        UpdateCaretPos();
    return changed;
}

void CSourceEdit::RecalcLayout()
{
    if (UpdateLineNumberMargin())
        m_guides.PositionOverlay();
    const QSize client = viewport()->size();
    m_geometry.textRect = QRect(QPoint(m_geometry.marginWidth, m_geometry.topMargin),
        QPoint(client.width() - 1, client.height() - 1));
    m_geometry.pageRows
        = std::max(0, (client.height() - m_geometry.topMargin) / std::max(1, m_geometry.lineHeight));
    UpdateScrollBars();
}

void CSourceEdit::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    const int fullRows = (client.height() - m_geometry.topMargin) / std::max(1, m_geometry.lineHeight);
    const int fullColumns = (client.width() - m_geometry.marginWidth) / std::max(1, m_geometry.charWidth);
    m_geometry.syncingBars = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max({ 0, LastRow() + 6 - fullRows, m_geometry.firstRow }));
    vertical->setPageStep(std::max(1, fullRows - 1));
    vertical->setSingleStep(1);
    vertical->setValue(m_geometry.firstRow);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max({ 0, ScrollableColumns() - fullColumns + 1, m_geometry.firstColumn }));
    horizontal->setPageStep(std::max(1, fullColumns - 1));
    horizontal->setSingleStep(1);
    horizontal->setValue(m_geometry.firstColumn);
    m_geometry.syncingBars = false;
}

void CSourceEdit::SyncScrollBars()
{
    m_geometry.syncingBars = true;
    QScrollBar* vertical = verticalScrollBar();
    if (m_geometry.firstRow > vertical->maximum())
        vertical->setMaximum(m_geometry.firstRow);
    vertical->setValue(m_geometry.firstRow);
    QScrollBar* horizontal = horizontalScrollBar();
    if (m_geometry.firstColumn > horizontal->maximum())
        horizontal->setMaximum(m_geometry.firstColumn);
    horizontal->setValue(m_geometry.firstColumn);
    m_geometry.syncingBars = false;
}

void CSourceEdit::RelayoutView()
{
    viewport()->update();
    UpdateLineNumberMargin();
    UpdateCaretPos();
    m_guides.PositionOverlay();
    UpdateRulerBars();
}

void CSourceEdit::UpdateRulerBars()
{
    // The view keeps the band above its text free for the ruler.
    const int band = m_guides.UpdateRuler(ViewFont());
    if (band != viewportMargins().top())
        setViewportMargins(0, band, 0, 0);
    m_guides.PlaceRuler();
}

void CSourceEdit::SetMarginShown(bool shown)
{
    if (m_geometry.marginShown == shown)
        return;
    m_geometry.marginShown = shown;
    RecalcLayout();
    UpdateCaretPos();
    viewport()->update();
}

void CSourceEdit::resizeEvent(QResizeEvent* event)
{
    CEditorsView::resizeEvent(event);
    RecalcLayout();
    m_guides.PlaceRuler();
}

void CSourceEdit::StartAsPane(const CEditorsView& referenceView, bool secondRow, bool secondColumn)
{
    const auto* scrollReference = dynamic_cast<const CSourceEdit*>(&referenceView);
    if (!scrollReference)
        return;
    const CSourceEdit& reference = *scrollReference;
    // The ruler belongs to the panes of the first row.
    if (secondRow) {
        m_guides.AllowRuler(false);
        UpdateRulerBars();
    }
    m_tabs = reference.m_tabs;
    m_configured = reference.m_configured;
    UpdateFont();
    if (secondColumn)
        SetMarginShown(false);
    RecalcLayout();
    // A new pane below or beside goes on where the reference pane's visible
    // part ends, so the two show the text one after the other.
    // The reference pane has its split size already: the new pane starts
    // after the rows (columns) that stay visible in it.
    const QSize referenceClient = scrollReference->viewport()->size();
    int firstRow = scrollReference->m_geometry.firstRow;
    int firstColumn = scrollReference->m_geometry.firstColumn;
    if (secondRow)
        firstRow += std::max(0, referenceClient.height() - scrollReference->m_geometry.topMargin)
            / std::max(1, m_geometry.lineHeight);
    if (secondColumn) {
        const int g = (referenceClient.width() - scrollReference->m_geometry.marginWidth)
            / std::max(1, m_geometry.charWidth);
        if (g >= 2)
            firstColumn += g - 1;
    }
    m_geometry.firstRow = std::clamp(firstRow, 0, std::max(0, LastRow()));
    m_geometry.firstColumn = std::clamp(firstColumn, 0, std::max(0, ScrollableColumns()));
    m_geometry.textOriginX = m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth;
    m_sel.start = m_sel.end = reference.m_sel.start;
    RecalcLayout();
    viewport()->update();
}

void CSourceEdit::BecomeFirstPane(const CEditorsView* removedView)
{
    SetMarginShown(true);
    m_guides.AllowRuler(true);
    UpdateRulerBars();
    if (const auto* removed = dynamic_cast<const CSourceEdit*>(removedView)) {
        m_geometry.firstRow = std::clamp(removed->m_geometry.firstRow, 0, std::max(0, LastRow()));
        m_geometry.firstColumn = removed->m_geometry.firstColumn;
        m_geometry.textOriginX = m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth;
    }
    RecalcLayout();
    UpdateCaretPos();
    viewport()->update();
}

void CSourceEdit::SetTabWidths(int tabWidth, int indentWidth)
{
    m_tabs.tabWidth = std::max(1, tabWidth);
    m_tabs.indentWidth = std::max(1, indentWidth);
    m_geometry.tabPixels = m_geometry.charWidth * m_tabs.tabWidth;
    UpdateCaretPos();
    viewport()->update();
}
