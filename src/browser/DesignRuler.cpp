#include "browser/DesignRuler.h"

#include "editor/EditorPalette.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int MarkStep = 10; // pixels between two marks
constexpr int NumberStep = 100; // pixels between two numbered marks

// The length of the mark at that page coordinate, as a share of the ruler's thickness (in quarters).
int MarkQuarters(int coordinate)
{
    if (coordinate % NumberStep == 0)
        return 4;
    return coordinate % (NumberStep / 2) == 0 ? 2 : 1;
}

} // namespace

CDesignRuler::CDesignRuler(Qt::Orientation orientation, int lead, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_lead(lead)
{
    setFont(EditorPalette().EditorFont());
    if (orientation == Qt::Horizontal)
        setFixedHeight(Thickness());
    else
        setFixedWidth(Thickness());
}

void CDesignRuler::SetOrigin(int origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    update();
}

int CDesignRuler::Thickness()
{
    return QFontMetrics(EditorPalette().EditorFont()).height() + 6;
}

QSize CDesignRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(100, Thickness()) : QSize(Thickness(), 100);
}

void CDesignRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const CEditorPalette& palette = EditorPalette();
    painter.fillRect(rect(), palette.Color(EditorColor::BackgroundMargin));
    painter.setPen(palette.Color(EditorColor::LineNumbers));
    painter.setFont(palette.EditorFont());
    PaintMarks(painter);
}

// Marks stand on the ruler's edge toward the page, the numbers toward the
// outside. A vertical ruler is drawn as a horizontal one turned a quarter
// clockwise (its page edge then lies at the top of that drawing), so that
// both read alike.
void CDesignRuler::PaintMarks(QPainter& painter) const
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    const int across = horizontal ? height() : width();
    if (!horizontal) {
        painter.translate(across - 1, 0);
        painter.rotate(90);
    }
    const int edge = horizontal ? across - 1 : 0;
    const int baseline
        = horizontal ? painter.fontMetrics().ascent() + 1 : across - painter.fontMetrics().descent() - 1;
    for (int coordinate = (m_origin / MarkStep) * MarkStep; m_lead + coordinate - m_origin < length;
         coordinate += MarkStep) {
        const int at = m_lead + coordinate - m_origin;
        if (at < m_lead)
            continue;
        const int mark = across * MarkQuarters(coordinate) / 4;
        painter.drawLine(at, edge, at, horizontal ? edge - mark + 1 : edge + mark - 1);
        if (coordinate % NumberStep == 0)
            painter.drawText(at + 2, baseline, QString::number(coordinate));
    }
    painter.drawLine(m_lead, edge, length, edge);
}
