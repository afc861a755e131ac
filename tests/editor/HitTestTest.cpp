#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/TextMetrics.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Pixels to positions and back on lines with tabs, wide, paired, combining,
// right-to-left and control characters, against a model that measures each
// character on its own.

namespace {

const QStringList& Lines()
{
    static const QStringList lines = {
        u"plain ascii text"_s,
        u"\tindented\tand\t\ttabbed"_s,
        u"a\tb\t\tc d"_s,
        u"\u4E2D\u6587\u5B57\u7B26 mixed \u6F22\u5B57"_s,
        u"x\U0001F600y\U0001D11Ez\U0001F600"_s,
        u"e\u0301te\u0300 n\u0303x"_s,
        u"abc \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD def"_s,
        u"a\u0001b\u007Fc\u001Fd"_s,
    };
    return lines;
}

// Offsets where the caret may stand: not between the halves of a pair, not before a combining mark.
bool IsCaretStop(const QString& line, qsizetype offset)
{
    if (offset <= 0 || offset >= line.size())
        return true;
    if (line[offset].isLowSurrogate() && line[offset - 1].isHighSurrogate())
        return false;
    return !CTextMetrics::IsCombiningMark(line[offset].unicode());
}

// The nearest caret stop to distance h from column 0; a tie goes to the later one.
int ModelHit(const QString& line, const std::vector<int>& widths, int h)
{
    if (h <= 0)
        return 0;
    if (h >= widths.back())
        return int(line.size());
    int previous = 0;
    for (qsizetype offset = 1; offset <= line.size(); ++offset) {
        if (!IsCaretStop(line, offset))
            continue;
        const int from = widths[std::size_t(previous)];
        const int to = widths[std::size_t(offset)];
        if (h < to)
            return h - from < to - h ? previous : int(offset);
        previous = int(offset);
    }
    return int(line.size());
}

QByteArray Utf8Text()
{
    return Lines().join(u'\n').toUtf8() + '\n';
}

} // namespace

class HitTestTest : public EditorTest, public ::testing::WithParamInterface<int> {
protected:
    // A view of the table's lines with the tab width of the run.
    CSourceEdit* TableView()
    {
        CSourceDoc* document = OpenText(Utf8Text());
        EXPECT_NE(document, nullptr);
        if (!document)
            return nullptr;
        CSourceEdit* view = MakeView(document, QSize(900, 400));
        view->SetTabWidths(GetParam(), GetParam());
        return view;
    }
};

TEST_P(HitTestTest, PointsAndPositionsMatchTheModelOnEveryLine)
{
    CSourceEdit* view = TableView();
    ASSERT_NE(view, nullptr);
    for (int row = 0; row < Lines().size(); ++row) {
        const QString& line = Lines()[row];
        const std::vector<int> widths = ModelWidths(*view, line);
        const int originX = view->RowOrigin(row).x();
        for (int offset = 0; offset <= line.size(); ++offset) {
            if (!IsCaretStop(line, offset))
                continue;
            EXPECT_EQ(view->RowCharToPoint(CRowPos(row, offset)).x() - originX, widths[std::size_t(offset)])
                << "row " << row << " offset " << offset;
        }
        for (int h = -4; h <= widths.back() + 12; ++h) {
            const CRowPos hit = view->PointToRowChar(PointAt(*view, row, h));
            ASSERT_EQ(hit.m_row, row);
            ASSERT_EQ(hit.m_char, ModelHit(line, widths, h)) << "row " << row << " at " << h;
        }
    }
}

TEST_P(HitTestTest, AClickPutsTheCaretWhereTheModelSays)
{
    CSourceEdit* view = TableView();
    ASSERT_NE(view, nullptr);
    for (int row = 0; row < Lines().size(); ++row) {
        const QString& line = Lines()[row];
        const std::vector<int> widths = ModelWidths(*view, line);
        view->ScrollTo(0, 0);
        // Clicks stand farther apart than a double click reaches, inside the text area.
        const int visible = view->Geometry().textRect.right() - view->RowOrigin(row).x();
        for (int h = 1; h < std::min(widths.back(), visible); h += 11) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointAt(*view, row, h));
            ASSERT_FALSE(view->HasSelection()) << "row " << row << " at " << h;
            ASSERT_EQ(view->SelStart(), CRowPos(row, ModelHit(line, widths, h)))
                << "row " << row << " at " << h;
            ASSERT_EQ(view->Caret().Pos(), view->RowCharToPoint(view->SelStart()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TabWidths, HitTestTest, ::testing::Values(1, 4, 32));

TEST_F(EditorTest, ClicksAboveAndBelowTheTextGoToItsEnds)
{
    CSourceDoc* document = OpenText("first\nsecond line\nlast");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointAt(*view, 10, 5));
    EXPECT_EQ(view->SelStart(), CRowPos(2, 4));
    // Above the first row (the top margin and beyond it): the start.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, QPoint(view->Geometry().textRect.left() + 30, -40));
    EXPECT_EQ(view->SelStart(), CRowPos(0, 0));
}

TEST_F(EditorTest, ColumnsCountTabStopsAndPairsAsOneColumn)
{
    const QString line = u"\tab\U0001F600\tc"_s;
    const CLineText text(line);
    struct Case {
        int tabWidth, count, column;
    } cases[] = { { 4, 0, 0 }, { 4, 1, 4 }, { 4, 3, 6 }, { 4, 5, 7 }, { 4, 6, 8 }, { 4, 7, 9 }, { 1, 6, 5 },
        { 32, 1, 32 }, { 32, 6, 64 } };
    for (const Case& c : cases)
        EXPECT_EQ(CharToColumn(text, c.count, c.tabWidth), c.column) << c.tabWidth << "/" << c.count;
    // Back: the first character at or past the column.
    EXPECT_EQ(ColumnToChar(text, 0, 4), 0);
    EXPECT_EQ(ColumnToChar(text, 2, 4), 1);
    EXPECT_EQ(ColumnToChar(text, 6, 4), 3);
    EXPECT_EQ(ColumnToChar(text, 7, 4), 5); // the pair counts once and is never split
    EXPECT_EQ(ColumnToChar(text, 100, 4), int(line.size()));
}

TEST(CTextMetrics, ControlCharactersShowAsTheirPictures)
{
    EXPECT_EQ(CTextMetrics::DisplayChar(u'\u0001'), char16_t(0x2401));
    EXPECT_EQ(CTextMetrics::DisplayChar(0x7F), char16_t(0x2421));
    EXPECT_EQ(CTextMetrics::DisplayChar(u'\t'), u'\t');
    EXPECT_EQ(CTextMetrics::DisplayChar(u'a'), u'a');
    const CTextMetrics metrics(QFont(u"monospace"_s, 10));
    // Visible: a control character takes room on the row.
    EXPECT_GT(metrics.Advance(1), 0);
}
