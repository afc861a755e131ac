#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditorSettings.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Selecting with the mouse: drags, words, whole rows from the margin, Shift
// clicks, the turn-over of a selection over its anchor, and a drag that
// leaves the text area and scrolls the view.

namespace {

QPoint MarginPoint(const CSourceEdit& view, int row)
{
    return QPoint(view.Geometry().marginWidth - 4, view.RowOrigin(row).y() + view.Geometry().lineHeight / 2);
}

// A press, moves with the button held through the points, and a release.
void Drag(CSourceEdit& view, QPoint from, std::initializer_list<QPoint> through)
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QPoint last = from;
    for (const QPoint& point : through) {
        QTest::mouseMove(view.viewport(), point);
        last = point;
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, last);
}

} // namespace

class MouseSelectionTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_document = OpenText(NumberedText(40, "line number ", " with some words"));
        ASSERT_NE(m_document, nullptr);
        m_view = MakeView(m_document);
    }
    // The point of a position (its left edge, in the middle of the row).
    QPoint At(int row, int character) const
    {
        return m_view->RowCharToPoint(CRowPos(row, character)) + QPoint(1, m_view->Geometry().lineHeight / 2);
    }

    CSourceDoc* m_document = nullptr;
    CSourceEdit* m_view = nullptr;
};

TEST_F(MouseSelectionTest, ADragSelectsFromThePressToTheRelease)
{
    Drag(*m_view, At(2, 5), { At(3, 2), At(4, 7) });
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 5));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(4, 7));
    const QString lineBreak = m_document->TextModel().GetText(CTextPos(0, 29), CTextPos(1, 0));
    EXPECT_EQ(m_view->SelectedText(),
        u"number 2 with some words"_s + lineBreak + u"line number 3 with some words"_s + lineBreak
            + u"line nu"_s);
    // Dragging back over the press point turns the selection around it.
    Drag(*m_view, At(6, 4), { At(7, 3), At(5, 2) });
    EXPECT_EQ(m_view->SelStart(), CRowPos(5, 2));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(6, 4));
    EXPECT_FALSE(m_view->Selection().endIsMoving);
}

TEST_F(MouseSelectionTest, AWholeRowSelectedFromTheMarginStaysSelectedWhenTheDragTurnsOver)
{
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, MarginPoint(*m_view, 5));
    EXPECT_EQ(m_view->SelStart(), CRowPos(5, 0));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(6, 0));
    EXPECT_EQ(m_view->Selection().lineSelectAnchor, 5);
    QTest::mouseMove(m_view->viewport(), At(2, 3));
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 3));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(6, 0));
    // Over the anchor downwards: the anchor row is kept from its start.
    QTest::mouseMove(m_view->viewport(), At(8, 4));
    EXPECT_EQ(m_view->SelStart(), CRowPos(5, 0));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(8, 4));
    // And back up: the anchor row is kept to its end.
    QTest::mouseMove(m_view->viewport(), At(3, 1));
    EXPECT_EQ(m_view->SelStart(), CRowPos(3, 1));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(6, 0));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, At(3, 1));
}

TEST_F(MouseSelectionTest, TheMarginSelectsWholeRowsAndTheLastRowToItsEnd)
{
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, MarginPoint(*m_view, 3));
    EXPECT_EQ(m_view->SelStart(), CRowPos(3, 0));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(4, 0));
    m_view->ScrollTo(m_view->LastRow() - 3, 0);
    ASSERT_EQ(m_view->LastRow(), 39);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, MarginPoint(*m_view, 39));
    EXPECT_EQ(m_view->SelStart(), CRowPos(39, 0));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(39, 30));
}

TEST_F(MouseSelectionTest, ASecondMarginClickOnTheSelectedRowPutsTheCaretThereWhenThePreferenceSaysSo)
{
    for (const bool preference : { true, false }) {
        EditorSettings().marginDoubleClickSetsCaret = preference;
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, MarginPoint(*m_view, 3));
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, MarginPoint(*m_view, 3));
        if (preference) {
            EXPECT_FALSE(m_view->HasSelection());
            EXPECT_EQ(m_view->SelStart(), CRowPos(3, 0));
        } else {
            EXPECT_EQ(m_view->SelStart(), CRowPos(3, 0));
            EXPECT_EQ(m_view->SelEnd(), CRowPos(4, 0));
        }
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
}

TEST_F(MouseSelectionTest, ShiftClicksExtendTheSelectionOrCollapseItInside)
{
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, At(2, 4));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(4, 6));
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 4));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(4, 6));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(1, 3));
    EXPECT_EQ(m_view->SelStart(), CRowPos(1, 3));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(4, 6));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(3, 1));
    EXPECT_FALSE(m_view->HasSelection());
    EXPECT_EQ(m_view->SelStart(), CRowPos(3, 1));
}

TEST_F(MouseSelectionTest, ADoubleClickSelectsTheWordAndStaysInItsRow)
{
    // "line number 2 with some words": "number" runs from 5 to 11.
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, At(2, 7));
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 5));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(2, 11));
    // At the first character of a word: that word.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, At(2, 12));
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, At(2, 12));
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 12));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(2, 13));
    // At the end of a row: the row's last word, not across the line break.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    const int end = 29;
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, At(2, end) + QPoint(40, 0));
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, At(2, end) + QPoint(40, 0));
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 24));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(2, end));
}

TEST_F(MouseSelectionTest, ADragBelowTheTextAreaScrollsAndKeepsSelecting)
{
    ASSERT_EQ(m_view->Geometry().firstRow, 0);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, At(1, 2));
    const QPoint below(m_view->Geometry().textRect.center().x(),
        m_view->Geometry().textRect.bottom() + 3 * m_view->Geometry().lineHeight);
    QTest::mouseMove(m_view->viewport(), below);
    ASSERT_TRUE_WITHIN(m_view->Geometry().firstRow >= 5, 3000);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(m_view->SelStart(), CRowPos(1, 2));
    EXPECT_GE(m_view->SelEnd().m_row, m_view->Geometry().firstRow + m_view->Geometry().pageRows - 1);
    // Released: the view stops scrolling.
    const int firstRow = m_view->Geometry().firstRow;
    QTest::qWait(200);
    EXPECT_EQ(m_view->Geometry().firstRow, firstRow);
}
