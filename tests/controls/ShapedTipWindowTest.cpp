#include "controls/ShapedTipWindow.h"

#include "support/WaitAssertions.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The note's pointer ends on the point it was given, below a body that holds
// every line; a click anywhere closes it.
TEST(ShapedTipWindowTest, ThePointerEndsOnThePointAndAClickClosesTheNote)
{
    const QPoint point(400, 300);
    QPointer<CShapedTipWindow> note
        = CShapedTipWindow::Create(nullptr, u"first line\nsecond, longer line"_s, point);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    const QRect text = note->TextRect();
    const int h = text.height() / 2; // two lines
    ASSERT_GT(h, 0);
    EXPECT_EQ(text.topLeft(), QPoint(h / 2, h / 2));
    // The tip: a line to the left of the text's centre, a line below the body.
    const QPoint tip(h / 2 + text.width() / 2 - h, text.height() + 2 * (h / 2) + h);
    EXPECT_EQ(note->mapToGlobal(tip), point);
    EXPECT_TRUE(note->mask().contains(QPoint(text.center().x(), text.center().y())));
    EXPECT_FALSE(note->mask().contains(QPoint(note->width() - 1, note->height() - 1)))
        << "the corner below the body is not the note's";

    QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE_WITHIN(note.isNull(), 2000);
}
