#include "TextStoreTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// Lines appended at the end of a document in one run, built as a load builds them.

namespace {

void ExpectNumbersAndRowsInStep(const CLineIndex& index)
{
    const auto fault = index.Check();
    ASSERT_FALSE(fault.has_value()) << fault->toStdString();
    for (int n = 0; n <= index.LastLine(); ++n)
        ASSERT_EQ(index.GetLine(n)->LineNumber(), n);
    for (int row = 0; row <= index.LastRow(); ++row)
        ASSERT_EQ(index.LineAtRow(row)->Row(), row);
}

} // namespace

TEST(CLineIndexAppend, EveryPieceBetweenBreaksBecomesALine)
{
    const QString longLine(70000, u'x');
    const QString wide = u"\u20ac"_s + QString(5000, u'y');
    struct Case {
        QString text;
        QStringList added;
    };
    const Case cases[] = {
        { u""_s, { u""_s } },
        { u"a"_s, { u"a"_s } },
        { u"a\nb"_s, { u"a"_s, u"b"_s } },
        { u"a\r\nb\r\n"_s, { u"a"_s, u"b"_s, u""_s } },
        { u"a\n\rb\r\r"_s, { u"a"_s, u"b"_s, u""_s, u""_s } },
        { u"\r\n\r"_s, { u""_s, u""_s, u""_s } },
        { u"na\u00efve\t\n\u20acuro"_s, { u"na\u00efve\t"_s, u"\u20acuro"_s } },
        { longLine + u"\n"_s + wide, { longLine, wide } },
        // Units beyond Latin-1 right after a break, or a step of eight or more on.
        { u"abc\n\u20acd\n\u00ff"_s, { u"abc"_s, u"\u20acd"_s, u"\u00ff"_s } },
        { u"abcdefghijk\u0100l\rmnopqrstuvw\r\nxyz"_s,
            { u"abcdefghijk\u0100l"_s, u"mnopqrstuvw"_s, u"xyz"_s } },
        // Latin-1 lines around the eight units narrowed a step, a wide
        // character in the units read past a line's end, the last line
        // ending short of a step.
        { u"abcdefgh\nabcdefghi\n\u00e9bcdefghijklmno\nabcdefg\n\u20ac\n0123456789abcdef\nxyz"_s,
            { u"abcdefgh"_s, u"abcdefghi"_s, u"\u00e9bcdefghijklmno"_s, u"abcdefg"_s, u"\u20ac"_s,
                u"0123456789abcdef"_s, u"xyz"_s } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        CLineIndex index;
        FillIndex(index, { u"zero"_s, u"one"_s });
        ASSERT_TRUE(index.AppendsAsLoaded());
        EXPECT_EQ(index.AppendLines(c.text), c.added.size());
        ASSERT_NO_FATAL_FAILURE(ExpectNumbersAndRowsInStep(index));
        EXPECT_EQ(IndexTexts(index), QStringList({ u"zero"_s, u"one"_s }) + c.added);
        EXPECT_EQ(index.LastRow(), index.LastLine());
        for (int i = 0; i < c.added.size(); ++i) {
            const QString& text = c.added[i];
            EXPECT_GE(index.MaxLineLength(), text.size());
            const bool latin1
                = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() <= 0xFF; });
            EXPECT_EQ(index.GetLine(2 + i)->IsLatin1(), latin1) << i;
        }
    }
}

// Output gives every line its length as its client value; a length too
// large for the line record goes to the line's extras.
TEST(CLineIndexAppend, LinesCanTakeTheirLengthsAsClientValues)
{
    const QString longLine(70000, u'x');
    CLineIndex index;
    FillIndex(index, { u"zero"_s });
    EXPECT_EQ(
        index.AppendLines(u"abc\n\n\u20acuro\n"_s + longLine + u"\nxy"_s, AppendedLineValue::Length), 5);
    ASSERT_NO_FATAL_FAILURE(ExpectNumbersAndRowsInStep(index));
    const std::vector<quint32> values = { 0, 3, 0, 4, 70000, 2 };
    for (int n = 0; n <= index.LastLine(); ++n)
        EXPECT_EQ(index.GetLine(n)->ClientData(), values[std::size_t(n)]) << n;
    index.AppendLines(u"\nplain"_s);
    EXPECT_EQ(index.GetLine(7)->ClientData(), 0u);
}

// The value a line takes is its length when it came: edits that change the
// length later, once or again, leave the value as it was.
TEST(CLineIndexAppend, ALengthTakenAsValueStaysWhenTheLineChanges)
{
    using Edit = std::function<void(CTextLine&, CLineEditSite&)>;
    struct Case {
        const char* name;
        Edit edit;
    };
    const Case cases[] = {
        { "typed into",
            [](CTextLine& line, CLineEditSite& site) { line.InsertChar(u'k', 3, 4, site, Recolor::Later); } },
        { "a key deleted", [](CTextLine& line, CLineEditSite& site) { line.DeleteChar(site, 0); } },
        { "emptied",
            [](CTextLine& line, CLineEditSite& site) {
                line.DeleteRange(0, line.Length(), site, Recolor::Later);
            } },
        { "made longer than a record holds",
            [](CTextLine& line, CLineEditSite& site) {
                line.SetText(QString(70000, u'y'), 4, site, Recolor::Later);
            } },
        { "given text of the same length",
            [](CTextLine& line, CLineEditSite& site) {
                line.SetText(u"OUTPUT LINE"_s, 4, site, Recolor::Later);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineIndex index;
        FillIndex(index, { u"head"_s });
        index.AppendLines(u"output line\nsecond\n"_s + QString(5000, u'z'), AppendedLineValue::Length);
        CRecordingSite site;
        for (CTextLine* line : { index.GetLine(1), index.GetLine(3) }) {
            c.edit(*line, site);
            line->InsertText(u"typed"_s, 0, 4, site, Recolor::Later);
        }
        EXPECT_EQ(index.GetLine(1)->ClientData(), 11u);
        EXPECT_EQ(index.GetLine(2)->ClientData(), 6u);
        EXPECT_EQ(index.GetLine(3)->ClientData(), 5000u);
        EXPECT_FALSE(index.Check().has_value());
    }
}

TEST(CLineIndexAppend, OnlyAfterATopLevelLastLine)
{
    CLineIndex index;
    FillIndex(index, { u"parent"_s, u"child"_s }, { 0, 1 });
    EXPECT_FALSE(index.AppendsAsLoaded());
    CLineIndex empty;
    EXPECT_FALSE(empty.AppendsAsLoaded());
}

TEST(CLineIndexAppend, LinesAfterAFoldTakeTheRowsAfterTheLastRow)
{
    // Rows lag behind line numbers below the folded lines.
    CLineIndex index;
    FillIndex(index, { u"parent"_s, u"child"_s, u"grandchild"_s, u"after"_s }, { 0, 1, 2, 0 }, { 0 });
    ASSERT_EQ(index.LastRow(), 1);
    index.AppendLines(u"new one\nnew two"_s);
    ASSERT_NO_FATAL_FAILURE(ExpectNumbersAndRowsInStep(index));
    EXPECT_EQ(index.LastLine(), 5);
    EXPECT_EQ(index.LastRow(), 3);
    EXPECT_EQ(index.LineToRow(5), 3);
    EXPECT_EQ(index.RowToLine(2), 4);
    EXPECT_EQ(index.LineAtRow(3)->Text(), u"new two"_s);
    // Unfolding shows the hidden lines between, the appended ones move down.
    index.ExpandRow(0);
    ASSERT_NO_FATAL_FAILURE(ExpectNumbersAndRowsInStep(index));
    EXPECT_EQ(index.LineToRow(5), 5);
}

TEST(CLineIndexAppend, PiecesOfOutputOfAnySizeFollowOnInRecordOrder)
{
    // A document closed after the output began left room before the output's
    // records, in the pool's large pages, that holds any of the pieces.
    auto closed = std::make_unique<CLineIndex>();
    QString closedText;
    for (int i = 0; i < 300000; ++i)
        closedText += u"closed\n"_s;
    closed->LoadText(closedText.toLatin1(), CLineLoadOptions());
    CLineIndex index;
    FillIndex(index, { u"head"_s });
    // Pieces as a pipe's reads bring them: a first one from a command that
    // writes fast, pieces just under and just over the size whose records
    // fill a large page, smaller ones.
    int breaks = 0;
    int pieces = 0;
    for (const int characters : { 5000, 262143, 262144, 150000, 300000, 100 }) {
        QString piece;
        while (piece.size() + 9 <= characters)
            piece += u"line %1\n"_s.arg(++breaks % 1000, 3, 10, QLatin1Char('0'));
        piece += QString(characters - piece.size(), u'x');
        index.AppendLines(piece, AppendedLineValue::Length);
        ++pieces;
        closed.reset();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNumbersAndRowsInStep(index));
    // Each piece starts a line of its own after the head.
    ASSERT_EQ(index.LastLine(), breaks + pieces);
    for (int n = 2; n <= index.LastLine(); ++n)
        ASSERT_EQ(index.GetLine(n), index.GetLine(n - 1) + 1) << n;
    EXPECT_TRUE(index.RowsInRecordOrder());
}

TEST(CLineIndexAppend, ManyRunsLiveLikeLoadedLinesAndGoBackWithThem)
{
    // Runs one after another, as a command's output comes, then edits of
    // appended lines, a deletion across runs and the end of all lines.
    CLineIndex index;
    FillIndex(index, { u"head"_s });
    // A record taken between the head and the runs, as an output tab's one
    // empty line and its output meet other documents' lines in the pool.
    const CLooseLine apart;
    QStringList model { u"head"_s };
    for (int run = 0; run < 300; ++run) {
        QStringList lines;
        for (int i = 0; i < 50; ++i)
            lines += u"run %1 line %2"_s.arg(run).arg(i);
        index.AppendLines(lines.join(u'\n'));
        model += lines;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNumbersAndRowsInStep(index));
    EXPECT_EQ(IndexTexts(index), model);
    // The head line came from anywhere in the pool; when the runs' records
    // follow one another (a pool with no holes before them), the rows are
    // records in order and no row array was written.
    bool recordsFollow = true;
    for (int n = 2; n <= index.LastLine(); ++n)
        recordsFollow = recordsFollow && index.GetLine(n) == index.GetLine(n - 1) + 1;
    EXPECT_EQ(index.RowsInRecordOrder(), recordsFollow);
    CRecordingSite site;
    index.GetLine(70)->InsertText(u"longer than it was loaded"_s, 3, 4, site, Recolor::Later);
    model[70].insert(3, u"longer than it was loaded"_s);
    index.GetLine(71)->SetClientData(7);
    index.PromoteRange(40, 2000, &site);
    model.remove(40, 1961);
    index.CollectLines(index.GetLine(10), index.GetLine(30));
    index.CollapseRow(10);
    ASSERT_NO_FATAL_FAILURE(ExpectNumbersAndRowsInStep(index));
    EXPECT_EQ(IndexTexts(index), model);
    index.FreeAllLines();
    EXPECT_EQ(index.LastLine(), -1);
    EXPECT_FALSE(index.Check().has_value());
}
