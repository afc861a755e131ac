/*
 * Checks path helpers that take both slash and backslash as separators, and lookups that find a
 * file although the case of its path is wrong. The string helpers are fed tables of input and
 * expected result. The lookups run on files created in a temporary folder, which must lie on a
 * file system that tells names differing only in case apart.
 */
#include "platform/PathHelpers.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Stores the path as the content, so files differ from each other. Callers pass nested paths and
// rely on the missing folders being created.
void Touch(const QString& path)
{
    testsupport::WriteFile(path, path.toUtf8());
}

} // namespace

TEST(PathHelpers, SplitsAndJoinsOnBothSeparators)
{
    struct Case {
        QString path, fileName, directory;
    };
    // The directory comes back with forward slashes. For /top it is the root and not empty, which
    // keeps it distinct from a bare name; a trailing separator means an empty file name.
    const Case cases[] = {
        { u"C:\\web\\index.html"_s, u"index.html"_s, u"C:/web"_s },
        { u"/home/user/file.txt"_s, u"file.txt"_s, u"/home/user"_s },
        { u"Tools\\EventHandlers/File\\onOpenFile.script"_s, u"onOpenFile.script"_s,
            u"Tools/EventHandlers/File"_s },
        { u"name"_s, u"name"_s, u""_s },
        { u"/top"_s, u"top"_s, u"/"_s },
        { u"folder\\"_s, u""_s, u"folder"_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(PathHelpers::FileName(c.path), c.fileName);
        EXPECT_EQ(PathHelpers::Directory(c.path), c.directory);
    }
    // Either separator counts: the backslash at index 3 comes after the slash at index 1.
    EXPECT_EQ(PathHelpers::FindLastSeparator(u"a/b\\c"), 3);
    EXPECT_EQ(PathHelpers::FindLastSeparator(u"abc"), -1);
    EXPECT_EQ(PathHelpers::NormalizeSeparators(u"a\\b\\c"_s), u"a/b/c"_s);

    // A relative part with a leading separator is still appended, not taken as absolute, and
    // exactly one separator stands at the joint. An empty side adds no separator, and a trailing
    // one on the relative part is kept.
    const std::tuple<QString, QString, QString> joins[] = {
        { u"/tools"_s, u"\\EventHandlers\\File\\"_s, u"/tools/EventHandlers/File/"_s },
        { u"/tools/"_s, u"x"_s, u"/tools/x"_s },
        { u"C:\\data\\"_s, u"/x"_s, u"C:/data/x"_s },
        { u""_s, u"a\\b"_s, u"a/b"_s },
        { u"a"_s, u""_s, u"a"_s },
        { u"/"_s, u"x"_s, u"/x"_s },
    };
    for (const auto& [base, relative, joined] : joins)
        EXPECT_EQ(PathHelpers::Join(base, relative), joined)
            << base.toStdString() << " + " << relative.toStdString();
    EXPECT_EQ(PathHelpers::StripTrailingSeparators(u"/data\\//"_s), u"/data"_s);
    // The root is left alone, since stripping it would leave an empty path.
    EXPECT_EQ(PathHelpers::StripTrailingSeparators(u"/"_s), u"/"_s);
}

TEST(PathHelpers, FindsComponentEndsAndPathForms)
{
    // Path, start index and expected end, which is the next separator at or after the start, or
    // else the length. In the first row "server" fills indexes 2 to 7, so the end is 8.
    const std::tuple<QString, qsizetype, qsizetype> ends[] = {
        { u"\\\\server\\share"_s, 2, 8 },
        { u"a/b\\c"_s, 0, 1 },
        { u"a/b\\c"_s, 2, 3 },
        { u"a/b\\c"_s, 4, 5 },
        { u"abc"_s, 7, 3 }, // past the end: the length
        { u"abc"_s, -1, 3 },
        { u""_s, 0, 0 },
    };
    for (const auto& [path, from, end] : ends)
        EXPECT_EQ(PathHelpers::EndOfComponent(path, from), end) << path.toStdString() << " from " << from;

    // Path, whether it starts with a drive, whether it starts with two separators. A drive needs
    // the colon, so a lone letter is not one, and the two separators may be of different kinds.
    const std::tuple<QString, bool, bool> forms[] = {
        { u"C:\\x"_s, true, false },
        { u"c:"_s, true, false },
        { u"\\\\server\\share"_s, false, true },
        { u"//server/share"_s, false, true },
        { u"/\\mixed"_s, false, true },
        { u"/home"_s, false, false },
        { u"C"_s, false, false },
        { u""_s, false, false },
    };
    for (const auto& [path, drive, network] : forms) {
        EXPECT_EQ(PathHelpers::StartsWithDrive(path), drive) << path.toStdString();
        EXPECT_EQ(PathHelpers::StartsWithTwoSeparators(path), network) << path.toStdString();
    }
}

TEST(PathHelpers, FindsProgramFilesWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    Touch(root + u"/Tools/EventHandlers/File/onOpenFile.script"_s);
    Touch(root + u"/Tools/Data/Keywords/VBScript/words.data"_s);
    // Two folders that differ only in case hold different files, so a lookup that settles on the
    // first matching folder without checking for the file can miss.
    Touch(root + u"/Tools/Variants/Data/a.txt"_s);
    Touch(root + u"/Tools/Variants/data/b.txt"_s);

    struct Case {
        QString asked;
        // The real spelling on disk, below the root; no value means that nothing should be found.
        std::optional<QString> found;
    };
    const std::vector<Case> cases = {
        { u"/Tools/EventHandlers/File/onOpenFile.script"_s,
            u"/Tools/EventHandlers/File/onOpenFile.script"_s },
        { u"/Tools/Eventhandlers/File/onOpenFile.script"_s,
            u"/Tools/EventHandlers/File/onOpenFile.script"_s },
        { u"\\TOOLS\\eventhandlers\\file\\ONOPENFILE.SCRIPT"_s,
            u"/Tools/EventHandlers/File/onOpenFile.script"_s },
        { u"/tools/data/keywords/vbscript"_s, u"/Tools/Data/Keywords/VBScript"_s },
        { u"/Tools/Variants/data/b.txt"_s, u"/Tools/Variants/data/b.txt"_s }, // exact spelling wins
        { u"/Tools/Variants/DATA/a.txt"_s,
            u"/Tools/Variants/Data/a.txt"_s }, // first variant holding the file
        { u"/Tools/EventHandlers/File/onCloseFile.script"_s, std::nullopt },
        { u"/Tools/Missing/File"_s, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        // The root is passed in its true spelling, so only the part below it is matched without
        // case.
        const auto found = PathHelpers::FindProgramFile(root + c.asked);
        if (c.found)
            EXPECT_EQ(found, root + *c.found);
        else
            EXPECT_FALSE(found.has_value());
    }
    EXPECT_FALSE(PathHelpers::FindProgramFile(QString()).has_value());
    // The folders that exist get their spelling from disk, while NewFolder/new.script, which does
    // not exist yet, stays as asked. This suits a path about to be created.
    EXPECT_EQ(PathHelpers::MatchProgramPathCase(root + u"\\tools\\EVENTHANDLERS\\NewFolder\\new.script"_s),
        root + u"/Tools/EventHandlers/NewFolder/new.script"_s);
}

TEST(PathHelpers, FindsProgramFilesRelativeToTheCurrentFolder)
{
    QTemporaryDir dir;
    Touch(dir.path() + u"/Ide/Data/master.ini"_s);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto found = PathHelpers::FindProgramFile(u"ide\\data\\MASTER.INI"_s);
    // The current folder belongs to the whole process, so it is put back before the check and
    // before the temporary folder is removed.
    QDir::setCurrent(previous);
    // A relative question gets a relative answer, without the current folder in front.
    EXPECT_EQ(found, u"Ide/Data/master.ini"_s);
}

TEST(PathHelpers, SameFileMeansSameDeviceAndInode)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.txt"_s);
    const QString upper = dir.filePath(u"A.txt"_s);
    const QString link = dir.filePath(u"link.txt"_s);
    const QString hard = dir.filePath(u"hard.txt"_s);
    Touch(a);
    // On a disk that ignores case this would overwrite a.txt, and the check that the two differ
    // would fail.
    Touch(upper);
    ASSERT_TRUE(QFile::link(a, link));
    // A hard link is a second name for the same inode, whereas the link above is a file of its own
    // that has to be followed.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hard).constData()), 0);

    EXPECT_TRUE(PathHelpers::IsSameFile(a, a));
    EXPECT_TRUE(PathHelpers::IsSameFile(a, link));
    EXPECT_TRUE(PathHelpers::IsSameFile(a, hard));
    EXPECT_TRUE(PathHelpers::IsSameFile(dir.path() + u"\\a.txt"_s, dir.path() + u"/./a.txt"_s));
    EXPECT_FALSE(PathHelpers::IsSameFile(a, upper)); // names differing in case are different files
    EXPECT_FALSE(PathHelpers::IsSameFile(a, dir.filePath(u"missing"_s)));
    // A missing file has no identity, so it does not even equal itself.
    EXPECT_FALSE(PathHelpers::IsSameFile(dir.filePath(u"missing"_s), dir.filePath(u"missing"_s)));
    EXPECT_TRUE(PathHelpers::Identity(a).has_value());
}
