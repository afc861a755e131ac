/*
 * Paints a window of lines over a keyword index and turns mouse, keys and scroll bar into a top
 * place and a selected place. The handlers share m_top and m_selected; painting starts at m_top
 * and decodes entries until the viewport is full. Where the code itself moves the scroll bar it
 * sets m_settingScroll, so that scrollContentsBy does not take the bar's value back into m_top.
 * The index is held by a plain pointer and must outlive its use here.
 */
#include "help/IndexList.h"

#include "controls/PanelColors.h"
#include "help/HelpIndex.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lines start this far in from the left and top.
constexpr int TextMargin = 3;

} // namespace

CIndexList::CIndexList(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(u"IndexView"_s);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(ControlsFont());
    MeasureFont();
    setEnabled(false);
}

void CIndexList::MeasureFont()
{
    // At least 1, because Rows and PlaceAt divide by it.
    m_lineHeight = std::max(1, QFontMetrics(font()).height() + 1);
}

void CIndexList::SetIndex(const CHelpIndex* index)
{
    m_index = index;
    UpdateScrollBar();
    viewport()->update();
}

int CIndexList::Rows() const
{
    // With a viewport 123 high and lines of 16, (123 - 3) / 16 gives 7 whole lines. The minimum of
    // 1 keeps the page keys moving in a tiny viewport.
    return std::max(1, (viewport()->height() - TextMargin) / m_lineHeight);
}

void CIndexList::UpdateScrollBar()
{
    const std::int32_t count = m_index ? m_index->ViewCount() : 0;
    // The guard covers the range too, as a smaller range can clamp the value and so scroll. The
    // bar goes to 1 while m_top stays.
    QScopedValueRollback guard(m_settingScroll, true);
    verticalScrollBar()->setRange(1, std::max(1, count));
    verticalScrollBar()->setPageStep(Rows());
    verticalScrollBar()->setValue(1);
}

void CIndexList::ScrollToText(const QString& text)
{
    if (!m_index)
        return;
    const std::int32_t place = m_index->LowerBound(text);
    if (place == m_top)
        return;
    // The place can be one past the last entry: with 50 entries, 51 leaves the bar clamped at 50
    // while m_top is 51 and no line is painted. Without the guard the clamped value would
    // overwrite m_top.
    m_top = place;
    QScopedValueRollback guard(m_settingScroll, true);
    verticalScrollBar()->setValue(place);
    viewport()->update();
}

std::uint32_t CIndexList::SelectedEntry() const
{
    return IsSelectable(m_selected) ? m_index->ViewEntry(m_selected) : 0;
}

bool CIndexList::IsSelectable(std::int32_t place) const
{
    return m_index && place >= 1 && place <= m_index->ViewCount();
}

void CIndexList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const CPanelColors colors = PanelColors();
    painter.fillRect(viewport()->rect(), colors.background);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    int y = TextMargin;
    if (!m_index) {
        painter.setPen(colors.text);
        painter.drawText(TextMargin, y + metrics.ascent(), u"Preparing Index..."_s);
        return;
    }
    for (std::int32_t place = std::max(m_top, 1); place <= m_index->ViewCount() && y < viewport()->height();
         ++place) {
        QString keyword;
        bool inSubset = false;
        if (!m_index->DecodeEntry(m_index->ViewEntry(place), keyword, inSubset))
            break;
        // An entry outside the subset is passed over without using up a line.
        if (!inSubset)
            continue;
        if (place == m_selected) {
            painter.fillRect(
                QRect(TextMargin, y, metrics.horizontalAdvance(keyword), m_lineHeight), colors.selection);
            painter.setPen(colors.selectedText);
        } else {
            painter.setPen(colors.text);
        }
        painter.drawText(TextMargin, y + metrics.ascent(), keyword);
        y += m_lineHeight;
    }
}

void CIndexList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    QScopedValueRollback guard(m_settingScroll, true);
    verticalScrollBar()->setPageStep(Rows());
}

std::int32_t CIndexList::PlaceAt(const QPoint& point) const
{
    const int y = point.y() - TextMargin;
    // With top 10 and lines of 16, a point 35 below the margin gives 10 + 35 / 16 = 12. The result
    // may lie past the last entry, so callers check it with IsSelectable.
    return y < 0 ? -1 : std::max(m_top, std::int32_t(1)) + y / m_lineHeight;
}

void CIndexList::mousePressEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const std::int32_t place = PlaceAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !IsSelectable(place))
        return;
    // Set before the signals, so that a slot reading the selection gets the clicked entry.
    m_selected = place;
    viewport()->update();
    emit Clicked();
    if (event->modifiers() & Qt::AltModifier)
        emit EntryOpened(SelectedEntry());
}

void CIndexList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The line under the pointer, as the click before the double-click chose it.
    if (const std::int32_t place = PlaceAt(event->position().toPoint()); IsSelectable(place))
        m_selected = place;
    if (const std::uint32_t word = SelectedEntry())
        emit EntryOpened(word);
}

void CIndexList::Select(std::int32_t place, std::int32_t top)
{
    m_selected = place;
    // Callers may pass a top below 1: End with 5 entries and 10 rows asks for 5 - 10 + 1 = -4 and
    // gets 1.
    m_top = std::max(top, std::int32_t(1));
    QScopedValueRollback guard(m_settingScroll, true);
    verticalScrollBar()->setValue(m_top);
    viewport()->update();
}

void CIndexList::keyPressEvent(QKeyEvent* event)
{
    const std::int32_t last = m_index ? m_index->ViewCount() : 0;
    const std::int32_t rows = Rows();
    // The keys handled here return without the base class, whose own scrolling would otherwise
    // move the bar as well.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const std::uint32_t word = SelectedEntry())
            emit EntryOpened(word);
        return;
    case Qt::Key_PageUp:
        if (m_top > 1) {
            // The new top line becomes the selection: from top 20 with 8 rows, both go to 12.
            const std::int32_t top = std::max(m_top - rows, std::int32_t(1));
            Select(top, top);
        }
        return;
    case Qt::Key_PageDown:
        if (m_selected < last) {
            // No selection (-1) counts as 0, so with 8 rows the first press selects place 8 with
            // top 1. From 20 it selects 28 with top 21, making the selection the bottom line.
            const std::int32_t place = std::min(std::max(m_selected, std::int32_t(0)) + rows, last);
            Select(place, place - rows + 1);
        }
        return;
    case Qt::Key_End:
        if (m_selected < last)
            Select(last, last - rows + 1);
        return;
    case Qt::Key_Home:
        if (m_selected > 1)
            Select(1, 1);
        return;
    case Qt::Key_Up:
        if (m_selected > 1)
            Select(m_selected - 1, m_selected - 1 < m_top ? m_selected - 1 : m_top);
        return;
    case Qt::Key_Down:
        if (m_selected < last) {
            const std::int32_t place = std::max(m_selected + 1, std::int32_t(1));
            // With top 10 and 8 rows, place 18 is just below the window, so top becomes 11. A
            // selection above the window pulls the top up to itself.
            Select(place, place - m_top >= rows ? m_top + 1 : std::min(m_top, place));
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CIndexList::scrollContentsBy(int, int)
{
    if (m_settingScroll)
        return;
    // The bar counts places, not pixels, so its value is the new top line and the viewport is
    // repainted instead of shifted.
    m_top = verticalScrollBar()->value();
    viewport()->update();
}

void CIndexList::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        MeasureFont();
}
