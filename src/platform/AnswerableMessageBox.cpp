#include "platform/AnswerableMessageBox.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// A title bar holds the window menu, minimise, maximise and close buttons,
// each about as wide as the bar is high: a line of the title and a padding.
constexpr int FrameButtons = 4;
constexpr int ButtonPadding = 8;
constexpr int BarMargins = 32;

// The width the title takes on the window's frame: its text in the bold
// face title bars use, the frame's buttons and the bar's margins.
int TitleWidth(const QWidget& box)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    return metrics.horizontalAdvance(box.windowTitle()) + FrameButtons * (metrics.height() + ButtonPadding)
        + BarMargins;
}

} // namespace

void AnswerableMessageBox::showEvent(QShowEvent* event)
{
    MakeRoomForTitle();
    QMessageBox::showEvent(event);
}

void AnswerableMessageBox::MakeRoomForTitle()
{
    // The toolkit fixes the box's size to its layout's minimum width each
    // time it shows or its layout changes, so the room goes into the layout:
    // a widget without height, laid over the first row, as wide as the title
    // needs. The layout is made anew when the box's parts change; the room
    // then joins the new one.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid)
        return;
    auto* room = findChild<QWidget*>(u"titleRoom"_s, Qt::FindDirectChildrenOnly);
    if (!room) {
        room = new QWidget(this);
        room->setObjectName(u"titleRoom"_s);
    }
    room->setFixedSize(TitleWidth(*this), 0);
    if (grid->indexOf(room) < 0)
        grid->addWidget(room, 0, 0, 1, std::max(grid->columnCount(), 1));
}

void AnswerableMessageBox::keyPressEvent(QKeyEvent* event)
{
    const bool answered = clickedButton() != nullptr;
    QMessageBox::keyPressEvent(event);
    if (!answered && clickedButton() && event->matches(QKeySequence::Cancel))
        m_closedUnanswered = true;
}

void AnswerableMessageBox::closeEvent(QCloseEvent* event)
{
    // A button press closes the box too, after it set the clicked button.
    const bool answered = clickedButton() != nullptr;
    QMessageBox::closeEvent(event);
    if (!answered && event->isAccepted())
        m_closedUnanswered = true;
}

} // namespace platform
