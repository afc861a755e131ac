// How the VM debug session finds sources and lines, and how its window
// writes values.

#include "debuggers/msj/MSJSourceLines.h"
#include "debuggers/msj/MSJValueFormat.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failed
// open is recorded as a fatal failure, but the calling test goes on to its next line.
void Touch(const QString& path)
{
    // QFile creates the file but not its folders, so a and a/b have to exist before the open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FindMSJSourceFile, LooksInTheFoldersInTheirOrder)
{
    QTemporaryDir first, second;
    Touch(first.filePath(u"a/b/Shown.java"_s));
    Touch(second.filePath(u"a/b/Shown.java"_s));
    Touch(second.filePath(u"a/b/Other.java"_s));
    // A missing folder comes first, and the other two end in a backslash and a slash. The search
    // has to pass over the missing one and still give paths equal to filePath(), with neither a
    // doubled nor a foreign separator.
    const QStringList folders { u"/no/such/folder"_s, first.path() + u'\\', second.path() + u'/' };
    struct Case {
        QString className;
        std::optional<QString> found;
    };
    // Shown lies in both folders, so the answer must come from the first; Other lies in the second
    // alone, so the search must go on past a folder without it. For a.b.Other$Inner$1 the part
    // from the first dollar sign is dropped, which leaves a/b/Other.java. The name with a colon
    // finds nothing although a.b.Shown exists.
    const Case cases[] = {
        { u"a.b.Shown"_s, first.filePath(u"a/b/Shown.java"_s) },
        { u"a.b.Other"_s, second.filePath(u"a/b/Other.java"_s) },
        { u"a.b.Other$Inner$1"_s, second.filePath(u"a/b/Other.java"_s) },
        { u"a.b.Missing"_s, std::nullopt },
        { u"C:a.b.Shown"_s, std::nullopt },
        { QString(), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindMSJSourceFile(c.className, folders), c.found) << c.className.toStdString();
}

TEST(MSJLineTables, LinesStepsAndBreakpointsFollowTheRows)
{
    // Lines 3, 4 and 5 start at 0, 4 and 9; a loop brings line 4 back at 12.
    const std::vector<CVmLineEntry> table { { 0, 3 }, { 4, 4 }, { 9, 5 }, { 12, 4 } };
    struct Case {
        std::uint16_t position;
        int line;
        std::optional<std::pair<std::uint16_t, std::uint16_t>> step;
    };
    // A position belongs to the last row that starts at or before it. Position 6 lies between the
    // rows at 4 and 9, so its line is 4; its step runs from 6 itself to 8, one before the next
    // row, both ends included. With no next row the end is 65535, the largest 16-bit value.
    const Case cases[] = {
        { 0, 3, std::pair<std::uint16_t, std::uint16_t> { 0, 3 } },
        { 6, 4, std::pair<std::uint16_t, std::uint16_t> { 6, 8 } }, // inside a line: the rest of it
        { 9, 5, std::pair<std::uint16_t, std::uint16_t> { 9, 11 } },
        // The last row: its line runs to the method's end, a call in it included.
        { 12, 4, std::pair<std::uint16_t, std::uint16_t> { 12, 65535 } },
        { 20, 4, std::pair<std::uint16_t, std::uint16_t> { 20, 65535 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MSJLineForPosition(table, c.position), c.line) << c.position;
        EXPECT_EQ(LineStepRange(table, c.position), c.step) << c.position;
    }
    EXPECT_EQ(CodePositionForLine(table, 4), 4);
    EXPECT_EQ(CodePositionForLine(table, 1), 0); // before the method: its first line
    EXPECT_EQ(CodePositionForLine(table, 6), std::nullopt);
    EXPECT_TRUE(MethodSpansLine(table, 5));
    EXPECT_FALSE(MethodSpansLine(table, 6));

    const std::vector<CVmLineEntry> oneRow { { 0, 7 } };
    EXPECT_EQ(MSJLineForPosition(oneRow, 0), 7);
    EXPECT_EQ(CodePositionForLine(oneRow, 7), 0);
    // An empty table still gives a line, 1, while a step range and a breakpoint position have no
    // such fallback.
    EXPECT_EQ(MSJLineForPosition({}, 5), 1);
    EXPECT_EQ(LineStepRange({}, 5), std::nullopt);
    EXPECT_EQ(CodePositionForLine({}, 1), std::nullopt);
}

TEST(FormatMSJValue, EachTypeInEachMode)
{
    using M = MSJDisplayMode;
    struct Case {
        VmPrimitive value;
        M mode;
        QString text;
    };
    // The casts choose which type the VmPrimitive holds, and the type decides the text. In hex,
    // zero is 00 without a prefix, signed bytes and shorts are widened to 32 bits with their sign,
    // so -1 gives 0xffffffff, and a character keeps four digits. Floating-point values show their
    // IEEE 754 bits: 1.0 has the biased exponent 1023, hence 0x3ff followed by zeros. A double has
    // no character form and gives an empty text.
    const Case cases[] = {
        { true, M::Chr, u"true"_s },
        { false, M::NotChosen, u"false"_s },
        { true, M::Dec, u"1"_s },
        { false, M::Hex, u"00"_s },
        { true, M::Hex, u"0x01"_s },
        { std::int8_t(65), M::Chr, u"\"A\""_s },
        { std::int8_t(-1), M::Dec, u"-1"_s },
        { std::int8_t(-1), M::Hex, u"0xffffffff"_s },
        { char16_t(u'\u00e9'), M::Chr, u"\"\u00e9\""_s },
        { char16_t(65), M::Dec, u"65"_s },
        { char16_t(65), M::Hex, u"0x0041"_s },
        { 0.1, M::Dec, u"0.1"_s },
        { 1.0, M::Hex, u"0x3ff0000000000000"_s },
        { 1.0, M::Chr, QString() },
        { 1.5f, M::Dec, u"1.5"_s },
        { 1.0f, M::Hex, u"0x3f800000"_s },
        { std::int32_t(-2), M::Dec, u"-2"_s },
        { std::int32_t(255), M::Hex, u"0x000000ff"_s },
        { std::numeric_limits<std::int64_t>::max(), M::Dec, u"9223372036854775807"_s },
        { std::int64_t(-1), M::Hex, u"0xffffffffffffffff"_s },
        { std::int16_t(-1), M::Dec, u"-1"_s },
        { std::int16_t(-1), M::Hex, u"0xffffffff"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMSJValue(c.value, c.mode), c.text) << c.text.toStdString();
}

TEST(FormatMSJValue, SeveralValues)
{
    using M = MSJDisplayMode;
    // Characters and bytes are joined inside one pair of quotes, whereas booleans in the same mode
    // stay words with commas between them.
    EXPECT_EQ(FormatMSJValues({ char16_t(u'h'), char16_t(u'i') }, M::Chr), u"\"hi\""_s);
    EXPECT_EQ(FormatMSJValues({ std::int8_t(79), std::int8_t(75) }, M::Chr), u"\"OK\""_s);
    EXPECT_EQ(FormatMSJValues({ true, false, true }, M::Chr), u"true, false, true"_s);
    // The values are formatted one by one, so the zero has no prefix even beside a value that has
    // one.
    EXPECT_EQ(FormatMSJValues({ std::int32_t(1), std::int32_t(0) }, M::Hex), u"0x00000001, 00000000"_s);
    EXPECT_EQ(FormatMSJValues({ char16_t(65), char16_t(66) }, M::Dec), u"65, 66"_s);
}
