/*
 * Shows a shaped note window and takes it down at a click. Create runs the steps in order:
 * construct with the font, shape around the text, show, grab the mouse. Shape stores the text
 * rectangle and the outline that paintEvent later draws from, and both mouse handlers end in
 * CloseNote.
 */
#include "controls/ShapedTipWindow.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

CShapedTipWindow::CShapedTipWindow(QWidget* owner, const QString& text)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_text(text)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setWeight(QFont::Bold);
    m_font.setPixelSize(16);
}

CShapedTipWindow* CShapedTipWindow::Create(QWidget* owner, const QString& text, const QPoint& point)
{
    auto* note = new CShapedTipWindow(owner, text);
    note->Shape(point);
    note->show();
    // Grabbed after show(), since only a visible widget can take the mouse.
    note->grabMouse();
    return note;
}

// The body is the text grown by half a line on every side; the pointer
// starts on the text's bottom line at its centre and ends a line below the
// body, a line to the left of the centre, on the point.
void CShapedTipWindow::Shape(const QPoint& point)
{
    const QFontMetrics metrics(m_font);
    int width = 0;
    int height = 0;
    for (const QString& line : m_text.split(u'\n')) {
        width = std::max(width, metrics.horizontalAdvance(line));
        height += metrics.height();
    }
    // With one line of text 100 wide and 20 high, h is 20, k is 10, the centre is 60 and the body
    // is 120 by 40. The tip falls on (40, 60), so the window's corner goes 40 left of the point
    // and 60 above it.
    const int h = metrics.height();
    const int k = h / 2;
    m_textRect = QRect(k, k, width, height);
    const int centre = k + width / 2;
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, width + 2 * k, height + 2 * k), h / 8.0, h / 8.0);
    QPainterPath pointer;
    pointer.addPolygon(QPolygonF({ QPointF(centre + h, k + height), QPointF(centre - h, height + 2 * k + h),
        QPointF(centre, k + height) }));
    pointer.closeSubpath();
    m_outline = body.united(pointer);
    const QRect bounds = m_outline.boundingRect().toAlignedRect();
    setGeometry(
        point.x() - (centre - h), point.y() - (height + 2 * k + h), bounds.right() + 1, bounds.bottom() + 1);
    setMask(QRegion(m_outline.toFillPolygon().toPolygon()));
}

void CShapedTipWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 128));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPath(m_outline.translated(-0.5, -0.5));
    painter.setFont(m_font);
    painter.drawText(m_textRect, Qt::AlignHCenter | Qt::TextWordWrap, m_text);
}

void CShapedTipWindow::mousePressEvent(QMouseEvent*)
{
    CloseNote();
}

// Qt sends the second press of a double click here instead of to mousePressEvent.
void CShapedTipWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    CloseNote();
}

void CShapedTipWindow::CloseNote()
{
    releaseMouse();
    close();
}
