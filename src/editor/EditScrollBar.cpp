#include "editor/EditScrollBar.h"

#include <QAbstractScrollArea>
#include <QStyleOptionSlider>

CEditScrollBar::CEditScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void CEditScrollBar::Install(QAbstractScrollArea& area)
{
    auto* vertical = new CEditScrollBar(Qt::Vertical);
    auto* horizontal = new CEditScrollBar(Qt::Horizontal);
    area.setVerticalScrollBar(vertical);
    area.setHorizontalScrollBar(horizontal);
    // The area lays itself out again after every range change, to show or
    // hide a bar that is shown as needed or fades in. A bar that is always
    // on keeps its place whatever its range, so that pass only repaints.
    // When the connection is not found (another Qt), the bars merely repaint.
    const auto keepLayout = [&area](CEditScrollBar* bar, Qt::ScrollBarPolicy policy) {
        if (policy == Qt::ScrollBarAlwaysOn && !bar->IsTransient())
            QObject::disconnect(bar, SIGNAL(rangeChanged(int, int)), &area, SLOT(_q_showOrHideScrollBars()));
    };
    keepLayout(vertical, area.verticalScrollBarPolicy());
    keepLayout(horizontal, area.horizontalScrollBarPolicy());
}

bool CEditScrollBar::IsTransient() const
{
    return style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) != 0;
}

CEditScrollBar::Look CEditScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atMinimum = option.sliderValue == option.minimum;
    look.atMaximum = option.sliderValue == option.maximum;
    look.empty = option.minimum == option.maximum;
    look.state = option.state;
    return look;
}

void CEditScrollBar::sliderChange(SliderChange change)
{
    // A bar that fades in when scrolled wants every change.
    if (!IsTransient() && change != SliderOrientationChange && m_painted && *m_painted == CurrentLook())
        return;
    QScrollBar::sliderChange(change);
}

void CEditScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    m_painted = CurrentLook();
}
