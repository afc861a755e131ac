/*
 * Checks how CLineIndex maps the lines of a foldable document to the rows that show, and how
 * CFoldTreeWalker walks the fold tree. The folding tests fill an index from texts, a depth for
 * each line and a list of folded lines, then fold, delete, insert or regroup lines.
 * ExpectConsistent runs the index's own check after such a change, and the expected numbers,
 * counted from 0 with -1 for no row, are compared beside it. The record order test fills its index
 * with LoadShaped instead, since it is about the state a load leaves behind.
 */
#include "TextStoreTestSupport.h"
#include "text/FoldTreeWalker.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each text carries the number its line had at the start, so after a deletion or an insertion the
// text still tells which line ended up where.
QStringList Numbered(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(u"line %1"_s.arg(i));
    return texts;
}

// A failed ASSERT here returns from this helper alone, and the calling test runs on. A caller that
// must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
void ExpectConsistent(const CLineIndex& index)
{
    const auto fault = index.Check();
    ASSERT_FALSE(fault.has_value()) << fault->toStdString();
}

} // namespace

TEST(CLineIndex, EmptyIndexAnswersWithoutLines)
{
    CLineIndex index;
    EXPECT_EQ(index.GetLine(0), nullptr);
    EXPECT_EQ(index.LineToRow(0), -1);
    // With no lines at all a row past the end still gets an answer, here its own number, while the
    // opposite question for a line that does not exist gives -1.
    EXPECT_EQ(index.RowToLine(3), 3);
    EXPECT_EQ(index.LastRow(), -1);
    EXPECT_EQ(index.LastSlot(), 99);
    EXPECT_EQ(index.MaxLineLength(), 500);
    ExpectConsistent(index);
}

TEST(CLineIndex, ReserveAndGrowWidenTheRowArray)
{
    CLineIndex index;
    // The first number is the growth step, the second the count of slots: 1000 slots end at slot
    // 999, and one Grow by 50 moves the end to 1049.
    index.Reserve(50, 1000);
    EXPECT_EQ(index.LastSlot(), 999);
    EXPECT_EQ(index.GrowBy(), 50);
    index.Grow();
    EXPECT_EQ(index.LastSlot(), 1049);
    index.Reserve(0, 10); // never shrinks
    EXPECT_EQ(index.LastSlot(), 1049);
    // The step of 0 passed to Reserve above leaves the earlier step of 50 in force.
    EXPECT_EQ(index.GrowBy(), 50);
    // The limit is kept 100 above the longest length reported: 600 gives 700, past the 500 an
    // empty index starts with.
    index.UpdateMaxLineLength(600);
    EXPECT_EQ(index.MaxLineLength(), 700);
    ExpectConsistent(index);
}

TEST(CLineIndex, HiddenLinesAreFoundThroughTheFoldedRowAbove)
{
    // Lines 0 to 12, line 5 folded over lines 6 to 9.
    CLineIndex index;
    FillIndex(index, Numbered(13), { 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0 }, { 5 });
    ExpectConsistent(index);
    EXPECT_EQ(index.GetLine(7)->Text(), u"line 7"_s);
    EXPECT_EQ(index.LineToRow(7), -1);
    EXPECT_EQ(index.LineToNearestRow(7), 5);
    EXPECT_EQ(index.RowToLine(6), 10);
    EXPECT_EQ(index.LastRow(), 8);
    EXPECT_EQ(index.LastLine(), 12);
    EXPECT_EQ(index.LineToRow(11), 7);
    EXPECT_EQ(index.LineToNearestRow(13), -1);
    EXPECT_EQ(index.VisibleRowOf(index.GetLine(8)), 5);
    EXPECT_EQ(index.VisitAllLines(), 8);
}

TEST(CLineIndex, RowsPastTheEndMapBeyondAFoldedLastRow)
{
    CLineIndex index;
    FillIndex(index, Numbered(10), { 0, 0, 0, 0, 0, 0, 1, 1, 1, 1 }, { 5 });
    EXPECT_EQ(index.RowToLine(6), 9);
    index.ExpandRow(5);
    ExpectConsistent(index);
    EXPECT_EQ(index.RowToLine(9), 9);
    EXPECT_EQ(index.RowToLine(10), 10);
}

TEST(CLineIndex, CollapsingASubtreeThatReachesTheLastRowEmptiesTheSlotsAbove)
{
    CLineIndex index;
    FillIndex(index, Numbered(6), { 0, 0, 1, 2, 1, 2 });
    EXPECT_EQ(index.CollapseRow(1), 6);
    ExpectConsistent(index);
    EXPECT_EQ(index.LastRow(), 1);
    EXPECT_EQ(index.LineAtRow(2), nullptr);
    EXPECT_EQ(index.CollapseRow(0), 0); // no children
}

TEST(CLineIndex, ExpandingShowsAFoldedChildButNotItsChildren)
{
    CLineIndex index;
    FillIndex(index, Numbered(6), { 0, 1, 1, 2, 2, 0 }, { 0, 2 });
    EXPECT_EQ(index.LastRow(), 1);
    EXPECT_EQ(index.ExpandRow(0), 2);
    ExpectConsistent(index);
    EXPECT_EQ(index.RowToLine(2), 2);
    EXPECT_EQ(index.RowToLine(3), 5);
    EXPECT_EQ(index.LineToRow(3), -1);
    index.ExpandAll();
    ExpectConsistent(index);
    EXPECT_EQ(index.LastRow(), 5);
}

TEST(CLineIndex, RemoveFoldingFlattensTheTree)
{
    CLineIndex index;
    FillIndex(index, Numbered(6), { 0, 1, 1, 2, 2, 0 }, { 2 });
    EXPECT_TRUE(index.RemoveFolding());
    ExpectConsistent(index);
    EXPECT_EQ(IndexDepths(index), std::vector<int>(6, 0));
    EXPECT_EQ(IndexTexts(index), Numbered(6));
    // The result tells whether there was any folding to remove; a second call on the flat list
    // finds none.
    EXPECT_FALSE(index.RemoveFolding());
}

TEST(CLineIndex, DeletingAFoldedLineWithItsChildrenShowsNothingNew)
{
    CLineIndex index;
    FillIndex(index, Numbered(8), { 0, 1, 2, 2, 1, 0, 0, 0 }, { 1 });
    CRecordingSite site;
    const auto promoted = index.PromoteRange(1, 3, &site);
    ExpectConsistent(index);
    ASSERT_NE(promoted, nullptr);
    ASSERT_EQ(promoted->Records().size(), 1u);
    EXPECT_EQ(promoted->Records()[0].m_expanded, 0);
    EXPECT_EQ(promoted->Records()[0].m_lineNumber, 1);
    EXPECT_EQ(promoted->Records()[0].m_lastChildLineNumber, 3);
    EXPECT_EQ(
        IndexTexts(index), QStringList({ u"line 0"_s, u"line 4"_s, u"line 5"_s, u"line 6"_s, u"line 7"_s }));
    // The hidden lines were deleted along with their parent, so no line came into view that needed
    // scanning.
    EXPECT_TRUE(site.scanned.empty());
}

TEST(CLineIndex, DeletingOnlyAFoldedLineGivesItsChildrenRows)
{
    CLineIndex index;
    FillIndex(index, Numbered(6), { 0, 1, 2, 3, 2, 0 }, { 1, 2 });
    EXPECT_EQ(index.LastRow(), 2);
    CRecordingSite site;
    const auto promoted = index.PromoteRange(1, 1, &site);
    ExpectConsistent(index);
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(
        IndexTexts(index), QStringList({ u"line 0"_s, u"line 2"_s, u"line 3"_s, u"line 4"_s, u"line 5"_s }));
    // Lines 2 and 4 show now; line 3 stays below folded line 2.
    EXPECT_EQ(index.LastRow(), 3);
    EXPECT_EQ(index.LineToRow(1), 1);
    EXPECT_EQ(index.LineToRow(2), -1);
    EXPECT_EQ(index.LineToRow(3), 2);
    EXPECT_EQ(site.scanned, std::vector<int>({ 1, 3 }));
    EXPECT_EQ(index.PromoteRange(3, 9, &site), nullptr);
    EXPECT_EQ(index.LastLine(), 4);
}

TEST(CLineIndex, DeletingAFoldedLineShowsTheDescendantsOfItsExpandedChildren)
{
    CLineIndex index;
    FillIndex(index, Numbered(6), { 0, 1, 2, 3, 2, 0 }, { 1 });
    CRecordingSite site;
    index.PromoteRange(1, 1, &site);
    ExpectConsistent(index);
    EXPECT_EQ(index.LastRow(), 4); // line 3, below the expanded line 2, shows too
    EXPECT_EQ(index.LineToRow(2), 2);
    EXPECT_EQ(site.scanned, std::vector<int>({ 1, 2, 3 }));
}

TEST(CLineIndex, InsertingBelowAFoldedLineKeepsItsChildren)
{
    // A step of 1 right after a folded line with children: the new line
    // becomes its first child and the old children follow it.
    CLineIndex index;
    FillIndex(index, Numbered(4), { 0, 1, 1, 0 }, { 0 });
    CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
    line->SetFoldStep(1);
    index.InsertLineAtRow(line, 1);
    ExpectConsistent(index);
    EXPECT_EQ(index.LastLine(), 4);
    EXPECT_EQ(index.GetLine(0)->FirstChild(), line);
    EXPECT_EQ(line->NextSibling(), index.GetLine(2));
    EXPECT_EQ(line->Row(), -1);
}

TEST(CLineIndex, CollectLinesMakesFollowingLinesChildren)
{
    CLineIndex index;
    FillIndex(index, Numbered(6), { 0, 0, 1, 0, 0, 0 });
    index.CollectLines(index.GetLine(0), index.GetLine(3));
    ExpectConsistent(index);
    EXPECT_EQ(IndexDepths(index), std::vector<int>({ 0, 1, 2, 1, 0, 0 }));
    index.CollapseRow(0);
    ExpectConsistent(index);
    EXPECT_EQ(index.LastRow(), 2);
}

namespace {

// Loads "line 0" to "line <count - 1>", each at the fold depth given, all expanded.
void LoadShaped(CLineIndex& index, int count, const std::vector<int>& depths)
{
    CLineFoldStream stream;
    // The stream takes steps between neighbours, not depths: depths 0, 1, 1, 0 become steps 0, 1,
    // 0, -1. The first step is 0 whatever depths[0] says, and depths needs at least count entries.
    for (int i = 0; i < count; ++i)
        stream.Append(1, i == 0 ? 0 : depths[std::size_t(i)] - depths[std::size_t(i - 1)]);
    CLineFoldStream reader;
    reader.CopyFrom(stream);
    CLineLoadOptions options;
    options.foldStream = &reader;
    index.LoadText(Numbered(count).join(u'\n').toUtf8(), options);
}

// The line comes from the pool and belongs to no index yet; the caller has to hand it to one, as
// nothing here gives it back.
CTextLine* NewLine(const QString& text)
{
    CRecordingSite site;
    CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
    line->SetText(text, 4, site, Recolor::Later);
    return line;
}

// Reads by row, so lines hidden in a fold are left out; an index without rows gives an empty list.
QStringList RowTexts(const CLineIndex& index)
{
    QStringList texts;
    for (int row = 0; row <= index.LastRow(); ++row)
        texts.append(index.LineAtRow(row)->Text());
    return texts;
}

} // namespace

// A loaded document's rows are its records in order, with no row array,
// until a change of lines leaves that order; a change of text, lines closed
// or folded at the end and a fold opened again where it was keep it. On
// either side of the switch every row shows the line the tree says it shows.
TEST(CLineIndex, RowsStayInRecordOrderUntilTheLinesLeaveIt)
{
    // Line 3 holds lines 4 to 6; line 9 holds lines 10 and 11, the last rows.
    const std::vector<int> depths = { 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1 };
    auto rowsOf = [](std::initializer_list<int> numbers) {
        QStringList texts;
        for (const int n : numbers)
            texts.append(u"line %1"_s.arg(n));
        return texts;
    };
    struct Case {
        const char* name;
        std::function<void(CLineIndex&)> change;
        // Whether RowsInRecordOrder must still hold after the change.
        bool staysInOrder;
        // The texts that show after the change; lines below also counts those hidden in a fold.
        QStringList rows;
        QStringList lines;
    };
    const QStringList all = Numbered(12);
    QStringList inserted = all;
    inserted.insert(2, u"new"_s);
    QStringList edited = all;
    edited[5] = u"line 5 edited"_s;
    CRecordingSite site;
    const Case cases[] = {
        { "text edited in a line",
            [&](CLineIndex& index) {
                index.GetLine(5)->InsertText(u" edited"_s, 6, 4, site, Recolor::Later);
            },
            true, edited, edited },
        { "a line inserted in the middle",
            [](CLineIndex& index) { index.InsertLineAt(2, NewLine(u"new"_s)); }, false, inserted, inserted },
        { "a line deleted in the middle", [&](CLineIndex& index) { index.PromoteRange(1, 1, &site); }, false,
            rowsOf({ 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }), rowsOf({ 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) },
        { "the last lines deleted", [&](CLineIndex& index) { index.PromoteRange(10, 11, &site); }, true,
            rowsOf({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }), rowsOf({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }) },
        { "a fold in the middle", [](CLineIndex& index) { index.CollapseRow(3); }, false,
            rowsOf({ 0, 1, 2, 3, 7, 8, 9, 10, 11 }), all },
        { "a fold in the middle opened again",
            [](CLineIndex& index) {
                // Reopening brings the same rows back, but the record order, once left, is not
                // taken up again.
                index.CollapseRow(3);
                index.ExpandRow(3);
            },
            false, all, all },
        { "a fold of the last rows", [](CLineIndex& index) { index.CollapseRow(9); }, true,
            rowsOf({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }), all },
        { "a fold of the last rows opened again",
            [](CLineIndex& index) {
                index.CollapseRow(9);
                index.ExpandRow(9);
            },
            true, all, all },
        { "a line inserted and deleted again",
            [&](CLineIndex& index) {
                index.InsertLineAt(2, NewLine(u"new"_s));
                index.PromoteRange(2, 2, &site);
            },
            false, all, all },
        { "a load after edits",
            [&](CLineIndex& index) {
                // The inserted line pushes the parent from row 3 to row 4, hence the 4. The load
                // then replaces everything, which is what restores the record order.
                index.InsertLineAt(2, NewLine(u"new"_s));
                index.CollapseRow(4);
                LoadShaped(index, 12, depths);
            },
            true, all, all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineIndex index;
        LoadShaped(index, 12, depths);
        // Without this starting state, the cases expected to leave the order would prove nothing.
        ASSERT_TRUE(index.RowsInRecordOrder());
        c.change(index);
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(index));
        EXPECT_EQ(index.RowsInRecordOrder(), c.staysInOrder);
        EXPECT_EQ(RowTexts(index), c.rows);
        EXPECT_EQ(IndexTexts(index), c.lines);
        // Rows written or not, the next change in the middle finds them right.
        index.InsertLineAt(1, NewLine(u"more"_s));
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(index));
        QStringList rows = c.rows;
        rows.insert(1, u"more"_s);
        EXPECT_EQ(RowTexts(index), rows);
    }
}

TEST(CFoldTreeWalker, WalksDescendantsOrToTheEnd)
{
    CLineIndex index;
    FillIndex(index, Numbered(5), { 0, 1, 2, 1, 0 }, { 1 });
    // Built from a line, the walker gives its descendants and not the line itself, so a line
    // without children ends at once.
    CFoldTreeWalker leaf(index.GetLine(4));
    EXPECT_EQ(leaf.Next(), nullptr);
    CFoldTreeWalker all(index.GetLine(0));
    std::vector<int> seen;
    while (CTextLine* line = all.Next())
        seen.push_back(line->LineNumber());
    EXPECT_EQ(seen, std::vector<int>({ 1, 2, 3 }));
    CFoldTreeWalker shown(index.GetLine(0), WalkInto::ExpandedOnly);
    seen.clear();
    while (CTextLine* line = shown.Next())
        seen.push_back(line->LineNumber());
    EXPECT_EQ(seen, std::vector<int>({ 1, 3 }));
    auto fromLast = CFoldTreeWalker::StartAtLine(index.GetLine(4));
    EXPECT_EQ(fromLast.Next(), index.GetLine(4));
    EXPECT_EQ(fromLast.Next(), nullptr);
    auto fromInside = CFoldTreeWalker::StartAtLine(index.GetLine(2));
    seen.clear();
    while (CTextLine* line = fromInside.Next())
        seen.push_back(line->LineNumber());
    EXPECT_EQ(seen, std::vector<int>({ 2, 3, 4 }));
}
