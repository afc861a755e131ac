#include "mainframe/TabRows.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The strip of tabs in rows round a page, through its widget: how the tabs
// wrap for a width, where the selected row lies, what Split moves, and the
// mouse.

namespace {

constexpr int StripHeight = 400;

class CTabRowsTest : public ::testing::Test {
protected:
    // A strip of `count` tabs with the same text, `width` wide.
    void Fill(int count, int width)
    {
        m_rows.resize(width, StripHeight);
        for (int i = 0; i < count; ++i)
            m_rows.InsertTab(i, QIcon(), u"tab text"_s);
    }
    // The width of one such tab alone in a wide strip, where nothing stretches it.
    static int TabWidth()
    {
        CTabRows single;
        single.resize(2000, StripHeight);
        single.InsertTab(0, QIcon(), u"tab text"_s);
        return single.TabRect(0).width();
    }
    int RowHeight() const { return m_rows.TabRect(0).height(); }
    // How far a row lies from the page: 0 next to it; negative above it.
    int PlaceOf(int row) const
    {
        for (int i = 0; i < m_rows.Count(); ++i) {
            if (m_rows.RowOf(i) != row)
                continue;
            const QRect tab = m_rows.TabRect(i);
            const QRect page = m_rows.PageRect();
            return tab.top() >= page.top() + page.height()
                ? (tab.top() - page.top() - page.height()) / RowHeight()
                : -1 - (page.top() - tab.bottom() - 1) / RowHeight();
        }
        return 99;
    }
    int FirstTabOfRow(int row) const
    {
        for (int i = 0; i < m_rows.Count(); ++i) {
            if (m_rows.RowOf(i) == row)
                return i;
        }
        return -1;
    }

    CTabRows m_rows;
};

} // namespace

TEST_F(CTabRowsTest, TabsWrapIntoAsManyRowsAsTheWidthNeedsAndEachRowFillsIt)
{
    const int tab = TabWidth();
    ASSERT_GT(tab, 10);
    struct Case {
        int count;
        int perRow; // tabs that fit in the width
        int rows;
    };
    for (const Case c : { Case { 7, 3, 3 }, Case { 6, 3, 2 }, Case { 4, 4, 1 }, Case { 5, 1, 5 } }) {
        SCOPED_TRACE(c.count * 100 + c.perRow);
        CTabRows rows;
        rows.resize(tab * c.perRow + tab / 2, StripHeight);
        for (int i = 0; i < c.count; ++i)
            rows.InsertTab(i, QIcon(), u"tab text"_s);
        EXPECT_EQ(rows.RowCount(), c.rows);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(rows.RowOf(i), i / c.perRow) << i;
            EXPECT_TRUE(rows.rect().contains(rows.TabRect(i))) << i;
            EXPECT_FALSE(rows.PageRect().intersects(rows.TabRect(i))) << i;
        }
        // Several rows are stretched to the whole width; one row is not.
        const int lastOfFirstRow = std::min(c.perRow, c.count) - 1;
        if (c.rows > 1)
            EXPECT_EQ(rows.TabRect(lastOfFirstRow).right(), rows.width() - 1);
        else
            EXPECT_EQ(rows.TabRect(lastOfFirstRow).right(), c.count * tab - 1);
        // The page takes what the rows leave.
        EXPECT_EQ(rows.PageRect().height(), StripHeight - c.rows * rows.TabRect(0).height());
    }
    // A tab wider than the strip has a row of its own, as wide as the strip.
    CTabRows narrow;
    narrow.resize(tab / 2, StripHeight);
    narrow.InsertTab(0, QIcon(), u"tab text"_s);
    narrow.InsertTab(1, QIcon(), u"tab text"_s);
    EXPECT_EQ(narrow.RowCount(), 2);
    EXPECT_EQ(narrow.TabRect(0).width(), tab / 2);
}

TEST_F(CTabRowsTest, TheSelectedRowLiesNextToThePageAndTheOthersFollowInTurn)
{
    Fill(9, TabWidth() * 3 + 5);
    ASSERT_EQ(m_rows.RowCount(), 3);
    QSignalSpy pages(&m_rows, &CTabRows::PageRectChanged);
    // Tabs at the bottom: the rows lie below the page, the selected one first.
    EXPECT_EQ(m_rows.PageRect().top(), 0);
    EXPECT_EQ(m_rows.CurrentIndex(), 0);
    EXPECT_EQ(PlaceOf(0), 0);
    EXPECT_EQ(PlaceOf(1), 1);
    EXPECT_EQ(PlaceOf(2), 2);
    m_rows.SetCurrentIndex(FirstTabOfRow(2) + 1);
    EXPECT_EQ(PlaceOf(2), 0);
    EXPECT_EQ(PlaceOf(0), 1);
    EXPECT_EQ(PlaceOf(1), 2);
    EXPECT_EQ(pages.count(), 0) << "turning the rows round leaves the page where it is";
    // Tabs at the top: the same order upwards from the page.
    m_rows.SetTabSide(CTabRows::Side::Top);
    EXPECT_EQ(m_rows.PageRect().top(), 3 * RowHeight());
    EXPECT_EQ(PlaceOf(2), -1);
    EXPECT_EQ(PlaceOf(0), -2);
    EXPECT_EQ(PlaceOf(1), -3);
    EXPECT_EQ(pages.count(), 1);
}

TEST_F(CTabRowsTest, SplitPutsTheRowsWithoutTheSelectedTabOnTheOppositeSide)
{
    Fill(9, TabWidth() * 3 + 5);
    m_rows.SetCurrentIndex(FirstTabOfRow(1));
    m_rows.SetSplit(true);
    EXPECT_EQ(m_rows.PageRect().top(), 2 * RowHeight());
    EXPECT_EQ(m_rows.PageRect().height(), StripHeight - 3 * RowHeight());
    EXPECT_EQ(PlaceOf(1), 0) << "the selected row stays on the strip's own side";
    EXPECT_EQ(PlaceOf(2), -1) << "the next row lies next to the page on the other side";
    EXPECT_EQ(PlaceOf(0), -2);
    EXPECT_EQ(m_rows.OwnSideRect(), QRect(0, StripHeight - RowHeight(), m_rows.width(), RowHeight()));
    // Selecting a tab of another row brings that row over and sends the old one across.
    m_rows.SetCurrentIndex(FirstTabOfRow(0));
    EXPECT_EQ(PlaceOf(0), 0);
    EXPECT_EQ(PlaceOf(1), -1);
    EXPECT_EQ(PlaceOf(2), -2);
    // One row has nothing to split.
    CTabRows single;
    single.resize(2000, StripHeight);
    single.SetSplit(true);
    single.InsertTab(0, QIcon(), u"only"_s);
    EXPECT_EQ(single.PageRect().top(), 0);
    EXPECT_EQ(single.TabRect(0).top(), single.PageRect().height());
}

TEST_F(CTabRowsTest, InsertingRemovingAndMovingKeepTheCurrentTab)
{
    QSignalSpy current(&m_rows, &CTabRows::CurrentChanged);
    QSignalSpy moved(&m_rows, &CTabRows::TabMoved);
    m_rows.resize(600, StripHeight);
    EXPECT_EQ(m_rows.InsertTab(5, QIcon(), u"a"_s), 0) << "clamped to the tabs";
    EXPECT_EQ(m_rows.CurrentIndex(), 0);
    EXPECT_EQ(current.count(), 1) << "the first tab becomes current";
    m_rows.InsertTab(1, QIcon(), u"b"_s);
    m_rows.InsertTab(0, QIcon(), u"c"_s); // c a b
    EXPECT_EQ(m_rows.TabText(m_rows.CurrentIndex()), u"a"_s);
    m_rows.MoveTab(1, 2); // c b a
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(m_rows.TabText(2), u"a"_s);
    EXPECT_EQ(m_rows.CurrentIndex(), 2);
    m_rows.MoveTab(0, 2); // b a c
    EXPECT_EQ(m_rows.CurrentIndex(), 1);
    m_rows.MoveTab(0, 7);
    EXPECT_EQ(moved.count(), 2) << "a place outside the tabs moves nothing";
    current.clear();
    m_rows.RemoveTab(0); // a c
    EXPECT_EQ(m_rows.TabText(m_rows.CurrentIndex()), u"a"_s);
    m_rows.RemoveTab(0); // c: the tab after the removed current one takes over
    EXPECT_EQ(m_rows.TabText(m_rows.CurrentIndex()), u"c"_s);
    EXPECT_EQ(current.count(), 2);
    m_rows.RemoveTab(0);
    EXPECT_EQ(m_rows.CurrentIndex(), -1);
    EXPECT_EQ(m_rows.RowCount(), 0);
    EXPECT_EQ(m_rows.PageRect(), m_rows.rect());
}

TEST_F(CTabRowsTest, AClickSelectsADragMovesAndTheTabShowsItsToolTip)
{
    Fill(6, TabWidth() * 3 + 5);
    m_rows.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_rows));
    for (int i = 0; i < m_rows.Count(); ++i)
        m_rows.SetTabText(i, u"tab %1"_s.arg(i));
    QSignalSpy current(&m_rows, &CTabRows::CurrentChanged);
    QTest::mouseClick(&m_rows, Qt::LeftButton, {}, m_rows.TabRect(4).center());
    EXPECT_EQ(m_rows.CurrentIndex(), 4);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(PlaceOf(1), 0) << "the clicked tab's row came next to the page";
    QTest::mouseClick(&m_rows, Qt::RightButton, {}, m_rows.TabRect(0).center());
    EXPECT_EQ(m_rows.CurrentIndex(), 4) << "only the left button selects";

    // A drag of tab 4 over tab 3 moves it there.
    QTest::mousePress(&m_rows, Qt::LeftButton, {}, m_rows.TabRect(4).center());
    QMouseEvent move(QEvent::MouseMove, m_rows.TabRect(3).center(),
        m_rows.mapToGlobal(m_rows.TabRect(3).center()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_rows, &move);
    QTest::mouseRelease(&m_rows, Qt::LeftButton, {}, m_rows.TabRect(3).center());
    EXPECT_EQ(m_rows.TabText(3), u"tab 4"_s);
    EXPECT_EQ(m_rows.CurrentIndex(), 3);

    m_rows.SetTabToolTip(2, u"/home/user/tab 2.txt"_s);
    QHelpEvent help(
        QEvent::ToolTip, m_rows.TabRect(2).center(), m_rows.mapToGlobal(m_rows.TabRect(2).center()));
    QApplication::sendEvent(&m_rows, &help);
    EXPECT_EQ(QToolTip::text(), u"/home/user/tab 2.txt"_s);
    QToolTip::hideText();
}

// Every tab is drawn as a tab, on either side of the page and in every row:
// the edge of each tab shows something other than the bare background.
TEST_F(CTabRowsTest, EveryTabIsDrawnInItsRowOnEitherSide)
{
    Fill(6, TabWidth() * 3 + 5);
    m_rows.SetSplit(true);
    m_rows.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_rows));
    for (const CTabRows::Side side : { CTabRows::Side::Bottom, CTabRows::Side::Top }) {
        m_rows.SetTabSide(side);
        const QImage picture = m_rows.grab().toImage();
        const QColor background = m_rows.palette().color(QPalette::Window);
        for (int i = 0; i < m_rows.Count(); ++i) {
            SCOPED_TRACE(i);
            const QRect tab = m_rows.TabRect(i);
            bool drawn = false;
            for (int x = tab.left(); x < tab.left() + 4 && !drawn; ++x)
                drawn = picture.pixelColor(x, tab.center().y()) != background;
            EXPECT_TRUE(drawn) << "the tab's edge at " << tab.left() << "," << tab.center().y();
        }
    }
}
