#pragma once

#include "editor/LinePainter.h"

#include <QRegion>

class CSourceEdit;
struct CViewGeometry;
class QPaintEvent;
class QPainter;

// A view's paint in progress, as the rescans and the tests see it: rescans
// while painting extend what the paint covers instead of asking for another.
struct CPaintPass {
    bool active = false;
    int bottom = 0; // of the region being painted, while active
    QRegion lastRegion; // of the last paint
};

// One paint of a source editor view, in passes: the margin (line numbers,
// fold boxes, marker pictures), then the rows the update region touches,
// each drawn straight from its line in the store, then the caret and the
// drop caret. Rows outside the region cost only the walk of their markers
// that keeps a marked block's background right further down. Made on the
// stack by the view's paint event; UI thread only.
class CViewPainter {
public:
    CViewPainter(CSourceEdit& view, QPainter& painter);

    void Paint(const QPaintEvent& event);

private:
    void PaintMargin(const QRect& update);
    void PaintLineNumbers(int firstRow, int lastRow);
    void PaintTextRows(const QRegion& update);
    void PaintRow(int row, int y, CTextLine& line);
    void DrawSelectionOutline(int firstRow, int lastRow);
    void SkipMarkers(const CTextLine& line);
    int RowTop(int row) const;
    // The row whose band holds y; the row above the first above the top margin.
    int RowAt(int y) const;

    CSourceEdit& m_view;
    QPainter& m_painter;
    const CViewGeometry& m_geometry;
    CRowPaintContext m_context;
    const CLineMarker* m_carriedBlock = nullptr; // a marked block begun above the row being painted
    bool m_selectionShown = false;
    bool m_selectedLook = false;
};
