#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditorPalette.h"
#include "editor/EditorSettings.h"
#include "editor/RowFolding.h"
#include "text/LineIndex.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <QImage>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

// What the view paints: only the region asked for, the selection in its
// colours or as an outline, block backgrounds on rows painted alone, the
// current line, line numbers on the rows that have a line, control characters.

namespace {

QImage Grab(CSourceEdit& view)
{
    view.viewport()->repaint();
    return view.viewport()->grab().toImage();
}

QColor Pixel(const QImage& image, QPoint point)
{
    return image.pixelColor(point);
}

QColor Color(EditorColor use)
{
    return EditorPalette().Color(use);
}

// A point near the top of a row, above the glyphs, at distance x from column 0.
QPoint Spot(const CSourceEdit& view, int row, int x)
{
    const QPoint origin = view.RowOrigin(row);
    return QPoint(origin.x() + x, origin.y() + 1);
}

} // namespace

TEST_F(EditorTest, AnUpdateOfTheTextAreaLeavesTheMarginAlone)
{
    CSourceDoc* document = OpenText("one\ntwo\nthree\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    const QRect textOnly(view->Geometry().textRect.left() + 10, view->Geometry().textRect.top(), 50, 30);
    view->viewport()->repaint(textOnly);
    EXPECT_TRUE(view->LastPaintRegion().boundingRect().left() >= view->Geometry().marginWidth);
    view->InvalidateRowMargin(1);
    view->viewport()->repaint(
        QRect(0, view->RowOrigin(1).y(), view->Geometry().marginWidth, view->Geometry().lineHeight));
    EXPECT_LT(view->LastPaintRegion().boundingRect().right(), view->Geometry().marginWidth);
}

TEST_F(EditorTest, ASelectionPaintsInTheSelectionColoursWithItsLineBreaks)
{
    EditorSettings().highlightCurrentLine = false;
    CSourceDoc* document = OpenText("zero\nfirst row\nsecond\nthird row is long\nfourth\nfifth\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    view->SetSelectionRows(CRowPos(1, 4), CRowPos(3, 2));
    ASSERT_TRUE(view->hasFocus());
    const QImage image = Grab(*view);
    const int cw = view->Geometry().charWidth;
    const QColor selection = Color(EditorColor::SelectionBackground);
    const QColor window = Color(EditorColor::BackgroundWindow);
    // Row 1: before character 4 plain, after it selected, one blank past its end too.
    EXPECT_EQ(Pixel(image, Spot(*view, 1, 1)), window);
    EXPECT_EQ(Pixel(image, Spot(*view, 1, 9 * cw + cw / 2)), selection);
    EXPECT_EQ(Pixel(image, Spot(*view, 1, 11 * cw)), window);
    // Row 2 whole, with its line break.
    EXPECT_EQ(Pixel(image, Spot(*view, 2, 1)), selection);
    EXPECT_EQ(Pixel(image, Spot(*view, 2, 6 * cw + cw / 2)), selection);
    // Row 3: characters 0 and 1 only.
    EXPECT_EQ(Pixel(image, Spot(*view, 3, 1)), selection);
    EXPECT_EQ(Pixel(image, Spot(*view, 3, 3 * cw)), window);
    // Without the focus: an outline in the selection colour, the inside plain.
    view->clearFocus();
    Settle();
    const QImage outline = Grab(*view);
    EXPECT_EQ(Pixel(outline, Spot(*view, 2, 1)), window);
    const QPoint leftEdge(view->RowOrigin(2).x(), view->RowOrigin(2).y() + 1);
    EXPECT_EQ(Pixel(outline, leftEdge), selection);
}

TEST_F(EditorTest, AnUnfocusedSelectionOutlineStaysInsideItsRow)
{
    // The row below is not repainted when the selection goes, so an outline
    // that reached into it would leave a line behind.
    EditorSettings().highlightCurrentLine = false;
    CSourceDoc* document = OpenText("return \"Hello\";\nnext\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    view->SetSelectionRows(CRowPos(0, 8), CRowPos(0, 13));
    view->clearFocus();
    Settle();
    const QImage image = Grab(*view);
    const int cw = view->Geometry().charWidth;
    const QColor selection = Color(EditorColor::SelectionBackground);
    const QPoint origin = view->RowOrigin(0);
    EXPECT_EQ(Pixel(image, QPoint(origin.x() + 10 * cw, origin.y())), selection) << "top edge";
    EXPECT_EQ(
        Pixel(image, QPoint(origin.x() + 10 * cw, origin.y() + view->Geometry().lineHeight - 1)), selection)
        << "bottom edge on the row's last pixel line";
    EXPECT_EQ(Pixel(image, QPoint(origin.x() + 10 * cw, origin.y() + view->Geometry().lineHeight)),
        Color(EditorColor::BackgroundWindow))
        << "nothing on the next row";
    EXPECT_NE(Pixel(image, QPoint(origin.x() + 13 * cw, origin.y())), selection)
        << "nothing past the right edge";
}

TEST_F(EditorTest, ABlockShowsOnRowsPaintedAlone)
{
    EditorSettings().highlightCurrentLine = false;
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += "row " + QByteArray::number(i) + "\n";
    CSourceDoc* document = OpenText(text);
    ASSERT_NE(document, nullptr);
    auto start
        = std::make_unique<CLineMarker>(u"block"_s, u"block end"_s, 10, 0, CLineMarker::BlockStartKind);
    auto end = std::make_unique<CLineMarker>(u"block end"_s, QString(), 30, 2, CLineMarker::BlockEndKind);
    ASSERT_TRUE(document->TextModel().AddLineMarker(start));
    ASSERT_TRUE(document->TextModel().AddLineMarker(end));
    CSourceEdit* view = MakeView(document, QSize(640, 900));
    // Only rows 20 to 25 are painted.
    const QRect rows(view->Geometry().textRect.left(), view->RowOrigin(20).y(),
        view->Geometry().textRect.width(), 6 * view->Geometry().lineHeight);
    view->viewport()->repaint(rows);
    const QImage image = view->viewport()->grab(rows).toImage();
    const QColor block = Color(EditorColor::BackgroundBlock);
    EXPECT_EQ(image.pixelColor(1, view->Geometry().lineHeight / 2), block);
    EXPECT_EQ(image.pixelColor(1, 5 * view->Geometry().lineHeight + view->Geometry().lineHeight / 2), block);
    // Row 30 is blocked up to character 2 only.
    const QImage whole = Grab(*view);
    EXPECT_EQ(Pixel(whole, Spot(*view, 30, 1)), block);
    EXPECT_EQ(
        Pixel(whole, Spot(*view, 30, 6 * view->Geometry().charWidth)), Color(EditorColor::BackgroundWindow));
    EXPECT_EQ(Pixel(whole, Spot(*view, 9, 1)), Color(EditorColor::BackgroundWindow));
}

TEST_F(EditorTest, TheCaretRowAndControlCharactersShow)
{
    CSourceDoc* document = OpenText(QByteArray("plain\nx\x01y\x7fz\nlast\n"));
    ASSERT_NE(document, nullptr);
    EditorSettings().highlightCurrentLine = true; // off by default
    CSourceEdit* view = MakeView(document, QSize(640, 600));
    view->SetCaret(2, 0, CaretScroll::Keep);
    const QImage image = Grab(*view);
    EditorSettings().highlightCurrentLine = false;
    EXPECT_EQ(Pixel(image, Spot(*view, 2, 20 * view->Geometry().charWidth)),
        Color(EditorColor::BackgroundCurrentLine));
    EXPECT_EQ(
        Pixel(image, Spot(*view, 0, 20 * view->Geometry().charWidth)), Color(EditorColor::BackgroundWindow));
    // The control character takes room and draws something there.
    const int from = view->RowCharToPoint(CRowPos(1, 1)).x();
    const int to = view->RowCharToPoint(CRowPos(1, 2)).x();
    ASSERT_GT(to, from);
    bool inked = false;
    const int top = view->RowOrigin(1).y();
    for (int x = from; x < to && !inked; ++x) {
        for (int y = top; y < top + view->Geometry().lineHeight && !inked; ++y)
            inked = image.pixelColor(x, y) != Color(EditorColor::BackgroundWindow);
    }
    EXPECT_TRUE(inked);
}

namespace {

// Whether anything is drawn in the line-number column of the row.
bool NumberShown(const CSourceEdit& view, const QImage& image, int row)
{
    const QColor margin = Color(EditorColor::BackgroundMargin);
    const int top = view.RowOrigin(row).y();
    for (int x = CViewGeometry::MarginGlyphWidth; x < view.Geometry().marginWidth - view.Geometry().charWidth;
         ++x) {
        for (int y = top; y < top + view.Geometry().lineHeight; ++y) {
            if (image.pixelColor(x, y) != margin)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(EditorTest, LineNumbersStopAtTheLastRow)
{
    struct Case {
        const char* text;
        int foldedLine; // its lines up to the end collected and folded; -1 for none
        int lastRow;
    };
    const Case cases[] = {
        { "a\nb\nc", -1, 2 }, // a short document in a tall window
        { "a\nb\n\n", -1, 2 }, // an empty last line has its number
        { "a\nb\nc\nd\ne\nf", 2, 2 }, // a folded last row: no numbers for its hidden lines
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        CSourceDoc* document = OpenText(test.text);
        ASSERT_NE(document, nullptr);
        if (test.foldedLine >= 0) {
            CLineIndex& index = document->TextModel().LineIndex();
            index.CollectLines(index.GetLine(test.foldedLine), index.GetLine(index.LastLine()));
        }
        CSourceEdit* view = MakeView(document, QSize(400, 400));
        if (test.foldedLine >= 0)
            CollapseRow(*view, test.foldedLine);
        ASSERT_EQ(view->LastRow(), test.lastRow);
        const QImage image = Grab(*view);
        for (int row = 0; row <= test.lastRow; ++row)
            EXPECT_TRUE(NumberShown(*view, image, row)) << "row " << row;
        for (int row = test.lastRow + 1; row <= test.lastRow + 5; ++row)
            EXPECT_FALSE(NumberShown(*view, image, row)) << "row " << row;
        // No text and no glyphs below the last row either.
        EXPECT_EQ(Pixel(image, Spot(*view, test.lastRow + 2, 3)), Color(EditorColor::BackgroundWindow));
    }
}

TEST_F(EditorTest, DeletedLinesTakeTheirNumbersWithThem)
{
    CSourceDoc* document = OpenText(NumberedText(8, "line "));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document, QSize(400, 400));
    Grab(*view);
    view->SetSelectionRows(CRowPos(2, 0), CRowPos(view->LastRow(), 0));
    QTest::keyClick(view, Qt::Key_Delete);
    Settle();
    ASSERT_EQ(view->LastRow(), 2);
    // The margin of the rows that went is painted again, now empty.
    const QRect below(
        0, view->RowOrigin(3).y(), view->Geometry().marginWidth, 5 * view->Geometry().lineHeight);
    EXPECT_TRUE(view->LastPaintRegion().contains(below));
    const QImage image = Grab(*view);
    EXPECT_TRUE(NumberShown(*view, image, 2));
    EXPECT_FALSE(NumberShown(*view, image, 3));
}

TEST_F(EditorTest, AMarginUpdateOfAnyBandPaintsWhatAWholePaintDoes)
{
    CSourceDoc* document = OpenText(NumberedText(40, "line "));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document, QSize(400, 400));
    const QImage whole = Grab(*view);
    const CViewGeometry& geometry = view->Geometry();
    const int h = geometry.lineHeight;
    const int top3 = view->RowOrigin(3).y();
    // Bands that start and end inside rows, on their edges, and in the top margin.
    const QRect bands[] = {
        QRect(0, top3 + h / 2, geometry.marginWidth, h), // the lower half of row 3, the upper of row 4
        QRect(0, top3, geometry.marginWidth, h), // row 3 exactly
        QRect(
            0, top3 + h - 1, geometry.marginWidth, 2), // the last pixel line of row 3 and the first of row 4
        QRect(0, 0, geometry.marginWidth, geometry.topMargin + 1), // the top margin and row 0's first line
        QRect(0, view->RowOrigin(20).y() - 1, geometry.marginWidth, 3 * h), // down to the bottom
    };
    for (const QRect& band : bands) {
        SCOPED_TRACE(testing::Message() << "band at " << band.y() << ", " << band.height() << " high");
        QImage part(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::magenta);
        view->viewport()->render(&part, band.topLeft(), QRegion(band));
        int differing = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x)
                differing += part.pixelColor(x, y) != whole.pixelColor(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(EditorTest, RowsOpenedInTheMiddleMoveTheRowsBelowAsDrawnAndShowWhatAWholePaintDoes)
{
    // Typed characters and an Enter land before the view paints, as in fast
    // typing: rows opened in the middle of the page, on the
    // bottom row, which scrolls the view, and with the margin growing a digit.
    struct Case {
        const char* name;
        int lines;
        int caretLine;
        const char* keys;
        int returns;
        bool onlyTheSplitPainted;
    };
    const Case cases[] = {
        { "an Enter mid-page", 60, 10, "ab", 1, true },
        { "three Enters mid-page", 60, 10, "x", 3, true },
        { "an Enter on the bottom row, which scrolls", 60, 23, "x", 1, false },
        { "the margin grows a digit", 99, 50, "", 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceDoc* document = OpenText(NumberedText(c.lines, "line ", " of the page"));
        ASSERT_NE(document, nullptr);
        CSourceEdit* view = MakeView(document);
        view->SetCaretLine(c.caretLine, 4, CaretScroll::IntoView);
        Settle();
        const int splitRow = view->LineToRow(c.caretLine);
        QTest::keyClicks(view, QString::fromLatin1(c.keys));
        for (int i = 0; i < c.returns; ++i)
            QTest::keyClick(view, Qt::Key_Return);
        Settle();
        const QRect text = view->Geometry().textRect;
        const int paintedBottom = view->LastPaintRegion().intersected(text).boundingRect().bottom();
        if (c.onlyTheSplitPainted) {
            EXPECT_LT(paintedBottom, view->RowOrigin(splitRow + c.returns + 1).y());
        }
        // What the window shows is what painting the whole view draws.
        QWidget* window = view->window();
        const QPoint at = view->viewport()->mapTo(window, QPoint());
        const QImage shown = window->screen()
                                 ->grabWindow(window->winId(), at.x(), at.y(), view->viewport()->width(),
                                     view->viewport()->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage whole = Grab(*view).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x)
                differing += shown.pixel(x, y) != whole.pixel(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

// The line numbers keep to their own column: the fold boxes and the marker
// pictures left of it look the same with the numbers on or off, at the top
// and at the end of documents whose line counts have one digit up to six.
TEST_F(EditorTest, LineNumbersStayRightOfTheMarginPictures)
{
    for (const int lines : { 5, 42, 120, 123456 }) {
        SCOPED_TRACE(lines);
        CSourceDoc* document
            = OpenText(NumberedText(lines, "line "), QStringLiteral("numbers%1.txt").arg(lines));
        ASSERT_NE(document, nullptr);
        CLineIndex& index = document->TextModel().LineIndex();
        index.CollectLines(index.GetLine(0), index.GetLine(2)); // a fold box on row 0
        for (const int kind : { 0, 2, 4 }) { // breakpoint, inactive breakpoint, current line
            document->TextModel().AddLineMarkerRef(QStringLiteral("m%1").arg(kind), 1 + kind, kind);
            document->TextModel().AddLineMarkerRef(QStringLiteral("n%1").arg(kind), lines - 1 - kind, kind);
        }
        CSourceEdit* view = MakeView(document, QSize(400, 200));
        for (const int firstRow : { 0, std::max(0, view->LastRow() - 5) }) {
            SCOPED_TRACE(firstRow);
            EditorSettings().showLineNumbers = false;
            view->RecalcLayout();
            view->ScrollTo(firstRow, 0);
            const QImage plain = Grab(*view);
            EditorSettings().showLineNumbers = true;
            view->RecalcLayout();
            view->ScrollTo(firstRow, 0);
            const QImage numbered = Grab(*view);
            int touched = 0;
            for (int y = 0; y < numbered.height(); ++y)
                for (int x = 0; x < CViewGeometry::MarginGlyphWidth; ++x)
                    touched += numbered.pixel(x, y) != plain.pixel(x, y);
            EXPECT_EQ(touched, 0) << "pixels of the picture column changed by the numbers";
            EXPECT_TRUE(NumberShown(*view, numbered, firstRow + 1));
        }
    }
}
