// Reading files that outside data names, and fetching an address into a
// file: only regular files within a size, only http and https within a size
// and a time, and nothing left behind when a fetch fails.

#include "platform/HttpDownload.h"
#include "platform/RegularFileRead.h"
#include "support/HttpPeer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace std::chrono_literals;

TEST(RegularFileRead, OnlyARegularFileWithinTheLimitIsRead)
{
    QTemporaryDir folder;
    const QString small = folder.filePath(u"small.txt"_s);
    const QString large = folder.filePath(u"large.txt"_s);
    const QString fifo = folder.filePath(u"pipe"_s);
    // The two sizes sit on either side of the limit of 12 passed below: 12 bytes must be read
    // whole and 13 refused, so the limit itself is allowed.
    ASSERT_TRUE(testsupport::WriteFile(small, "twelve bytes"));
    ASSERT_TRUE(testsupport::WriteFile(large, QByteArray(13, 'x')));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        FileReadRefusal refusal;
    } cases[] = {
        { small, FileReadRefusal::None },
        { large, FileReadRefusal::TooLarge },
        { fifo, FileReadRefusal::NotARegularFile }, // opening without blocking: no writer needed
        { u"/dev/zero"_s, FileReadRefusal::NotARegularFile },
        { folder.path(), FileReadRefusal::NotARegularFile },
        { folder.filePath(u"missing"_s), FileReadRefusal::CannotOpen },
    };
    for (const auto& each : cases) {
        const FileReadResult read = ReadRegularFile(each.path, 12);
        EXPECT_EQ(read.refusal, each.refusal) << each.path.toStdString();
        // A refused read must hand back no bytes at all; for the large file, its first 12 bytes
        // would fail here.
        EXPECT_EQ(
            read.bytes, each.refusal == FileReadRefusal::None ? QByteArray("twelve bytes") : QByteArray());
    }
}

// Runs a local HTTP server over one folder and downloads into another, so that whatever turns up
// in the second came from the download.
class HttpDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is already constructed here, as members are built before SetUp runs; it looks
        // the files up when they are requested.
        ASSERT_TRUE(testsupport::WriteFile(served.filePath(u"a.dtd"_s), "<!ELEMENT a EMPTY>"));
        ASSERT_TRUE(testsupport::WriteFile(served.filePath(u"big.dtd"_s), QByteArray(100000, ' ')));
        ASSERT_TRUE(peer.IsRunning()) << "python3 -m http.server did not start";
    }
    QString Target() const { return kept.filePath(u"copy.dtd"_s); }
    bool NothingKept() const
    {
        // Hidden entries count too, so a partial file under a dot name is noticed; "." and ".."
        // are left out because they would make every folder look occupied.
        return QDir(kept.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir served;
    QTemporaryDir kept;
    // Must stay below the served folder: its initialiser takes that folder's path, and reverse
    // destruction ends the peer before the folder is removed.
    testsupport::CHttpPeer peer { served.path() };
};

TEST_F(HttpDownload, AnAnswerOf200WritesTheBody)
{
    const FileResult result = DownloadToFile(peer.Url(u"a.dtd"_s), Target(), 1000, 10s);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(testsupport::ReadFile(Target()), "<!ELEMENT a EMPTY>");
}

TEST_F(HttpDownload, AMissingFileATooLargeOneAndAnotherSchemeLeaveNoFile)
{
    // The expected text tells the reasons for failure apart, so a case cannot pass by failing for
    // another one. The big file has 100000 bytes against the 1000 allowed.
    const struct {
        QString url;
        QString says;
    } cases[] = {
        { peer.Url(u"missing.dtd"_s), u"answered 404"_s },
        { peer.Url(u"big.dtd"_s), u"larger than 1000 bytes"_s },
        { u"file:///etc/passwd"_s, u"Only http and https"_s },
        { u"ftp://127.0.0.1/a.dtd"_s, u"Only http and https"_s },
    };
    for (const auto& each : cases) {
        const FileResult result = DownloadToFile(each.url, Target(), 1000, 10s);
        EXPECT_FALSE(result.ok) << each.url.toStdString();
        EXPECT_TRUE(result.message.contains(each.says)) << result.message.toStdString();
        EXPECT_TRUE(NothingKept()) << each.url.toStdString();
    }
}

TEST_F(HttpDownload, AServerThatNeverAnswersEndsAtTheTimeOut)
{
    // The kernel accepts the connection for a server that never reads it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QElapsedTimer clock;
    clock.start();
    const FileResult result
        = DownloadToFile(u"http://127.0.0.1:%1/a.dtd"_s.arg(silent.serverPort()), Target(), 1000, 1s);
    EXPECT_FALSE(result.ok);
    // In milliseconds: ten times the 1 s allowed, which leaves room for a slow machine but not for
    // a much longer wait.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(NothingKept());
}
