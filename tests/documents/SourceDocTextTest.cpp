/*
 * Writes text files, opens them as CSourceDoc documents and checks how the text model keeps its
 * lines, markers, blocks, folds and pending scan range in step while lines come and go. Each test
 * builds its own document through Write and Open, then drives it mostly through TextModel().
 * Within a test the order matters, since later expectations count on the line shifts and markers
 * left by earlier calls. Lines and characters are numbered from 0.
 */
#include "documents/DocumentTestSupport.h"
#include "documents/SourceDoc.h"
#include "documents/TextLoader.h"
#include "text/LineFoldStream.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

using namespace Qt::StringLiterals;

// Adds three shortcuts to the document fixture: one makes a file of numbered lines, the other two
// place markers and blocks. AddMarker and AddBlock return the model's answer, so a test can expect
// a refusal as well as a success.
class SourceDocTextTest : public DocumentTest {
protected:
    CSourceDoc* Lines(int count)
    {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += "line " + QByteArray::number(i) + '\n';
        return Open(Write(u"lines.txt"_s, text));
    }
    static bool AddMarker(CSourceDoc& document, const QString& name, int line, int character, int kind,
        const QString& second = QString())
    {
        // The constructor takes the second name right after the first, while this helper has it
        // last so that plain markers can omit it. A unique_ptr cannot be copied, so AddLineMarker
        // works on this very pointer, and whatever it leaves there is freed on return.
        auto marker = std::make_unique<CLineMarker>(name, second, line, character, kind);
        return document.TextModel().AddLineMarker(marker);
    }
    static bool AddBlock(CSourceDoc& document, const QString& name, CTextPos start, CTextPos end)
    {
        // This call checks the range and clears the blocks inside it, but registers no block
        // itself. The block comes into being with the two markers below, so the call must come
        // first.
        if (!document.TextModel().AddBlockMarker(start, end))
            return false;
        // The start marker, kind 6, names its end marker as its second name; that link pairs the
        // two. The end marker, kind 8, has no second name. If the start is refused, the end is not
        // tried.
        return AddMarker(document, name, start.m_line, start.m_char, 6, name + u"-end"_s)
            && AddMarker(document, name + u"-end"_s, end.m_line, end.m_char, 8);
    }
};

// ---- markers and blocks ----

TEST_F(SourceDocTextTest, BookmarksFollowTheirLines)
{
    CSourceDoc* document = Lines(10);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(AddMarker(*document, u"b1"_s, 5, -1, -1));
    EXPECT_FALSE(AddMarker(*document, u"b1"_s, 5, -1, -1)) << "a second marker of that name on the line";
    EXPECT_FALSE(AddMarker(*document, u"b2"_s, 10, -1, -1)) << "no such line";
    document->TextModel().AddLineMarkerRef(u"b1"_s, 5, -1);
    CLineMarker record;
    ASSERT_TRUE(document->TextModel().GetLineMarker(record, u"b1"_s));
    EXPECT_EQ(record.m_active, 2);
    // Both bounds are included, so two lines go and the marker moves from 5 to 3. The insert at
    // the top then moves it to 4.
    document->TextModel().RemoveLines(1, 2);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"b1"_s), 3);
    document->TextModel().InsertLineAt(0, CTextLinePool::Instance().Alloc(nullptr));
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"b1"_s), 4);
    // Removing the marked line takes the name with it.
    document->TextModel().RemoveLines(4, 4);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"b1"_s), -1);
    EXPECT_TRUE(document->TextModel().MarkersChanged());
}

TEST_F(SourceDocTextTest, BlocksMayNotOverlapAndSwallowTheBlocksTheyContain)
{
    CSourceDoc* document = Lines(20);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->TextModel().AddBlockMarker({ 3, 2 }, { 3, 2 })) << "start equal to end";
    ASSERT_TRUE(AddBlock(*document, u"a"_s, { 2, 0 }, { 4, 0 }));
    ASSERT_TRUE(AddBlock(*document, u"b"_s, { 6, 0 }, { 8, 0 }));
    ASSERT_TRUE(AddMarker(*document, u"bookmark"_s, 10, -1, -1));
    // Five markers exist by now, two for each block and the bookmark, but this count leaves out
    // those of blocks.
    EXPECT_EQ(document->TextModel().GetLineMarkerCount(), 1);
    EXPECT_FALSE(document->TextModel().AddBlockMarker({ 3, 0 }, { 5, 0 })) << "partly inside a";
    EXPECT_FALSE(document->TextModel().AddBlockMarker({ 5, 0 }, { 7, 0 })) << "reaching into b";
    EXPECT_EQ(document->TextModel().FindBlockMarkerAt(3, 0)->m_name, u"a"_s);
    // A block is open at its start and closed at its end: for a, from (2,0) to (4,0), the position
    // (2,0) is outside and (4,0) is inside.
    EXPECT_EQ(document->TextModel().FindBlockMarkerAt(2, 0), nullptr) << "the start itself is outside";
    EXPECT_EQ(document->TextModel().FindBlockMarkerAt(4, 0)->m_name, u"a"_s) << "the end is inside";
    EXPECT_EQ(document->TextModel().FindBlockMarkerAt(5, 0), nullptr);
    // A new block around both removes them.
    ASSERT_TRUE(AddBlock(*document, u"c"_s, { 1, 0 }, { 9, 0 }));
    // A swallowed block loses both its markers, so one start and one end are looked up here.
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"a"_s), -1);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"b-end"_s), -1);
    EXPECT_EQ(document->TextModel().Blocks().size(), 1u);
    document->TextModel().RemoveAllBlockMarkers();
    EXPECT_TRUE(document->TextModel().Blocks().empty());
    EXPECT_EQ(document->TextModel().GetLineMarkerCount(), 1);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"bookmark"_s), 10);
}

TEST_F(SourceDocTextTest, OtherMarkerKindsAreKeptApartFromThePersistentOnes)
{
    CSourceDoc* document = Lines(5);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(AddMarker(*document, u"pc"_s, 2, -1, 4));
    EXPECT_TRUE(document->TextModel().PersistentMarkers().empty());
    // Kind 4 goes to a separate list, yet the lookup by name below still finds it.
    EXPECT_EQ(document->TextModel().OtherMarkers().size(), 1u);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"pc"_s), 2);
    document->TextModel().RemoveLineMarker(u"pc"_s, true);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"pc"_s), -1);
}

// ---- text access ----

TEST_F(SourceDocTextTest, TextAndItsLengthAgree)
{
    CSourceDoc* document = Open(Write(u"t.txt"_s, "alpha\nbeta\ngamma\n"));
    ASSERT_NE(document, nullptr);
    // The end position is exclusive, and lines are joined with CR LF though the file has bare line
    // feeds. The second case thus has 2 + 2 + 4 + 2 + 2 = 12 characters, and GetTextLength must
    // count both characters of each break.
    const struct {
        CTextPos from, to;
        const char16_t* text;
    } cases[] = {
        { { 0, 1 }, { 0, 4 }, u"lph" },
        { { 0, 3 }, { 2, 2 }, u"ha\r\nbeta\r\nga" },
        { { 1, 0 }, { 2, 5 }, u"beta\r\ngamma" },
        { { 0, 0 }, { 0, 0 }, u"" },
    };
    for (const auto& c : cases) {
        const QString text = document->TextModel().GetText(c.from, c.to);
        EXPECT_EQ(text, QString::fromUtf16(c.text));
        EXPECT_EQ(document->TextModel().GetTextLength(c.from, c.to), text.size());
    }
    // Blanking keeps the line breaks and turns other characters into spaces: five for "alpha",
    // then CR LF, then two for "be".
    EXPECT_EQ(document->TextModel().GetBlankedText({ 0, 0 }, { 1, 2 }), u"     \r\n  "_s);
    EXPECT_EQ(document->TextModel().GetTextLength({ 0, 0 }, { 7, 0 }), 0) << "no such line";
}

TEST_F(SourceDocTextTest, ARangeCarriesTheFoldPairsOfItsLines)
{
    CSourceDoc* document = Open(Write(u"f.txt"_s, "a\nb\nc\nd\n"));
    ASSERT_NE(document, nullptr);
    CLineFoldStream whole;
    document->TextModel().GetText({ 0, 0 }, { 3, 1 }, &whole);
    // Count gives single values, not pairs. A pair is added for each line break the range crosses,
    // here three, making 6.
    EXPECT_EQ(whole.Count(), 6) << "three pairs: the last line adds none";
    CLineFoldStream inside;
    document->TextModel().GetText({ 0, 1 }, { 1, 0 }, &inside);
    ASSERT_EQ(inside.Count(), 2);
    int expanded = 0;
    // Both variables start with values other than the expected ones, so the checks prove that
    // ReadNext wrote them.
    int step = -1;
    inside.ReadNext(expanded, step);
    EXPECT_EQ(expanded, 1);
    EXPECT_EQ(step, 0);
    CLineFoldStream oneLine;
    document->TextModel().GetText({ 1, 0 }, { 1, 1 }, &oneLine);
    EXPECT_EQ(oneLine.Count(), 0);
}

TEST_F(SourceDocTextTest, ThePendingScanRangeFollowsInsertsAndScans)
{
    CSourceDoc* document = Lines(10);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->TextModel().IsLinePending(0)) << "nothing is scanned after a load";
    for (int line = 0; line < 10; ++line)
        document->TextModel().MarkLineScanned(line);
    EXPECT_EQ(document->TextModel().ScannedTo(), 9);
    EXPECT_FALSE(document->TextModel().IsLinePending(5));
    document->TextModel().InsertLineAt(5, CTextLinePool::Instance().Alloc(nullptr));
    // The insert shifts the scanned mark from 9 to 10 and leaves just the new line pending.
    EXPECT_EQ(document->TextModel().ScannedTo(), 10);
    EXPECT_TRUE(document->TextModel().IsLinePending(5));
    EXPECT_FALSE(document->TextModel().IsLinePending(6));
    document->TextModel().MarkLineScanned(5);
    // An empty pending range is expressed as a start beyond the end.
    EXPECT_GT(document->TextModel().ScanStart(), document->TextModel().ScanEnd()) << "nothing pending";
    document->TextModel().WidenScanRange(3);
    document->TextModel().WidenScanRange(7);
    document->TextModel().RemoveLines(2, 4);
    EXPECT_EQ(document->TextModel().ScanStart(), 2);
    EXPECT_EQ(document->TextModel().ScanEnd(), 4);
    EXPECT_EQ(document->TextModel().ScannedTo(), 7);
}

TEST_F(SourceDocTextTest, AFileOfManyReadPiecesOpensAsTheWholeTextWould)
{
    // The file is read a piece at a time: a CR LF split by a piece's end, a
    // character of two bytes split by the next one, a line longer than a
    // piece, and a byte that is not UTF-8 only in the last piece (the text is
    // then read again as Windows-1252).
    const qint64 piece = CFileByteSource::PieceBytes;
    // The CR is the last byte of the first piece and the LF the first byte of the second. They
    // must still count as one line break.
    QByteArray utf8 = QByteArray(piece - 1, 'a') + "\r\n";
    utf8 += QByteArray(piece - utf8.size() - 1, 'b') + "\xc3\xa9\n";
    utf8 += QByteArray(piece + piece / 2, 'c') + "\nlast";
    // A lone 0xE9 at the very end opens a UTF-8 sequence that never completes, so the bytes fail
    // as UTF-8 only there.
    const QByteArray latin = utf8 + "\n\xe9";
    for (const QByteArray& bytes : { utf8, latin }) {
        // The size in the name keeps the two files apart, as the second is two bytes longer.
        CSourceDoc* document = Open(Write(u"pieces-%1.txt"_s.arg(bytes.size()), bytes));
        ASSERT_NE(document, nullptr);
        // The expected lines come from decoding all the bytes in one go, so a difference points to
        // the reading in pieces.
        QString text = platform::TextCodec::Decode(bytes).text;
        text.replace(u"\r\n"_s, u"\n"_s);
        const QStringList expected = text.split(u'\n');
        ASSERT_EQ(document->TextModel().LineCount(), expected.size());
        for (int n = 0; n < expected.size(); ++n)
            EXPECT_EQ(document->TextModel().GetLine(n)->Text(), expected[n]) << n;
    }
}

TEST_F(SourceDocTextTest, TheChecksumOfAnEmptyDocumentIsTheStepOfOneLineFeed)
{
    CSourceDoc* document = Open(Write(u"empty.txt"_s, ""));
    ASSERT_NE(document, nullptr);
    // An empty document still has one line, which feeds a single 0x0A into the checksum, not CR
    // LF. The loop is the bitwise step of the reflected CRC-32, started from all ones; the usual
    // final inversion is not applied.
    quint32 crc = 0xFFFFFFFFu ^ 0x0Au;
    for (int k = 0; k < 8; ++k)
        crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    EXPECT_EQ(document->ComputeTextCrc(), crc);
    CSourceDoc* other = Open(Write(u"other.txt"_s, "x"));
    EXPECT_NE(other->ComputeTextCrc(), crc);
}

TEST_F(SourceDocTextTest, ResetContentsLeavesOneEmptyLine)
{
    CSourceDoc* document = Lines(5);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(AddMarker(*document, u"m"_s, 3, -1, -1));
    document->ResetContents();
    EXPECT_EQ(document->TextModel().LineCount(), 1);
    EXPECT_EQ(document->TextModel().GetLine(0)->Length(), 0);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"m"_s), -1);
    // Check returns an optional that stays empty when the line index is consistent.
    EXPECT_FALSE(document->TextModel().LineIndex().Check().has_value());
}

TEST_F(SourceDocTextTest, ABlockWhoseEndIsAnotherBlocksStartGoesCleanly)
{
    // Only a damaged side file says this; removing such blocks must not touch
    // a marker twice.
    CSourceDoc* document = Lines(12);
    ASSERT_NE(document, nullptr);
    // These calls bypass AddBlockMarker so that b can be both the end of a and the start of a
    // block of its own.
    ASSERT_TRUE(AddMarker(*document, u"a"_s, 2, 0, 6, u"b"_s));
    ASSERT_TRUE(AddMarker(*document, u"b"_s, 4, 0, 6, u"b-end"_s));
    ASSERT_TRUE(AddMarker(*document, u"b-end"_s, 6, 0, 8));
    ASSERT_EQ(document->TextModel().Blocks().size(), 2u);
    EXPECT_TRUE(document->TextModel().AddBlockMarker({ 1, 0 }, { 8, 0 }));
    // Both old blocks lie within the new range and are gone; none replaces them, because no
    // markers were added for it.
    EXPECT_TRUE(document->TextModel().Blocks().empty());
    EXPECT_TRUE(document->TextModel().PersistentMarkers().empty());
    ASSERT_TRUE(AddMarker(*document, u"a"_s, 2, 0, 6, u"b"_s));
    // This time b-end is absent, so the removal also meets a block whose end marker does not
    // exist.
    ASSERT_TRUE(AddMarker(*document, u"b"_s, 4, 0, 6, u"b-end"_s));
    document->TextModel().RemoveAllBlockMarkers();
    EXPECT_TRUE(document->TextModel().PersistentMarkers().empty());
    EXPECT_FALSE(document->TextModel().LineIndex().Check().has_value());
}
