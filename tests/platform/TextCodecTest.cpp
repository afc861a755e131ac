/*
 * Checks how file bytes become text with a detected format, and how text becomes bytes that load
 * back as the same text. Decode and Encode are tested as exact inverses on chosen and on random
 * bytes. EncodeFile additionally refuses bytes that would load as different text, and
 * EncodeFileFaithfully moves to another format instead. FileBytesCheck must reach the same verdict
 * as EncodeFile while seeing the bytes in pieces. The rest covers the Windows-1252 table, ANSI
 * text and line ends.
 */
#include "platform/TextCodec.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace platform;
using namespace Qt::StringLiterals;
using testsupport::Bytes;

namespace {

// Each case is used in both directions: the bytes must decode to this format and text, and these
// must encode to the same bytes.
struct CodecCase {
    const char* name;
    QByteArray bytes;
    TextFormat format;
    QString text;
};

} // namespace

TEST(TextCodec, DetectsDecodesAndWritesBackEveryKindByteForByte)
{
    const QString euroPair = u"€"_s + QChar(0xD83D) + QChar(0xDE00); // with a surrogate pair
    // The cases fix the order of detection: a mark counts only if the rest fits it, then valid
    // UTF-8 is taken, and Windows-1252 is what remains. So FF FE 41, with its odd length, and EF
    // BB BF FF, which is not valid UTF-8, both load as Windows-1252 with the mark's bytes as
    // characters. Only one mark is removed; a second stays in the text as U+FEFF. A lone surrogate
    // in UTF-16 is kept as it is.
    const std::vector<CodecCase> cases = {
        { "empty", {}, { TextEncoding::Utf8, ByteOrderMark::Absent }, {} },
        { "ascii", "plain\r\ntext", { TextEncoding::Utf8, ByteOrderMark::Absent }, u"plain\r\ntext"_s },
        { "utf8", "caf\xC3\xA9", { TextEncoding::Utf8, ByteOrderMark::Absent }, u"café"_s },
        { "utf8 bom",
            "\xEF\xBB\xBF"
            "caf\xC3\xA9",
            { TextEncoding::Utf8, ByteOrderMark::Present }, u"café"_s },
        { "utf8 bom twice",
            "\xEF\xBB\xBF\xEF\xBB\xBF"
            "a",
            { TextEncoding::Utf8, ByteOrderMark::Present }, u"\uFEFFa"_s },
        { "utf16le bom", Bytes({ 0xFF, 0xFE, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE }),
            { TextEncoding::Utf16LE, ByteOrderMark::Present }, euroPair },
        { "utf16be bom", Bytes({ 0xFE, 0xFF, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00 }),
            { TextEncoding::Utf16BE, ByteOrderMark::Present }, euroPair },
        { "utf16le lone surrogate", Bytes({ 0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0x00 }),
            { TextEncoding::Utf16LE, ByteOrderMark::Present }, QString(QChar(0xD83D)) + u'A' },
        { "cp1252", "caf\xE9 \x80", { TextEncoding::Windows1252, ByteOrderMark::Absent }, u"café €"_s },
        { "overlong utf8", "\xC0\xAF", { TextEncoding::Windows1252, ByteOrderMark::Absent }, u"À¯"_s },
        { "encoded surrogate", "\xED\xA0\x80", { TextEncoding::Windows1252, ByteOrderMark::Absent },
            u"í\u00A0€"_s },
        { "truncated utf8", "a\xE2\x82", { TextEncoding::Windows1252, ByteOrderMark::Absent }, u"aâ‚"_s },
        { "bom then invalid", "\xEF\xBB\xBF\xFF", { TextEncoding::Windows1252, ByteOrderMark::Absent },
            u"ï»¿ÿ"_s },
        { "odd utf16", Bytes({ 0xFF, 0xFE, 0x41 }), { TextEncoding::Windows1252, ByteOrderMark::Absent },
            u"ÿþA"_s },
        { "unassigned cp1252", "\x81\x8D\x8F\x90\x9D", { TextEncoding::Windows1252, ByteOrderMark::Absent },
            u"\u0081\u008D\u008F\u0090\u009D"_s },
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = TextCodec::Decode(c.bytes);
        EXPECT_EQ(decoded.format, c.format);
        EXPECT_EQ(decoded.text, c.text);
        // The mark is no longer in the text, so it can only come back through the detected format.
        const auto encoded = TextCodec::Encode(decoded.text, decoded.format);
        ASSERT_TRUE(encoded.has_value());
        EXPECT_EQ(*encoded, c.bytes);
    }
}

TEST(TextCodec, AFileIsNeverWrittenInBytesThatWouldLoadAsAnotherFormat)
{
    const TextFormat ansi { TextEncoding::Windows1252, ByteOrderMark::Absent };
    const TextFormat utf8 { TextEncoding::Utf8, ByteOrderMark::Absent };
    // Each text can be encoded in its format but would load as something else. The first gives FF
    // FE 5B 41 5D 78, six bytes that read as UTF-16; without the x there are five, and the same
    // start is accepted further down.
    const struct {
        const char* name;
        QString text;
        TextFormat format;
    } refused[] = {
        // Starts with the bytes of a UTF-16 mark and has an even length.
        { "ansi like utf-16le", u"\u00ff\u00fe[A]x"_s, ansi },
        { "ansi like utf-16be", u"\u00fe\u00ffab"_s, ansi },
        // Every byte would read as UTF-8 ("\u00c3\u00a9" is the UTF-8 of an e acute).
        { "ansi like utf-8", u"caf\u00c3\u00a9"_s, ansi },
        // A leading mark would be taken for the format's own.
        { "utf-8 starting with a mark", u"\ufeffx"_s, utf8 },
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(TextCodec::EncodeFile(c.text, c.format).has_value()) << c.name;
        // As a piece of a file the text encodes; the file's start decides.
        EXPECT_TRUE(TextCodec::Encode(c.text, c.format).has_value()) << c.name;
        // A format that holds the text faithfully still works.
        const std::optional<QByteArray> bytes
            = TextCodec::EncodeFile(c.text, { TextEncoding::Utf8, ByteOrderMark::Present });
        ASSERT_TRUE(bytes) << c.name;
        // This holds for the text with a leading mark too: the file then starts with two marks,
        // and loading removes just the first.
        EXPECT_EQ(TextCodec::Decode(*bytes).text, c.text) << c.name;
    }
    // The same kinds of text whose bytes load back as they are stay writable.
    EXPECT_EQ(TextCodec::EncodeFile(u"\u00ff\u00fe[A]"_s, ansi), QByteArray("\xFF\xFE[A]"));
    // A single E9 at the end is not complete UTF-8, so these bytes load as Windows-1252 again.
    EXPECT_EQ(TextCodec::EncodeFile(u"caf\u00e9"_s, ansi), QByteArray("caf\xE9"));
    // A format the loader never reports (UTF-16 without its mark) is the user's choice.
    EXPECT_EQ(TextCodec::EncodeFile(u"a"_s, { TextEncoding::Utf16LE, ByteOrderMark::Absent }),
        QByteArray("a\0", 2));
}

TEST(TextCodec, AllAsciiWindows1252IsWrittenAsItIs)
{
    // It reads back as UTF-8, which is the same text.
    const TextFormat ansi { TextEncoding::Windows1252, ByteOrderMark::Absent };
    EXPECT_EQ(TextCodec::EncodeFile(u"plain\r\n"_s, ansi), QByteArray("plain\r\n"));
    const EncodedText kept = TextCodec::EncodeFileFaithfully(u"plain"_s, ansi);
    // The loader would report UTF-8 for these bytes, but the preferred format is kept, because the
    // text and not the format has to survive.
    EXPECT_EQ(kept.format, ansi);
}

TEST(TextCodec, AFileThatCannotHoldItsTextMovesToOneThatCan)
{
    // The preferred format is kept if the text survives it. Otherwise UTF-8 without a mark is
    // used, with a mark if the text itself starts with one, and UTF-16 for a lone surrogate, which
    // UTF-8 cannot hold. For example, U+00C3 U+00A9 in Windows-1252 is C3 A9, which would load as
    // one e acute, so that text moves to UTF-8.
    const struct {
        const char* name;
        QString text;
        TextFormat preferred;
        TextFormat used;
    } cases[] = {
        { "holds it", u"caf\u00e9"_s, { TextEncoding::Windows1252, ByteOrderMark::Absent },
            { TextEncoding::Windows1252, ByteOrderMark::Absent } },
        { "looks like utf-8", u"caf\u00c3\u00a9"_s, { TextEncoding::Windows1252, ByteOrderMark::Absent },
            { TextEncoding::Utf8, ByteOrderMark::Absent } },
        { "a character it lacks", u"\u2713"_s, { TextEncoding::Windows1252, ByteOrderMark::Absent },
            { TextEncoding::Utf8, ByteOrderMark::Absent } },
        { "starts with a mark", u"\ufeffx"_s, { TextEncoding::Utf8, ByteOrderMark::Absent },
            { TextEncoding::Utf8, ByteOrderMark::Present } },
        { "a lone surrogate", QString(QChar(0xD800)), { TextEncoding::Utf8, ByteOrderMark::Absent },
            { TextEncoding::Utf16LE, ByteOrderMark::Present } },
    };
    for (const auto& c : cases) {
        const EncodedText encoded = TextCodec::EncodeFileFaithfully(c.text, c.preferred);
        EXPECT_EQ(encoded.format, c.used) << c.name;
        EXPECT_EQ(TextCodec::Decode(encoded.bytes).text, c.text) << c.name;
    }
}

TEST(FileBytesCheck, PieceByPieceAgreesWithReadingTheBytesBack)
{
    // Random Windows-1252 texts, rich in the bytes UTF-8 and the marks are
    // made of, cut at random places (inside UTF-8 sequences too).
    std::mt19937 random(20270113);
    // Every character here exists in Windows-1252, which the assertion on the encoded text relies
    // on. 0x20AC, 0x2013 and 0x0178 become the bytes 80, 96 and 9F, which can continue a UTF-8
    // sequence.
    const char16_t alphabet[] = { u'a', u'\n', 0xC3, 0xA9, 0xE2, 0x20AC, 0x2013, 0xF0, 0x0178, 0xFF, 0xFE,
        0xEF, 0xBB, 0xBF, 0x0081, 0xC2 };
    std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    const TextFormat ansi { TextEncoding::Windows1252, ByteOrderMark::Absent };
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int i = length(random); i > 0; --i)
            text += QChar(alphabet[pick(random)]);
        const std::optional<QByteArray> encoded = TextCodec::Encode(text, ansi);
        ASSERT_TRUE(encoded);
        const QByteArray& bytes = *encoded;
        FileBytesCheck check(ansi);
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype piece = std::uniform_int_distribution<qsizetype>(1, 4)(random);
            // The last piece is cut to what is left: five bytes with pieces of 3 and 4 are added
            // as 3 and 2, and the position then passes the end and stops the loop. An empty text
            // adds no piece at all.
            check.Add(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
            at += piece;
        }
        // Really decoding the bytes gives the reference answer; the check by pieces and EncodeFile
        // must both agree with it.
        const bool same = TextCodec::Decode(bytes).text == text;
        ASSERT_EQ(check.LoadsBackAsWritten(), same) << bytes.toHex().constData();
        ASSERT_EQ(TextCodec::EncodeFile(text, ansi).has_value(), same) << bytes.toHex().constData();
        refused += same ? 0 : 1;
    }
    // Without enough refused texts the comparison would say little, as both sides would just keep
    // answering yes.
    EXPECT_GT(refused, 100) << "the texts reach the cases that read back differently";
}

TEST(TextCodec, RandomBytesSurviveLoadAndSave)
{
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    const QByteArray prefixes[] = { {}, "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF" };
    for (int round = 0; round < 5000; ++round) {
        // The prefix changes with round % 4 and the ASCII-only filling with round % 3, so all
        // twelve combinations come up.
        QByteArray bytes = prefixes[round % 4];
        const int size = length(random);
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(round % 3 == 0 ? byte(random) % 0x80 : byte(random));
        const DecodedText decoded = TextCodec::Decode(bytes);
        const auto encoded = TextCodec::Encode(decoded.text, decoded.format);
        ASSERT_TRUE(encoded.has_value()) << bytes.toHex().constData();
        // Whatever format was detected, even for bytes that are no sensible text, loading and
        // saving must not change a byte.
        ASSERT_EQ(*encoded, bytes) << bytes.toHex().constData();
    }
}

TEST(TextCodec, Windows1252TableCoversTheHighControlsRange)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // One byte gives one character here, so the byte value serves as the index into the text
    // below.
    const QString text = TextCodec::DecodeWindows1252(all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x8A], QChar(0x0160));
    EXPECT_EQ(text[0x92], QChar(0x2019));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    // From A0 upwards the byte equals the code point, unlike 80 to 9F, where most bytes have
    // characters of their own.
    EXPECT_EQ(text[0xA0], QChar(0x00A0));
    // The five unassigned bytes must survive as well, so they need characters that encode back to
    // them.
    EXPECT_EQ(TextCodec::EncodeWindows1252(text), all);
    // A character outside the table makes the whole encoding fail; no substitute is written.
    EXPECT_FALSE(TextCodec::EncodeWindows1252(u"中"_s).has_value());
    EXPECT_TRUE(TextCodec::CanEncode(u"“quoted” …"_s, TextEncoding::Windows1252));
    EXPECT_FALSE(TextCodec::CanEncode(u"Ω"_s, TextEncoding::Windows1252));
    EXPECT_FALSE(TextCodec::Encode(u"Ω"_s, { TextEncoding::Windows1252, ByteOrderMark::Absent }).has_value());
}

TEST(TextCodec, AnsiTextIsUtf8WhenValidElseWindows1252)
{
    // One invalid sequence sends the whole text to Windows-1252: in the third case E9 is not valid
    // UTF-8 there, so 80 becomes the euro sign.
    const std::pair<QByteArray, QString> cases[] = {
        { "plain", u"plain"_s },
        { "caf\xC3\xA9", u"café"_s },
        { "caf\xE9 \x80", u"café €"_s },
        { "\xEF\xBB\xBFmark", u"mark"_s }, // a UTF-8 mark is dropped
        { "\xFF\xFEm", u"\u00FF\u00FEm"_s }, // a UTF-16 mark is not looked for
        { "", u""_s },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(TextCodec::DecodeAnsi(bytes), text) << bytes.toHex().toStdString();
}

TEST(TextCodec, DetectsLineEnds)
{
    struct Case {
        QString text;
        LineEnd first;
        bool mixed;
        qsizetype crLf, lf, cr;
    };
    // CR followed by LF is one break, so "\r\r\n" counts as one CR and one CR LF, while "\n\r" is
    // two separate breaks. A text is mixed as soon as two kinds occur, and the first kind is
    // reported even if others follow.
    const std::vector<Case> cases = {
        { u"no break"_s, LineEnd::None, false, 0, 0, 0 },
        { u"a\r\nb\r\n"_s, LineEnd::CrLf, false, 2, 0, 0 },
        { u"a\nb\n"_s, LineEnd::Lf, false, 0, 2, 0 },
        { u"a\rb"_s, LineEnd::Cr, false, 0, 0, 1 },
        { u"a\nb\r\nc\rd"_s, LineEnd::Lf, true, 1, 1, 1 },
        { u"\r\r\n"_s, LineEnd::Cr, true, 1, 0, 1 },
        { u"\n\r"_s, LineEnd::Lf, true, 0, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const LineEndInfo info = TextCodec::DetectLineEnds(c.text);
        EXPECT_EQ(info.first, c.first);
        EXPECT_EQ(info.mixed, c.mixed);
        EXPECT_EQ(info.crLfCount, c.crLf);
        EXPECT_EQ(info.lfCount, c.lf);
        EXPECT_EQ(info.crCount, c.cr);
    }
    EXPECT_EQ(TextCodec::LineEndText(LineEnd::CrLf), u"\r\n");
}
