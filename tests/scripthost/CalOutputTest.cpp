// How an output destination turns the pieces a generated program writes
// into lines: command-only lines vanish, calls and #indent indent the lines
// they produce, and the destination's line end is used.

#include "scripthost/cal/CalOutput.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A text and the code it is appended with. The code decides whether the text is output, opens or
// changes an indentation, or trims what came before.
struct Piece {
    const char16_t* text;
    int code;
};

// A sequence of pieces and the whole text they must render to; the name also becomes part of the
// test's name.
struct LineRuleCase {
    const char* name;
    std::vector<Piece> pieces;
    const char16_t* expected; // rendered with "\n"
};

class CalOutputLines : public ::testing::TestWithParam<LineRuleCase> { };

TEST_P(CalOutputLines, RendersTheLinesThatRemain)
{
    // Every case starts with a fresh output without a path; its text is only rendered, not written
    // to a file.
    CCALOutput output(QString(), CalOutputFlag::Variable);
    for (const Piece& piece : GetParam().pieces)
        output.Append(QString::fromUtf16(piece.text), piece.code);
    EXPECT_EQ(output.Render(u"\n"_s).toStdString(), QString::fromUtf16(GetParam().expected).toStdString());
}

// In CallIndentsItsFurtherLines the text with -6 is not output; its four columns indent the lines
// after the current one until -7 ends the call. A -8 with a sign changes that width, 4 - 2 = 2,
// and without one sets it, so that the outer calls no longer count. A width of 2 - 4 = -2 takes up
// to two leading blanks away, and "   b" becomes " b".
const LineRuleCase lineRuleCases[] = {
    { "BlanksAndACommandVanish", { { u"  ", -29 }, { u"\n", -3 } }, u"" },
    { "TextBeforeACommandStays", { { u"a", -1 }, { u"", -29 }, { u"\n", -3 } }, u"a\n" },
    { "ALineWithoutCommandStaysEvenWhenBlank", { { u"\n", -3 }, { u"  \n", -3 } }, u"\n  \n" },
    { "ReferencesAreNotCommands", { { u"", -5 }, { u"\n", -3 } }, u"\n" },
    { "OnlyTheCommandLineVanishes", { { u"one\n", -3 }, { u"", -29 }, { u"\n", -3 }, { u"two\n", -3 } },
        u"one\ntwo\n" },
    { "CallIndentsItsFurtherLines",
        { { u"abc ", -16 }, { u"abc ", -6 }, { u"x\n", -3 }, { u"y\n", -3 }, { u"", -7 }, { u"z\n", -3 } },
        u"abc x\n    y\nz\n" },
    { "IndentMinusChangesTheCall", { { u"    ", -6 }, { u"-2", -8 }, { u"a\n", -3 }, { u"b\n", -3 } },
        u"a\n  b\n" },
    { "IndentSetStopsOuterCalls",
        { { u"  ", -6 }, { u"    ", -6 }, { u"1", -8 }, { u"a\n", -3 }, { u"b\n", -3 } }, u"a\n b\n" },
    { "NegativeIndentationRemovesLeadingBlanks",
        { { u"  ", -6 }, { u"-4", -8 }, { u"a\n", -3 }, { u"   b\n", -3 } }, u"a\n b\n" },
    { "TrimWithoutTextRemovesOneBlank", { { u"x ", -1 }, { u"", -9 } }, u"x" },
    { "TrimRemovesTheGivenEnding", { { u"x, ", -1 }, { u", ", -9 } }, u"x" },
    { "IndentWithoutACallDoesNothing", { { u"+4", -8 }, { u"a\n", -3 }, { u"b\n", -3 } }, u"a\nb\n" },
    { "TextAfterTheLastLineEndHasNoLineEnd", { { u"a\n", -3 }, { u"b", -1 } }, u"a\nb" },
    // Finished lines are kept rendered; the last one stays open to a trim
    // that follows a vanished line.
    { "TrimAfterAVanishedLineReachesTheLineBefore",
        { { u"one\n", -3 }, { u"two\n", -3 }, { u"three \n", -3 }, { u"", -29 }, { u"\n", -3 }, { u"\n", -9 },
            { u"x\n", -3 } },
        u"one\ntwo\nthree\nx\n" },
};

// GoogleTest accepts only letters, digits and underscores in these names and needs each to be
// unique, which new cases have to keep to.
INSTANTIATE_TEST_SUITE_P(BlankLineAndIndentationRules, CalOutputLines, ::testing::ValuesIn(lineRuleCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CCALOutput, FileDestinationWritesItsLineEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_s);
    // Without a line end flag the file gets CR LF. All three rounds write the same path, so each
    // also has to replace the content of the one before.
    for (const auto& [flags, expected] : { std::pair { CalOutputFlag::Lf, "x\n" }, std::pair { 0, "x\r\n" },
             std::pair { CalOutputFlag::Cr, "x\r" } }) {
        CCALOutput output(path, flags);
        output.Append(u"x\n"_s, -3);
        // WriteFile returns an error text, so an empty result means success.
        EXPECT_FALSE(output.WriteFile().has_value());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), expected);
    }
}

TEST(CCALOutput, ALongOutputKeepsEveryLineRuleAndLineEnd)
{
    // Enough lines that finished ones are put aside many times over, with
    // trims and vanishing command lines all along, rendered with each line
    // end and written with the file's own.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"long.txt"_s);
    CCALOutput output(path, CalOutputFlag::Lf);
    QString expected;
    for (int row = 0; row < 1000; ++row) {
        output.Append(u"row %1 "_s.arg(row), -1);
        // The trim takes away the blank that ends the row's text: row 3 gives "row 3", row 4 keeps
        // "row 4 ".
        if (row % 3 == 0)
            output.Append(QString(), -9);
        output.Append(u"\n"_s, -3);
        // A blank, a command and a line end make a line that vanishes, so nothing is added to the
        // expected text for it.
        if (row % 5 == 0) {
            output.Append(u"  "_s, -29);
            output.Append(u"\n"_s, -3);
        }
        expected += u"row %1"_s.arg(row) + (row % 3 == 0 ? u""_s : u" "_s) + u"\n"_s;
    }
    // The last piece has no line end, and none may be added to it.
    output.Append(u"tail"_s, -1);
    expected += u"tail"_s;
    EXPECT_EQ(output.Render(u"\n"_s), expected);
    // Rendering does not use up the lines: the second call and the file written afterwards still
    // hold the whole output.
    EXPECT_EQ(output.Render(u"\r\n"_s), QString(expected).replace(u"\n"_s, u"\r\n"_s));
    ASSERT_FALSE(output.WriteFile().has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected);
}

TEST(CCALOutput, AppendKeepsTheFileAndAddsAtItsEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_s);
    // The first round finds no file and creates it, the second adds to it. Each uses an output of
    // its own, so the first line can only come from the file.
    for (int round = 0; round < 2; ++round) {
        CCALOutput output(path, CalOutputFlag::Append | CalOutputFlag::Lf);
        output.Append(u"line\n"_s, -3);
        ASSERT_FALSE(output.WriteFile().has_value());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "line\nline\n");
}

TEST(CCALOutput, AReadOnlyFileIsReportedAndLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"locked.txt"_s);
    {
        // The inner block closes the file, so that its content is on disk before the permissions
        // are taken away.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    CCALOutput output(path, 0);
    output.Append(u"new text\n"_s, -3);
    const std::optional<QString> error = output.WriteFile();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old content is still there, so the refusal must come before the file is emptied.
    EXPECT_EQ(file.readAll().toStdString(), "kept");
}

TEST(CCALOutput, AFileThatCannotBeCreatedIsReported)
{
    QTemporaryDir dir;
    // Neither of the two folders exists, and WriteFile does not create them; it reports the path
    // instead.
    CCALOutput output(dir.filePath(u"missing/folder/out.txt"_s), 0);
    output.Append(u"text\n"_s, -3);
    const std::optional<QString> error = output.WriteFile();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(u"missing/folder/out.txt"_s));
}

} // namespace

namespace {

// An #indent that would take a call's indentation beyond what a line may
// have is refused and changes nothing, also where repeated changes would
// have run over the range of a number; calls nested in calls whose texts
// before them add up beyond it refuse the line that would take it.
TEST(CCALOutput, IndentationBeyondTheLimitIsRefused)
{
    const QString limit = QString::number(CCALOutput::MaxIndentation);
    CCALOutput output(QString(), CalOutputFlag::Variable);
    // The call starts with two columns, so adding the limit less two reaches the limit exactly,
    // which is still allowed. One more is refused.
    output.Append(u"ab"_s, -6);
    EXPECT_FALSE(output.Append(u"+"_s + QString::number(CCALOutput::MaxIndentation - 2), -8));
    EXPECT_EQ(output.Append(u"+1"_s, -8).value_or(QString()).toStdString(),
        ("An indentation of " + std::to_string(CCALOutput::MaxIndentation + 1) + " columns is more than the "
            + limit.toStdString() + " a generated line may have"));
    // Each change is refused by itself. Two of the large ones added up would be 4000000000, beyond
    // a signed 32-bit number, and the negative one shows that the limit holds downwards as well.
    for (const char16_t* change : { u"+2000000000", u"+2000000000", u"2000000000", u"-30000" })
        EXPECT_TRUE(output.Append(QString::fromUtf16(change), -8).has_value())
            << QString::fromUtf16(change).toStdString();
    output.Append(u"a\n"_s, -3);
    output.Append(u"b\n"_s, -3);
    // The first line is the one the call stands in and gets no indentation. The second has exactly
    // the limit, so none of the refused changes left a trace.
    EXPECT_EQ(output.Render(u"\n"_s), u"a\n"_s + QString(CCALOutput::MaxIndentation, u' ') + u"b\n"_s);

    CCALOutput nested(QString(), CalOutputFlag::Variable);
    // One such call fits, two do not: with a limit of 100 each would be 51 columns, together 102.
    const QString before(CCALOutput::MaxIndentation / 2 + 1, u' ');
    nested.Append(before, -6);
    nested.Append(before, -6);
    EXPECT_FALSE(nested.Append(u"a\n"_s, -3));
    // The nested calls themselves are accepted; the error comes with the first line that would
    // need both indentations, and that line is left out.
    EXPECT_TRUE(nested.Append(u"b\n"_s, -3).has_value());
    // Ends the inner call only, so the next line is indented by the outer one and fits again.
    nested.Append(QString(), -7);
    EXPECT_FALSE(nested.Append(u"c\n"_s, -3));
    EXPECT_EQ(nested.Render(u"\n"_s), u"a\n"_s + before + u"c\n"_s);
}

} // namespace
