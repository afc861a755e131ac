/*
 * Checks how ParseErrorLine turns one line of tool output into a CErrorLineTarget, which holds a
 * path, a way to show the place, a line and two positions, or into nothing. Two tests run tables
 * of written-out lines that name files made in a temporary folder. A third compiles broken sources
 * with gcc and javac, so both must be installed; CompilerLines gathers their output and Targets
 * keeps what the parser accepts. The last test passes a folder as second argument, against which
 * relative names are resolved.
 */
#include "tools/ErrorLine.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using testsupport::WriteFile;

// What a compiler writes to its error stream for a file in `folder`.
QStringList CompilerLines(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Compilers report on the error stream, while readAll reads standard output by default;
    // merged, both arrive in one read. The mode counts for the next start, so it has to be set
    // before it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program cannot be started, so a missing compiler fails here with its
    // name. The limit is in milliseconds: two minutes.
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    // The sources are broken on purpose, so an exit code of 0 means that the compiler never saw
    // the errors the test is about.
    EXPECT_NE(process.exitCode(), 0);
    return QString::fromUtf8(process.readAll()).split(u'\n');
}

// The lines of the output that lead somewhere.
std::vector<CErrorLineTarget> Targets(const QStringList& lines)
{
    std::vector<CErrorLineTarget> targets;
    for (const QString& line : lines) {
        // The order of the output is kept, so targets[0] is the first place the compiler names.
        if (std::optional<CErrorLineTarget> target = ParseErrorLine(line))
            targets.push_back(*target);
    }
    return targets;
}

} // namespace

TEST(ParseErrorLine, FormsOfTheProgramAndOfTools)
{
    // The files are really made because a bare name leads somewhere only if it exists, as the
    // /no/such/file.c row shows. The quoted File form is expected to be accepted for /a.js, which
    // the test does not make.
    QTemporaryDir dir;
    const QString java = dir.filePath(u"A.java"_s);
    const QString c = dir.filePath(u"x.c"_s);
    WriteFile(java, "class A {}\n");
    WriteFile(c, "int x;\n");
    using Show = CErrorLineTarget::Show;
    struct Case {
        QString line;
        std::optional<CErrorLineTarget> expected;
    };
    const Case cases[] = {
        { u"File \"/a.js\" Line 7: missing ;"_s, CErrorLineTarget { u"/a.js"_s, Show::Line, 7, {}, {} } },
        { u"File \"/a.js\" Line 12:5:12:9 : text"_s,
            CErrorLineTarget { u"/a.js"_s, Show::Range, 12, { 11, 5 }, { 11, 9 } } },
        { u"File \"/a.js\" Line 7-9 : text"_s, CErrorLineTarget { u"/a.js"_s, Show::Line, 7, {}, {} } },
        { u"File missing quotes"_s, std::nullopt },
        { u"    [javac] "_s + java + u":15: error"_s, CErrorLineTarget { java, Show::Line, 15, {}, {} } },
        { java + u":3:5:3:9"_s, CErrorLineTarget { java, Show::Columns, 3, { 3, 5 }, { 3, 10 } } },
        { java + u":3:5"_s, std::nullopt },
        { java + u":0"_s, std::nullopt },
        { java + u"(12)"_s, CErrorLineTarget { java, Show::Line, 12, {}, {} } },
        { java + u"(x)"_s, std::nullopt },
        { c + u"(0) : warning"_s, CErrorLineTarget { c, Show::Line, 0, {}, {} } },
        { c + u":0: warning"_s, CErrorLineTarget { c, Show::Line, 0, {}, {} } },
        // gcc's column (from 1) becomes the caret's display column (from 0).
        { c + u":4:7: warning: f (a, b)"_s, CErrorLineTarget { c, Show::Columns, 4, { 4, 6 }, { 4, 6 } } },
        { u"no dot at all"_s, std::nullopt },
        { u"Step 1. Done"_s, std::nullopt },
        { u"/no/such/file.c:3:1: error: x"_s, std::nullopt },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseErrorLine(test.line), test.expected) << test.line.toStdString();
}

// A number beyond an int, a range that starts before the first line and a
// negative line or column are refused alike in every form; the largest
// numbers that fit still lead where they say.
TEST(ParseErrorLine, NumbersOutOfRangeAreRefusedInEveryForm)
{
    QTemporaryDir dir;
    const QString java = dir.filePath(u"A.java"_s);
    const QString c = dir.filePath(u"x.c"_s);
    WriteFile(java, "class A {}\n");
    WriteFile(c, "int x;\n");
    using Show = CErrorLineTarget::Show;
    // The end column is stored one past the column named, so 2147483646 is the largest that fits
    // and becomes Max; 2147483647 would overflow and is refused.
    constexpr int Max = std::numeric_limits<int>::max();
    struct Case {
        QString line;
        std::optional<CErrorLineTarget> expected;
    };
    const Case cases[] = {
        { java + u":1:1:1:2147483647"_s, std::nullopt },
        { java + u":1:1:1:2147483646"_s, CErrorLineTarget { java, Show::Columns, 1, { 1, 1 }, { 1, Max } } },
        { java + u":2147483648"_s, std::nullopt },
        { java + u":99999999999: error"_s, std::nullopt },
        { java + u":1:-3:1:4"_s, std::nullopt },
        { java + u":0:1:1:1"_s, std::nullopt },
        { java + u"(3000000000)"_s, std::nullopt },
        { java + u"(2147483647)"_s, CErrorLineTarget { java, Show::Line, Max, {}, {} } },
        { u"File \"/a.js\" Line 0:1:1:0"_s, std::nullopt },
        { u"File \"/a.js\" Line 4294967297: text"_s, std::nullopt },
        { u"File \"/a.js\" Line 1:1:1:2147483648"_s, std::nullopt },
        { u"File \"/a.js\" Line 0: text"_s, CErrorLineTarget { u"/a.js"_s, Show::Line, 0, {}, {} } },
        { c + u":-5:1:1:1"_s, std::nullopt },
        { c + u":-5"_s, std::nullopt },
        { c + u": 1:1:-2:1"_s, std::nullopt },
        { c + u": 0:0:0:0"_s, CErrorLineTarget { c, Show::Columns, 0, { 0, 0 }, { 0, 1 } } },
        { java + u":1:1:-2:1"_s, std::nullopt },
        { c + u"(2147483648) : warning"_s, std::nullopt },
        { c + u":2147483648:1: warning"_s, std::nullopt },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseErrorLine(test.line), test.expected) << test.line.toStdString();
}

TEST(ParseErrorLine, RealGccAndJavacOutput)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(u"broken.c"_s), "int main(void)\n{\n    int x = ;\n    return y;\n}\n");
    // The compilers name the files as they were given: here with their folders.
    std::vector<CErrorLineTarget> targets = Targets(CompilerLines(
        u"gcc"_s, { u"-c"_s, dir.filePath(u"broken.c"_s), u"-o"_s, u"/dev/null"_s }, dir.path()));
    // Ends the test here if the output gave too little, as targets[0] must not be read from an
    // empty vector.
    ASSERT_GE(targets.size(), 2U);
    EXPECT_EQ(targets[0].path, dir.filePath(u"broken.c"_s));
    std::vector<int> lines;
    for (const CErrorLineTarget& target : targets)
        lines.push_back(target.line);
    // Looked up by line and not by index, since a compiler may add notes or further errors between
    // the two.
    EXPECT_NE(std::find(lines.begin(), lines.end(), 3), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), 4), lines.end());
    // "    int x = ;": the error stands at the ';', column 13 as gcc counts.
    const auto atSemicolon = std::find_if(
        targets.begin(), targets.end(), [](const CErrorLineTarget& target) { return target.line == 3; });
    ASSERT_NE(atSemicolon, targets.end());
    EXPECT_EQ(atSemicolon->show, CErrorLineTarget::Show::Columns);
    // Four spaces and "int x = " make twelve characters before the ';', hence column 12 counted
    // from 0.
    EXPECT_EQ(atSemicolon->from, CTextPos(3, 12));

    WriteFile(
        dir.filePath(u"Broken.java"_s), "class Broken {\n    void f() {\n        int x = y;\n    }\n}\n");
    targets = Targets(
        CompilerLines(u"javac"_s, { u"-d"_s, dir.path(), dir.filePath(u"Broken.java"_s) }, dir.path()));
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets[0].path, dir.filePath(u"Broken.java"_s));
    EXPECT_EQ(targets[0].line, 3);
}

// A command names files relative to the folder it ran in, which need not be
// the program's current folder by the time its lines are followed.
TEST(ParseErrorLine, RelativeNamesAreTheCommandFolders)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    for (const QString& name : { u"broken.c"_s, u"A.java"_s }) {
        WriteFile(dir.filePath(name), "x\n");
        // A file of the same name where the program stands is the wrong one.
        WriteFile(elsewhere.filePath(name), "x\n");
    }
    // The current folder belongs to the whole process, so later tests would inherit the change.
    // The checks in the loop are EXPECTs, which carry on after a failure, so the line that puts
    // the folder back is still reached.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    using Show = CErrorLineTarget::Show;
    const QString c = dir.filePath(u"broken.c"_s);
    const QString java = dir.filePath(u"A.java"_s);
    // Each accepted relative name must come out as the full path in dir, "./" removed. missing.c
    // is in neither folder and leads nowhere.
    const std::pair<QString, std::optional<CErrorLineTarget>> cases[] = {
        { u"broken.c:3:1: error: x"_s, CErrorLineTarget { c, Show::Columns, 3, { 3, 0 }, { 3, 0 } } },
        { u"./broken.c:4: warning"_s, CErrorLineTarget { c, Show::Line, 4, {}, {} } },
        { u"broken.c(5) : error"_s, CErrorLineTarget { c, Show::Line, 5, {}, {} } },
        { u"    [javac] A.java:15: error"_s, CErrorLineTarget { java, Show::Line, 15, {}, {} } },
        { u"A.java(12)"_s, CErrorLineTarget { java, Show::Line, 12, {}, {} } },
        { u"File \"broken.c\" Line 7: x"_s, CErrorLineTarget { c, Show::Line, 7, {}, {} } },
        // Absolute names stay as they are.
        { elsewhere.filePath(u"broken.c"_s) + u":2:1: error"_s,
            CErrorLineTarget { elsewhere.filePath(u"broken.c"_s), Show::Columns, 2, { 2, 0 }, { 2, 0 } } },
        { u"missing.c:3:1: error: x"_s, std::nullopt },
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(ParseErrorLine(line, dir.path()), expected) << line.toStdString();
    }
    QDir::setCurrent(previous);
}
