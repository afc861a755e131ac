/*
 * Drives an editor view through its scroll bars, wheel events, keys and mouse clicks, then reads
 * the outcome back from the view's Geometry(), chiefly firstRow, pageRows and marginWidth. Each
 * test opens generated text with OpenText and shows it with MakeView before it acts. Expected
 * scroll positions are worked out from pageRows at run time, so they hold for whatever page height
 * the font gives. The last test counts paint events with an event filter to tell whether a scroll
 * bar was redrawn.
 */
#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditorSettings.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

// The margin's width, the scroll bars' ranges, the wheel and keeping a
// position in view; large and long documents.

namespace {

// Builds count lines of one character each, with no break after the last, so the last row is count
// - 1: Lines(100) ends at row 99.
QByteArray Lines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "x\n";
    text.chop(1);
    return text;
}

// Sends a vertical wheel turn to the middle of the viewport; 120 units make one notch and a
// negative delta scrolls down. sendEvent delivers it before it returns, so firstRow can be read
// straight afterwards.
void Wheel(CSourceEdit& view, int delta)
{
    const QPoint point = view.viewport()->rect().center();
    QWheelEvent event(point, view.viewport()->mapToGlobal(point), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

} // namespace

TEST_F(EditorTest, TheLineNumberColumnGrowsWithTheDigitsOfTheLineCount)
{
    struct Case {
        int lines;
        int cells;
    } cases[] = { { 1, 3 }, { 9, 3 }, { 10, 4 }, { 99, 4 }, { 100, 5 }, { 999, 5 }, { 1000, 6 } };
    for (const Case& c : cases) {
        CSourceDoc* document = OpenText(Lines(c.lines), QStringLiteral("lines%1.txt").arg(c.lines));
        ASSERT_NE(document, nullptr);
        CSourceEdit* view = MakeView(document);
        EXPECT_EQ(view->Geometry().lineNumberCells, c.cells) << c.lines;
        EXPECT_EQ(view->Geometry().marginWidth,
            CViewGeometry::MarginGlyphWidth + c.cells * view->Geometry().charWidth)
            << c.lines;
        // The text begins where the margin ends, so a wider number column moves it right.
        EXPECT_EQ(view->Geometry().textRect.left(), view->Geometry().marginWidth);
    }
    CSourceDoc* document = OpenText(Lines(10), QStringLiteral("plain.txt"));
    CSourceEdit* view = MakeView(document);
    // Turning the numbers off leaves the glyph strip; hiding the margin brings the width to 0. The
    // setting is changed outside the view, so the view is told to lay itself out again.
    EditorSettings().showLineNumbers = false;
    view->RecalcLayout();
    EXPECT_EQ(view->Geometry().marginWidth, CViewGeometry::MarginGlyphWidth);
    view->SetMarginShown(false);
    EXPECT_EQ(view->Geometry().marginWidth, 0);
}

TEST_F(EditorTest, TheVerticalBarReachesFiveRowsPastTheEnd)
{
    CSourceDoc* document = OpenText(Lines(100));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    const int fullRows = view->Geometry().pageRows;
    QScrollBar* bar = view->verticalScrollBar();
    // With 30 full rows the maximum is 99 + 6 - 30 = 75: row 75 is then on top and the page ends
    // at row 104.
    EXPECT_EQ(bar->maximum(), 99 + 6 - fullRows);
    bar->setValue(bar->maximum());
    EXPECT_EQ(view->Geometry().firstRow, bar->maximum());
    // The last row stands 5 rows above the bottom of the page.
    EXPECT_EQ(view->Geometry().firstRow + fullRows - 1 - 99, 5);
    bar->setValue(10);
    EXPECT_EQ(view->Geometry().firstRow, 10);
    // An empty document still has a valid range.
    CSourceEdit* empty = MakeView(OpenText(QByteArray(), QStringLiteral("empty.txt")));
    // With a last row of 0 the formula above would give 6 - pageRows, which is negative on a page
    // of more than six rows, so the range has to stop at 0.
    EXPECT_EQ(empty->verticalScrollBar()->minimum(), 0);
    EXPECT_GE(empty->verticalScrollBar()->maximum(), 0);
}

TEST_F(EditorTest, TheWheelScrollsTheDesktopsLinesPerNotchAtMostAPage)
{
    CSourceDoc* document = OpenText(Lines(500));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    // The wheel setting belongs to the whole application, so it is put back further down. The
    // checks in between are EXPECTs, which let the run reach that line even when one of them
    // fails.
    const int previous = QApplication::wheelScrollLines();
    QApplication::setWheelScrollLines(3);
    Wheel(*view, -120);
    EXPECT_EQ(view->Geometry().firstRow, 3);
    Wheel(*view, 120);
    EXPECT_EQ(view->Geometry().firstRow, 0);
    // Half notches add up.
    Wheel(*view, -60);
    // If each half were rounded down by itself, 1.5 rows would become 1 and the two would scroll 2
    // rows instead of 3.
    Wheel(*view, -60);
    EXPECT_EQ(view->Geometry().firstRow, 3);
    // A setting of 1000 lines is cut to one page, so a single notch goes from row 3 to 3 +
    // pageRows.
    QApplication::setWheelScrollLines(1000);
    Wheel(*view, -120);
    EXPECT_EQ(view->Geometry().firstRow, 3 + view->Geometry().pageRows);
    QApplication::setWheelScrollLines(previous);
    // Ctrl or Shift with the wheel is left to others.
    const int row = view->Geometry().firstRow;
    QWheelEvent event(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
        QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(view->Geometry().firstRow, row);
}

TEST_F(EditorTest, KeepingAPositionInViewScrollsAsLittleAsItSays)
{
    CSourceDoc* document = OpenText(Lines(500));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    view->ScrollTo(50, 0);
    // Row 50 is already on top, yet the view moves up by one to leave a row of context above it.
    view->EnsurePosVisible(CRowPos(50, 0));
    EXPECT_EQ(view->Geometry().firstRow, 49);
    view->EnsurePosVisible(CRowPos(200, 0));
    // Coming from above, row 200 ends up last but one: with 30 rows to a page firstRow is 172 and
    // row 201 still shows below it.
    EXPECT_EQ(view->Geometry().firstRow + view->Geometry().pageRows - 2, 200);
    view->ScrollTo(0, 0);
    view->EnsurePosVisible(CRowPos(0, 0));
    // Row 0 has no row above it to show as context, so nothing moves.
    EXPECT_EQ(view->Geometry().firstRow, 0);
    // Go to line puts the line sixth from the top.
    view->SelectLine(300);
    EXPECT_EQ(view->Geometry().firstRow, 299 - 5);
    EXPECT_EQ(view->SelStart(), CRowPos(299, 0));
    EXPECT_EQ(view->SelEnd(), CRowPos(300, 0));
    view->SelectLine(100000);
    // A number past the end selects the last line; with no row after it, the selection stops
    // behind its single character.
    EXPECT_EQ(view->SelStart(), CRowPos(499, 0));
    EXPECT_EQ(view->SelEnd(), CRowPos(499, 1));
}

TEST_F(EditorTest, FiveMillionEmptyLinesScrollAndPaint)
{
    // Each break ends a line and the last one starts no further line, so the rows run from 0 to
    // 4,999,999.
    CSourceDoc* document = OpenText(QByteArray(5'000'000, '\n'));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    EXPECT_EQ(view->LastRow(), 4'999'999);
    EXPECT_EQ(view->Geometry().lineNumberCells, 9);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->SelStart(), CRowPos(4'999'999, 0));
    // The bar counts in rows even at this length: its value is firstRow itself, without scaling.
    EXPECT_EQ(view->verticalScrollBar()->value(), view->Geometry().firstRow);
    EXPECT_GE(view->verticalScrollBar()->maximum(), 4'999'999 + 6 - view->Geometry().pageRows);
    view->viewport()->repaint();
    // The page stands at the end of the text here, so the clicked row is a large firstRow plus a
    // small offset within the page.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, PointAt(*view, view->Geometry().firstRow + 2, 10));
    EXPECT_EQ(view->SelStart().m_row, view->Geometry().firstRow + 2);
}

TEST_F(EditorTest, AMillionCharacterLineIsHitAtItsEndAndScrolled)
{
    QByteArray line(1'000'000, 'a');
    // A tab at every 97th character, starting at 0, keeps screen columns from matching character
    // indexes, so a place in the line cannot be had by multiplying its index by charWidth.
    for (int i = 0; i < line.size(); i += 97)
        line[i] = '\t';
    CSourceDoc* document = OpenText(line + "\nshort\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 1'000'000));
    // The caret is in view and a click at its place finds the line's end.
    const QPoint caret = view->RowCharToPoint(view->SelStart());
    EXPECT_TRUE(view->Geometry().textRect.contains(caret + QPoint(0, 1)));
    // The click lands 30 pixels right of the caret, beyond the last character, and has to snap
    // back to the line's end.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, caret + QPoint(30, view->Geometry().lineHeight / 2));
    EXPECT_EQ(view->SelStart(), CRowPos(0, 1'000'000));
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 999'999));
    view->viewport()->repaint();
}

namespace {

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    // The counter sees the widget's events before the widget does. Qt drops the filter when the
    // counter is destroyed, so a counter may live shorter than its widget.
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the widget still paints while it is being counted.
        return false;
    }
};

} // namespace

TEST_F(EditorTest, TheVerticalBarRepaintsOnlyWhenItsThumbMoves)
{
    // In a long document an Enter at the end grows the range and scrolls by
    // a row without moving the thumb by a pixel; in a short one it does.
    struct Case {
        int lines;
        bool repainted;
    } cases[] = { { 200'000, false }, { 40, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CSourceDoc* document = OpenText(Lines(c.lines), QStringLiteral("long%1.txt").arg(c.lines));
        ASSERT_NE(document, nullptr);
        CSourceEdit* view = MakeView(document);
        view->SetCaretLine(view->LastLine(), 1, CaretScroll::IntoView);
        Settle();
        // Counting starts after Settle, so paints left over from opening the view and placing the
        // caret stay out of it.
        CPaintCounter bar(view->verticalScrollBar());
        CPaintCounter other(view->horizontalScrollBar());
        const int maximum = view->verticalScrollBar()->maximum();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(view, Qt::Key_Return);
            Settle();
        }
        // The range grows in both cases, which shows that a missing repaint does not come from a
        // bar that was never updated.
        EXPECT_EQ(view->verticalScrollBar()->maximum(), maximum + 3);
        EXPECT_EQ(bar.count > 0, c.repainted);
        EXPECT_EQ(other.count, 0);
        // Back at the top the thumb has moved in either.
        bar.count = 0;
        view->SetCaretLine(0, 0, CaretScroll::IntoView);
        Settle();
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        EXPECT_GT(bar.count, 0);
    }
}
