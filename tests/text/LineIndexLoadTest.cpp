#include "TextStoreTestSupport.h"
#include "text/ByteSource.h"
#include "text/LineMarker.h"
#include "text/TextHeap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::ByteOrderMark;
using platform::LineEnd;
using platform::TextEncoding;
using platform::TextFormat;

// Loading a document's lines from the bytes of a file in one pass.

namespace {

CLineLoadResult Load(CLineIndex& index, QByteArrayView bytes, TextFormat format = {})
{
    CLineLoadOptions options;
    options.format = format;
    const CLineLoadResult result = index.LoadText(bytes, options);
    const auto fault = index.Check();
    EXPECT_FALSE(fault.has_value()) << fault->toStdString();
    return result;
}

// Lines "<name>0<tail>" to "<name><count - 1><tail>", each with its break.
QByteArray Numbered(const char* name, int count, const char* tail = "")
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += name + QByteArray::number(i) + tail + '\n';
    return bytes;
}

// The bytes in pieces of 1 to `longest` bytes from a fixed seed, the same
// pieces again after a rewind, so that breaks, pairs of breaks, marks and
// sequences fall on every side of a piece's end.
class CPieceSource final : public CByteSource {
public:
    CPieceSource(QByteArrayView bytes, int longest, quint32 seed)
        : m_bytes(bytes)
        , m_longest(longest)
        , m_seed(seed)
        , m_random(seed)
    {
    }
    qint64 Size() const override { return m_bytes.size(); }
    QByteArrayView Next() override
    {
        const qsizetype size = std::min<qsizetype>(1 + m_random.bounded(m_longest), m_bytes.size() - m_at);
        const QByteArrayView piece = m_bytes.sliced(m_at, size);
        m_at += size;
        return piece;
    }
    void Rewind() override
    {
        m_at = 0;
        m_random.seed(m_seed);
    }

private:
    QByteArrayView m_bytes;
    int m_longest;
    quint32 m_seed;
    QRandomGenerator m_random;
    qsizetype m_at = 0;
};

} // namespace

TEST(CLineIndexLoad, LineBreaksSplitAsTheDocumentReadsThem)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
        bool endsWithLineEnd;
        LineEnd first;
        bool mixed;
    };
    const Case cases[] = {
        { "", { u""_s }, false, LineEnd::None, false },
        { "abc", { u"abc"_s }, false, LineEnd::None, false },
        { "a\r\nb", { u"a"_s, u"b"_s }, false, LineEnd::CrLf, false },
        { "a\r\nb\r\n", { u"a"_s, u"b"_s }, true, LineEnd::CrLf, false },
        { "a\nb\r\nc", { u"a"_s, u"b"_s, u"c"_s }, false, LineEnd::Lf, true },
        { "a\n\rb", { u"a"_s, u"b"_s }, false, LineEnd::Lf, false }, // LF CR is one break
        { "a\rb\r", { u"a"_s, u"b"_s }, true, LineEnd::Cr, false },
        { "\n\n\n", { u""_s, u""_s, u""_s }, true, LineEnd::Lf, false },
        { "\r\n\r\n\n", { u""_s, u""_s, u""_s }, true, LineEnd::CrLf, true },
        { "\n\r\n", { u""_s, u""_s }, true, LineEnd::Lf, false },
        { "\r\r\n", { u""_s, u""_s }, true, LineEnd::Cr, true },
        { QByteArray("a\0b\nc", 5), { QString(u"a\0b"_s.data(), 3), u"c"_s }, false, LineEnd::Lf, false },
        // Breaks inside the first 16 bytes and after them take the same path.
        { "0123456789abcdefghij\r\n0123456789abcdefg\nxyz",
            { u"0123456789abcdefghij"_s, u"0123456789abcdefg"_s, u"xyz"_s }, false, LineEnd::CrLf, true },
    };
    for (const Case& c : cases) {
        CLineIndex index;
        const CLineLoadResult result = Load(index, c.bytes);
        EXPECT_EQ(IndexTexts(index), c.lines) << c.bytes.toStdString();
        EXPECT_EQ(result.lineCount, c.lines.size()) << c.bytes.toStdString();
        EXPECT_EQ(result.endsWithLineEnd, c.endsWithLineEnd) << c.bytes.toStdString();
        EXPECT_EQ(result.lineEnds.first, c.first) << c.bytes.toStdString();
        EXPECT_EQ(result.lineEnds.mixed, c.mixed) << c.bytes.toStdString();
        EXPECT_EQ(index.LastRow(), index.LastLine());
    }
}

TEST(CLineIndexLoad, EncodingsGiveTheSameTextAsTheCodec)
{
    struct Case {
        QByteArray bytes;
        TextFormat format;
    };
    const QString text
        = u"plain\r\nna\u00efve caf\u00e9\n\u20acuro and \u4e2d\u6587\n\U0001D11E clef\n\ufeffmark kept"_s;
    const Case cases[] = {
        { text.toUtf8(), { TextEncoding::Utf8, ByteOrderMark::Absent } },
        { "\xEF\xBB\xBF" + text.toUtf8(), { TextEncoding::Utf8, ByteOrderMark::Present } },
        { *platform::TextCodec::Encode(text, { TextEncoding::Utf16LE, ByteOrderMark::Present }),
            { TextEncoding::Utf16LE, ByteOrderMark::Present } },
        { *platform::TextCodec::Encode(text, { TextEncoding::Utf16BE, ByteOrderMark::Absent }),
            { TextEncoding::Utf16BE, ByteOrderMark::Absent } },
        { "caf\xe9 \x80 \x81 \x9f\r\nplain \xff", { TextEncoding::Windows1252, ByteOrderMark::Absent } },
    };
    for (const Case& c : cases) {
        CLineIndex index;
        Load(index, c.bytes, c.format);
        QString expected = platform::TextCodec::Decode(c.bytes, c.format);
        expected.replace(u"\r\n"_s, u"\n"_s);
        EXPECT_EQ(IndexTexts(index), expected.split(u'\n')) << int(c.format.encoding);
        // Latin-1 lines are stored narrow, the others wide.
        for (int n = 0; n <= index.LastLine(); ++n) {
            const QString line = index.GetLine(n)->Text();
            const bool latin1
                = std::all_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() <= 0xFF; });
            EXPECT_EQ(index.GetLine(n)->IsLatin1(), latin1) << n;
        }
    }
}

TEST(CLineIndexLoad, LongLinesAndOneCharacterLinesKeepTheirLength)
{
    const QByteArray longLine(200000, 'x');
    const QByteArray wideLine = QString(70000, QChar(0x4e2d)).toUtf8();
    const QByteArray bytes = "a\n" + longLine + "\nb\n" + wideLine + "\n\nc";
    CLineIndex index;
    const CLineLoadResult result = Load(index, bytes);
    ASSERT_EQ(result.lineCount, 6);
    EXPECT_EQ(index.GetLine(0)->Length(), 1);
    EXPECT_EQ(index.GetLine(1)->Length(), 200000);
    EXPECT_EQ(index.GetLine(1)->Text(), QString::fromLatin1(longLine));
    EXPECT_EQ(index.GetLine(3)->Length(), 70000);
    EXPECT_FALSE(index.GetLine(3)->IsLatin1());
    EXPECT_EQ(index.GetLine(3)->CharAt(69999), char16_t(0x4e2d));
    EXPECT_EQ(index.GetLine(4)->Length(), 0);
    // Editing a loaded long line moves it out of the load's text and keeps its length right.
    CRecordingSite site;
    index.GetLine(1)->InsertText(u"yz"_s, 100000, 4, site, Recolor::Later);
    EXPECT_EQ(index.GetLine(1)->Length(), 200002);
    index.GetLine(1)->DeleteRange(0, 150000, site, Recolor::Later);
    EXPECT_EQ(index.GetLine(1)->Length(), 50002);
    EXPECT_EQ(index.GetLine(1)->Mid(49998, 2), u"xx"_s);
    EXPECT_EQ(index.GetLine(2)->Text(), u"b"_s);
    EXPECT_FALSE(index.Check().has_value());
    // As with line edits, the longest line widens the horizontal extent by 100.
    EXPECT_EQ(index.MaxLineLength(), 200100);
}

TEST(CLineIndexLoad, FoldStreamShapesTheLinesAsAppendingWould)
{
    QRandomGenerator random(4242);
    for (int round = 0; round < 100; ++round) {
        const int count = 1 + int(random.bounded(60));
        CLineFoldStream stream;
        QStringList texts;
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            // Flat stretches between folded ones.
            const bool flat = (i / 10) % 2 == 0;
            stream.Append(random.bounded(3) ? 1 : 0, flat ? 0 : int(random.bounded(5)) - 2);
            texts.append(u"line %1"_s.arg(i));
            bytes += texts.back().toLatin1() + (i % 3 ? "\n" : "\r\n");
        }
        CLineIndex appended;
        CLineFoldStream appendReader;
        appendReader.CopyFrom(stream);
        AppendLines(appended, texts, &appendReader);
        CLineIndex loaded;
        CLineFoldStream reader;
        reader.CopyFrom(stream);
        CLineLoadOptions options;
        options.foldStream = &reader;
        loaded.LoadText(bytes, options);
        const auto fault = loaded.Check();
        ASSERT_FALSE(fault.has_value()) << "round " << round << ": " << fault->toStdString();
        EXPECT_TRUE(reader.AtEnd()) << round;
        ASSERT_EQ(IndexTexts(loaded), texts) << round;
        EXPECT_EQ(IndexDepths(loaded), IndexDepths(appended)) << round;
        EXPECT_EQ(loaded.LastRow(), appended.LastRow()) << round;
        for (int n = 0; n < count; ++n) {
            EXPECT_EQ(loaded.GetLine(n)->IsExpanded(), appended.GetLine(n)->IsExpanded()) << round;
            EXPECT_EQ(loaded.LineToRow(n), appended.LineToRow(n)) << round;
        }
    }
}

TEST(CLineIndexLoad, OpenConversionTurnsSpacesIntoTabs)
{
    CLineIndex index;
    CLineLoadOptions options;
    options.tabWidth = 4;
    options.tabs.openConversion = true;
    index.LoadText("        x    y\n  \xc3\xa9    z\nno spaces", options);
    EXPECT_EQ(IndexTexts(index), QStringList({ u"\t\tx    y"_s, u"  \u00e9    z"_s, u"no spaces"_s }));
    options.tabs.convertEntireLine = true;
    index.LoadText("        abcd    y\n\xe2\x82\xac"
                   "bcd    y  ",
        options);
    EXPECT_EQ(IndexTexts(index),
        QStringList({ u"\t\tabcd\ty"_s,
            u"\u20ac"
            "bcd\ty  "_s }));
    EXPECT_FALSE(index.Check().has_value());
}

TEST(CLineIndexLoad, ALoadReplacesTheLinesAndReusesTheStretchItGaveBack)
{
    // Whatever earlier documents left in the pools, a load that replaces
    // another takes its room from what the first gave back: neither pool
    // hands out anything beyond where it ended after the first load, however
    // often the two loads take turns.
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "a line of the first load\n";
    CTextLinePool& pool = CTextLinePool::Instance();
    CTextHeap& heap = CTextHeap::Instance();
    CLineIndex index;
    Load(index, bytes);
    const quint64 recordsEnd = pool.HandedOutEnd();
    const quint64 textEnd = heap.HandedOutEnd();
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        Load(index, "short\ntext");
        EXPECT_EQ(IndexTexts(index), QStringList({ u"short"_s, u"text"_s }));
        Load(index, bytes);
        EXPECT_EQ(index.LastLine(), 19999);
        EXPECT_LE(pool.HandedOutEnd(), recordsEnd);
        EXPECT_LE(heap.HandedOutEnd(), textEnd);
    }
    index.FreeAllLines();
    EXPECT_EQ(index.LastLine(), -1);
    EXPECT_FALSE(index.Check().has_value());
}

// Documents loaded one after another share the record pages where one's
// records end and the next one's begin; a page numbers its records in one
// block only. Whichever document gives its lines back, loads into the room
// again or moves lines about, every line keeps its number.
TEST(CLineIndexLoad, DocumentsSharingRecordPagesKeepTheirNumbers)
{
    auto expectNumbered = [](const CLineIndex& index, const char* name, int count) {
        const auto fault = index.Check();
        ASSERT_FALSE(fault.has_value()) << name << ": " << fault->toStdString();
        ASSERT_EQ(index.LastLine(), count - 1) << name;
        for (int n = 0; n < count; ++n) {
            ASSERT_EQ(index.GetLine(n)->LineNumber(), n) << name;
            ASSERT_EQ(index.GetLine(n)->Text(), QString::fromLatin1(name) + QString::number(n)) << name;
        }
    };
    CRecordingSite site;
    CLineIndex first;
    CLineIndex second;
    CLineIndex third;
    Load(first, Numbered("a", 1500));
    Load(second, Numbered("b", 2500));
    ASSERT_NO_FATAL_FAILURE(expectNumbered(first, "a", 1500));
    ASSERT_NO_FATAL_FAILURE(expectNumbered(second, "b", 2500));
    // Lines moved within the second one's pages, then put back as they were.
    second.InsertLineAt(700, CTextLinePool::Instance().Alloc(nullptr));
    second.InsertLineAt(1900, CTextLinePool::Instance().Alloc(nullptr));
    second.PromoteRange(1900, 1900, &site);
    second.PromoteRange(700, 700, &site);
    ASSERT_NO_FATAL_FAILURE(expectNumbered(second, "b", 2500));
    // The first document's room goes to a third, larger one.
    first.FreeAllLines();
    Load(third, Numbered("c", 2200));
    ASSERT_NO_FATAL_FAILURE(expectNumbered(third, "c", 2200));
    ASSERT_NO_FATAL_FAILURE(expectNumbered(second, "b", 2500));
    // Numbering again from scratch, as a change of the fold shape does.
    third.RebuildRows();
    second.RebuildRows();
    ASSERT_NO_FATAL_FAILURE(expectNumbered(third, "c", 2200));
    ASSERT_NO_FATAL_FAILURE(expectNumbered(second, "b", 2500));
    // The first document loads again, into whatever room is left.
    Load(first, Numbered("a", 3000));
    third.FreeAllLines();
    second.InsertLineAt(2500, CTextLinePool::Instance().Alloc(nullptr));
    second.PromoteRange(2500, 2500, &site);
    ASSERT_NO_FATAL_FAILURE(expectNumbered(first, "a", 3000));
    ASSERT_NO_FATAL_FAILURE(expectNumbered(second, "b", 2500));
}

// A closed document's pages wait for the next load, which takes them as its
// own; when the wait ends, what went back is what nobody took: the lines
// loaded into the pages meanwhile keep their text and numbers.
TEST(CLineIndexLoad, ALoadIntoPagesAClosedDocumentLeftKeepsThemWhenTheWaitEnds)
{
    CLineIndex closed;
    Load(closed, Numbered("old ", 200000, " and some more text to fill the pages"));
    closed.FreeAllLines();
    CLineIndex opened;
    Load(opened, Numbered("new ", 150000, " and some more text to fill the pages"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < (CReservedMemory::IdleSeconds + 1) * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto fault = opened.Check();
    ASSERT_FALSE(fault.has_value()) << fault->toStdString();
    ASSERT_EQ(opened.LastLine(), 150000 - 1);
    for (int n = 0; n < 150000; n += 997)
        ASSERT_EQ(opened.GetLine(n)->Text(), u"new %1 and some more text to fill the pages"_s.arg(n)) << n;
    EXPECT_EQ(opened.GetLine(149999)->LineNumber(), 149999);
}

TEST(CLineIndexLoad, LinesOfALoadLiveLikeAnyOtherLines)
{
    CLineIndex index;
    Load(index, "zero\none\ntwo\nthree\nfour\nfive\n");
    CRecordingSite site;
    // Markers, runs and values hang on loaded lines as on others.
    CTextLine* two = index.GetLine(2);
    auto marker = std::make_unique<CLineMarker>(u"bookmark"_s, 2, -1);
    EXPECT_TRUE(two->AttachMarker(marker));
    two->SplitRunAt(1);
    two->SetClientData(9);
    EXPECT_EQ(two->ColorRuns().front().m_length, 1);
    // A line inserted between loaded neighbours, a fold over loaded lines, a deletion.
    CTextLine* inserted = CTextLinePool::Instance().Alloc(nullptr);
    inserted->SetText(u"inserted"_s, 4, site, Recolor::Later);
    index.InsertLineAt(3, inserted);
    index.CollectLines(index.GetLine(1), index.GetLine(4));
    index.CollapseRow(1);
    EXPECT_EQ(index.LastRow(), 3);
    EXPECT_EQ(index.GetLine(2)->FindMarker(u"bookmark"_s), index.GetLine(2)->Markers().front());
    index.PromoteRange(5, 5, &site);
    ASSERT_FALSE(index.Check().has_value()) << index.Check()->toStdString();
    EXPECT_EQ(IndexTexts(index),
        QStringList({ u"zero"_s, u"one"_s, u"two"_s, u"inserted"_s, u"three"_s, u"five"_s }));
    EXPECT_EQ(index.GetLine(2)->ClientData(), 9u);
    index.RemoveFolding();
    ASSERT_FALSE(index.Check().has_value()) << index.Check()->toStdString();
    EXPECT_EQ(IndexDepths(index), std::vector<int>(6, 0));
}

TEST(CLineIndexLoad, WithoutAFormatTheLoadFindsTheOneTheCodecWould)
{
    const QString text = u"ascii\nna\u00efve\n\u20acuro"_s;
    QByteArray late(100000, 'a');
    late += "\n\xc3\xa9 then \xe9 alone";
    const QByteArray cases[] = {
        text.toUtf8(),
        "\xEF\xBB\xBF" + text.toUtf8(),
        "\xEF\xBB\xBF"
        "caf\xe9", // a UTF-8 mark before text that is not UTF-8
        *platform::TextCodec::Encode(text, { TextEncoding::Utf16LE, ByteOrderMark::Present }),
        *platform::TextCodec::Encode(text, { TextEncoding::Utf16BE, ByteOrderMark::Present }),
        "\xFF\xFE"
        "odd", // an odd size is not UTF-16
        "na\xc3\xafve\ncaf\xe9", // the second line is not UTF-8
        late,
    };
    for (const QByteArray& bytes : cases) {
        CLineFoldStream shape;
        for (int i = 0; i < 4; ++i)
            shape.Append(i == 1 ? 0 : 1, i == 1 ? 0 : (i == 2 ? 1 : 0));
        for (const int longest : { 0, 1, 3 }) {
            // Whole, or in pieces as a file is read.
            CLineFoldStream reader;
            reader.CopyFrom(shape);
            CLineIndex index;
            CLineLoadOptions options;
            options.foldStream = &reader;
            CPieceSource pieces(bytes, std::max(longest, 1), 99);
            const CLineLoadResult result
                = longest ? index.LoadText(pieces, options) : index.LoadText(bytes, options);
            const platform::DecodedText decoded = platform::TextCodec::Decode(bytes);
            EXPECT_EQ(result.format, decoded.format) << bytes.left(40).toStdString();
            EXPECT_EQ(IndexTexts(index), decoded.text.split(u'\n')) << bytes.left(40).toStdString();
            // A second reading starts the fold stream again from its beginning.
            EXPECT_EQ(reader.Pos(), std::min(2 * result.lineCount, 8)) << bytes.left(40).toStdString();
            EXPECT_FALSE(index.Check().has_value());
        }
    }
}

TEST(CLineIndexLoad, RandomTextsSplitAsAPlainReadingOfTheDecodedText)
{
    // Breaks and wide characters at every offset of the 64-byte blocks the
    // scan reads, against the decoded text split by the same rules unit by unit.
    const QByteArray pieces[] = { "\n", "\r", "\r\n", "\n\r", "a", "bc", "defghij", "\xc3\xa9",
        "\xe2\x82\xac", "\xf0\x9d\x84\x9e", "\xe9", QByteArray(70, 'x') };
    QRandomGenerator random(2718);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        const int count = int(random.bounded(60));
        for (int i = 0; i < count; ++i) {
            // A lone 0xE9 (Windows-1252 text) only in every fourth round.
            const int piece = int(random.bounded(12));
            if (piece != 10 || round % 4 == 0)
                bytes += pieces[piece];
        }
        const platform::DecodedText decoded = platform::TextCodec::Decode(bytes);
        QStringList expected;
        bool endsWithBreak = false;
        QString line;
        const QString& text = decoded.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != u'\n' && c != u'\r') {
                line += c;
                continue;
            }
            expected.append(line);
            line.clear();
            if (i + 1 < text.size() && (text[i + 1] == u'\n' || text[i + 1] == u'\r') && text[i + 1] != c)
                ++i;
            endsWithBreak = i + 1 == text.size();
        }
        if (!endsWithBreak || text.isEmpty())
            expected.append(line);
        // Whole, and in pieces of up to 1, 2, 5 and 80 bytes.
        for (const int longest : { 0, 1, 2, 5, 80 }) {
            CLineIndex index;
            CPieceSource pieces(bytes, std::max(longest, 1), quint32(round));
            const CLineLoadResult result = longest ? index.LoadText(pieces, {}) : index.LoadText(bytes, {});
            ASSERT_FALSE(index.Check().has_value()) << round << " " << longest;
            EXPECT_EQ(result.format, decoded.format) << round << " " << longest;
            EXPECT_EQ(result.endsWithLineEnd, endsWithBreak && !text.isEmpty()) << round << " " << longest;
            ASSERT_EQ(IndexTexts(index), expected)
                << round << " " << longest << " " << bytes.toHex().toStdString();
        }
    }
}

TEST(CLineIndexLoad, ALoadedDocumentTakesItsFirstNewLinesWithoutGrowingItsRows)
{
    // Growing the rows of a long document copies all of them: the first
    // Enter after opening one must not pay for that.
    CLineIndex index;
    QByteArray bytes;
    for (int i = 0; i < 100'000; ++i)
        bytes += "line\n";
    Load(index, bytes);
    const int loadedSlots = index.LastSlot();
    CRecordingSite site;
    for (int i = 0; i < 1000; ++i) {
        CTextLine* inserted = CTextLinePool::Instance().Alloc(nullptr);
        inserted->SetText(u"new"_s, 4, site, Recolor::Later);
        index.InsertLineAt(i % 2 ? index.LastLine() + 1 : 50'000, inserted);
    }
    EXPECT_EQ(index.LastSlot(), loadedSlots);
    EXPECT_EQ(index.LastLine(), 100'999);
    ASSERT_FALSE(index.Check().has_value()) << index.Check()->toStdString();
    // A short document is not given room it would hardly use.
    CLineIndex shortDocument;
    Load(shortDocument, "a\nb\nc");
    EXPECT_EQ(shortDocument.LastSlot(), 99);
}
