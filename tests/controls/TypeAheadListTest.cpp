// The type-ahead list through key presses: the search text, plain and
// extending navigation and the notifications, as a user would type them.

#include "controls/TypeAheadListCtrl.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TypeAhead : public ::testing::Test {
protected:
    // Puts the names in the first column, which the search goes by, and shows the list. The order
    // given is the row order that the tests count with.
    void Fill(const QStringList& names)
    {
        list.setColumnCount(2);
        list.resize(300, 400);
        for (const QString& name : names)
            list.addTopLevelItem(new QTreeWidgetItem({ name, u"/path/"_s + name }));
        list.show();
    }
    QList<int> Selected() const
    {
        QList<int> rows;
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            if (list.topLevelItem(row)->isSelected())
                rows << row;
        }
        return rows;
    }
    void Select(int row)
    {
        list.DeselectAll();
        list.topLevelItem(row)->setSelected(true);
        // NoUpdate moves the current row without touching the selection made one line above. The
        // next key starts from this row.
        list.setCurrentItem(list.topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
    }

    CTypeAheadListCtrl list;
};

} // namespace

TEST_F(TypeAhead, TypedLettersSelectTheFirstRowThatBeginsWithThem)
{
    Fill({ u"alpha.htm"_s, u"beta.htm"_s });
    QSignalSpy notified(&list, &CTypeAheadListCtrl::selectionNotified);
    QTest::keyClick(&list, Qt::Key_B);
    EXPECT_EQ(Selected(), (QList<int> { 1 }));
    // The row is selected as soon as the key is handled, but the notification arrives only when
    // events are processed.
    QApplication::processEvents();
    EXPECT_EQ(notified.count(), 1);
    QTest::keyClicks(&list, u"et"_s);
    QApplication::processEvents();
    EXPECT_EQ(notified.count(), 1) << "the selection did not change";
    QTest::keyClick(&list, Qt::Key_X);
    // The search text is kept in capitals and still finds "beta.htm", so case does not matter. X
    // would make "BETX", which no row begins with, so the text stays "BET" and the selection stays
    // where it was.
    EXPECT_EQ(list.SearchText(), u"BET"_s) << "a key that matches nothing is dropped";
    EXPECT_EQ(Selected(), (QList<int> { 1 }));
    QTest::keyClick(&list, Qt::Key_Backspace);
    EXPECT_EQ(list.SearchText(), u"BE"_s);
    QTest::keyClick(&list, Qt::Key_Period);
    EXPECT_EQ(list.SearchText(), u"BE"_s) << "'.' is collected, matches nothing and is dropped";
}

TEST_F(TypeAhead, NavigationKeysFollowTheirTable)
{
    Fill({ u"a0"_s, u"a1"_s, u"a2"_s, u"a3"_s, u"a4"_s, u"a5"_s, u"a6"_s, u"a7"_s, u"a8"_s, u"a9"_s });
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // Each case gives the start row, the key and the expected row. A page is 5 rows: 6 goes up to
    // 1 and 3 goes down to 8. Up on row 0 and Down on row 9 stay in place. A plain move also takes
    // the anchor along.
    for (const Case c : { Case { 0, Qt::Key_Up, 0 }, Case { 5, Qt::Key_PageUp, 0 },
             Case { 6, Qt::Key_PageUp, 1 }, Case { 4, Qt::Key_PageDown, 9 }, Case { 3, Qt::Key_PageDown, 8 },
             Case { 9, Qt::Key_Down, 9 }, Case { 2, Qt::Key_End, 9 }, Case { 7, Qt::Key_Home, 0 } }) {
        Select(c.from);
        QTest::keyClick(&list, c.key);
        EXPECT_EQ(Selected(), (QList<int> { c.to })) << c.from << " " << c.key;
        EXPECT_EQ(list.AnchorIndex(), c.to);
    }
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(Selected(), (QList<int> { 0 })) << "Left is the list view's own";
}

TEST_F(TypeAhead, ShiftMovesTowardTheAnchorGiveUpRowsAndAwayAddRows)
{
    Fill({ u"a0"_s, u"a1"_s, u"a2"_s, u"a3"_s, u"a4"_s, u"a5"_s, u"a6"_s, u"a7"_s });
    Select(4); // anchor 4
    // Select sets no anchor by itself. Going down to 5 and back up by key leaves row 4 both
    // selected and the anchor for the Shift moves that follow.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Up); // back at 4 with the anchor there
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QList<int> { 4, 5, 6 }));
    QTest::keyClick(&list, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QList<int> { 4, 5 })) << "toward the anchor the row left behind goes";
    EXPECT_EQ(list.currentItem(), list.topLevelItem(5));
    Select(2);
    QTest::keyClick(&list, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QList<int> { 1, 2 })) << "away from the anchor a row is added";
    // The current row is 1 after the last move, so End reaches from there to the last row, 7, and
    // rows 1 and 2 stay selected.
    QTest::keyClick(&list, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QList<int> { 1, 2, 3, 4, 5, 6, 7 }));
}

TEST_F(TypeAhead, ColumnsFillTheWidthLessOnePixel)
{
    Fill({ u"one"_s });
    list.setColumnWidth(0, 100);
    // Only the last column changes: 400 less the first column's 100 and one pixel leaves it 299.
    list.FitLastColumn(400);
    EXPECT_EQ(list.columnWidth(0) + list.columnWidth(1), 399);
    EXPECT_EQ(list.columnWidth(0), 100);
}
