/*
 * Checks that SaveWholeFile either replaces a file's content completely or fails with a message
 * and leaves the old content in place. The tests look at the real file system: mode bits, the link
 * itself and folder listings that would show a leftover file. The full-disk test needs a small
 * mounted disk and is skipped where there is none.
 */
#include "platform/SaveWholeFile.h"

#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::SaveWholeFile;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(SaveWholeFile, ReplacesTheFileThroughALinkAndKeepsItsMode)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(u"real.ini"_s);
    const QString link = dir.filePath(u"link.ini"_s);
    WriteFile(real, "old");
    ::chmod(QFile::encodeName(real).constData(), 0640);
    ASSERT_TRUE(QFile::link(real, link));
    // The save must go to the file behind the link. Renaming a new file over the link's own path
    // would replace the link and leave real.ini with "old".
    ASSERT_TRUE(SaveWholeFile(link, "new content"));
    EXPECT_EQ(ReadFile(real), "new content");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat status { };
    ::stat(QFile::encodeName(real).constData(), &status);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Asked-for permissions win (a file of secrets is the owner's alone).
    ASSERT_TRUE(SaveWholeFile(real, "secret", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ::stat(QFile::encodeName(real).constData(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        (QStringList { u"link.ini"_s, u"real.ini"_s }));
}

TEST(SaveWholeFile, AWriteTheDiskCutsShortFailsAndLeavesTheOldFileWhole)
{
    testsupport::SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"state.bin"_s);
    const QByteArray old = "the old content, which must survive\n";
    // Sizes that stay in the write buffer until the end, and one that goes
    // to the disk at once.
    for (const qsizetype size : { 1, 3000, 200000 }) {
        SCOPED_TRACE(size);
        disk.Empty();
        WriteFile(path, old);
        // The old file is written while there is room and the rest filled afterwards, so the save
        // meets a full disk in each round.
        disk.Fill();
        const platform::FileResult saved = SaveWholeFile(path, QByteArray(size, 'n'));
        EXPECT_FALSE(saved);
        EXPECT_FALSE(saved.message.isEmpty());
        EXPECT_EQ(ReadFile(path), old);
        // No temporary file is left behind.
        EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList { u"filler"_s, u"state.bin"_s }));
    }
}

TEST(SaveWholeFile, AMissingFolderIsAFailureWithAReason)
{
    QTemporaryDir dir;
    const platform::FileResult saved = SaveWholeFile(dir.filePath(u"no/such/file"_s), "x");
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.message.isEmpty());
}
