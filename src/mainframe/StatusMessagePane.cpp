#include "mainframe/StatusMessagePane.h"

#include <QPainter>
#include <QStyle>

CStatusMessagePane::CStatusMessagePane(QWidget* parent)
    : QLabel(parent)
{
    // The text's width never decides the pane's: a long message would push
    // the fixed panes out of the bar or widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString CStatusMessagePane::ShownText() const
{
    const int room = contentsRect().width();
    if (fontMetrics().horizontalAdvance(text()) <= room)
        return text();
    // A shortened text keeps a blank's width free before the next pane.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, room - fontMetrics().horizontalAdvance(u' '));
}

void CStatusMessagePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(
        &painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(), foregroundRole());
}
