/*
 * Drives an FTP client connection against a pyftpdlib server and against vsftpd, and checks both
 * what the calls report and what lies on disk afterwards. The fixture's tests can reach the served
 * folder directly, so a file sent through the connection can be compared with its source without
 * trusting the client's own download. A second temporary folder holds the client's side. Failures
 * are told apart by the error code and, where the server refused, also by its last reply.
 */
#include "platform/inet/FtpConnection.h"

#include "support/ScriptedPeer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform::inet;
using namespace std::chrono_literals;

namespace {

// A pyftpdlib server over a temporary folder with the user "tester".
class FtpConnectionTest : public ::testing::Test {
protected:
    FtpConnectionTest()
        : m_peer(u"ftp_peer.py"_s, { m_root.path(), u"tester"_s, u"s3cret pass"_s })
    {
    }

    // Builds the login that the fixture's server accepts; tests change a field of the copy to
    // provoke one failure at a time. User and password have to match those given to the peer in
    // the constructor.
    FtpLogin Login(bool passive = true) const
    {
        FtpLogin login;
        login.host = u"127.0.0.1"_s;
        login.port = m_peer.Port();
        login.user = u"tester"_s;
        login.password = u"s3cret pass"_s;
        login.passive = passive;
        login.timeout = 5s;
        return login;
    }
    // Without a name this is the served folder itself, which is how a test creates a subfolder in
    // it.
    QString Root(const QString& name = {}) const { return m_root.filePath(name); }
    QString Local(const QString& name) const { return m_local.filePath(name); }

    // Declared before the peer because the peer's constructor arguments use its path. Members are
    // destroyed in reverse order, so the peer also goes before the folder it serves.
    QTemporaryDir m_root;
    QTemporaryDir m_local;
    testsupport::CScriptedPeer m_peer;
};

// The comparison is left to cmp, so that the 100 MiB file need not be read into the test a second
// time; a result with a value counts as equal.
bool SameFiles(const QString& a, const QString& b)
{
    return testsupport::RunTool(u"cmp"_s, { u"-s"_s, a, b }).has_value();
}

TEST_F(FtpConnectionTest, LogsOnAndRefusalsCarryTheirNumbersWithoutThePassword)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    FtpConnection connection;
    ASSERT_TRUE(connection.Open(Login())) << connection.Error().text.toStdString();
    EXPECT_EQ(connection.CurrentDirectory(), u"/"_s);
    connection.Close();

    // With user and password both empty the connection logs on anonymously, and Login() then
    // returns the name really used, not the empty one passed in.
    FtpLogin anonymous = Login();
    anonymous.user.clear();
    anonymous.password.clear();
    ASSERT_TRUE(connection.Open(anonymous));
    EXPECT_EQ(connection.Login().user, u"anonymous"_s);
    connection.Close();

    // The refused password must not turn up in the error text, which may end in a message or a
    // log.
    FtpLogin wrong = Login();
    wrong.password = u"guessed-wrong"_s;
    EXPECT_FALSE(connection.Open(wrong));
    EXPECT_EQ(connection.Error().code, ErrorIncorrectPassword);
    EXPECT_FALSE(connection.Error().text.contains(u"guessed-wrong"_s));

    // Port 1 on the loopback: nobody listens there.
    FtpLogin refused = Login();
    refused.port = 1;
    EXPECT_FALSE(connection.Open(refused));
    EXPECT_EQ(connection.Error().code, ErrorCannotConnect);

    // A line break ends an FTP command, so the rest of this name would reach the server as a
    // command of its own. Open has to refuse it.
    FtpLogin injected = Login();
    injected.user = u"tester\r\nDELE x"_s;
    EXPECT_FALSE(connection.Open(injected));
}

TEST_F(FtpConnectionTest, FoldersAndFilesAreManagedAndListed)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    ASSERT_TRUE(testsupport::WriteFile(Root(u"a.txt"_s), "alpha"));
    FtpConnection connection;
    ASSERT_TRUE(connection.Open(Login()));
    EXPECT_TRUE(connection.CreateDirectory(u"sub dir"_s));
    // Creating the folder again makes the server refuse. ErrorExtended says that the detail is in
    // the reply, and dividing by 100 keeps its class: 550 gives 5, a permanent failure.
    EXPECT_FALSE(connection.CreateDirectory(u"sub dir"_s));
    EXPECT_EQ(connection.Error().code, ErrorExtended);
    EXPECT_EQ(connection.LastReply().code / 100, 5);
    EXPECT_TRUE(connection.SetCurrentDirectory(u"sub dir"_s));
    EXPECT_EQ(connection.CurrentDirectory(), u"/sub dir"_s);
    EXPECT_FALSE(connection.SetCurrentDirectory(u"missing"_s));
    // Back to the top folder, because the relative paths of the rename and of the listings below
    // start there.
    EXPECT_TRUE(connection.SetCurrentDirectory(u"/"_s));
    EXPECT_TRUE(connection.Rename(u"a.txt"_s, u"sub dir/b.txt"_s));
    EXPECT_TRUE(QFile::exists(Root(u"sub dir/b.txt"_s)));

    const std::optional<std::vector<FtpEntry>> root = connection.List();
    ASSERT_TRUE(root.has_value());
    ASSERT_EQ(root->size(), 1u);
    EXPECT_EQ(root->front().name, u"sub dir"_s);
    EXPECT_EQ(root->front().kind, FtpEntry::Kind::Folder);
    const std::optional<std::vector<FtpEntry>> sub = connection.List(u"sub dir"_s);
    ASSERT_TRUE(sub.has_value());
    ASSERT_EQ(sub->size(), 1u);
    EXPECT_EQ(sub->front().name, u"b.txt"_s);
    // The five bytes of "alpha", so the file moved by the rename is the one written at the start.
    EXPECT_EQ(sub->front().size, 5);

    // The file goes first, as a folder must be empty before it can be removed.
    EXPECT_TRUE(connection.RemoveFile(u"sub dir/b.txt"_s));
    EXPECT_TRUE(connection.RemoveDirectory(u"sub dir"_s));
    EXPECT_TRUE(connection.Command(u"NOOP"_s));
    EXPECT_EQ(connection.LastReply().code, 200);
    EXPECT_FALSE(connection.Command(u"NOOP\r\nDELE x"_s));
}

TEST_F(FtpConnectionTest, TransfersArriveWholeInBothModesAndTextModeConvertsLineEnds)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    // The bytes repeat only every 2048, since 7919 is odd and the shift and cast keep bits 3 to 10
    // of the product: byte 0 is 0, byte 1 is 7919 >> 3 = 989, of which the low eight bits are 221.
    // Data shifted by a few bytes would therefore differ, and a lost block shows in the length.
    QByteArray large(100 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    ASSERT_TRUE(testsupport::WriteFile(Local(u"large.bin"_s), large));
    // Gives the 100 MiB back before the transfers start; from here on only the file is needed.
    large.clear();
    ASSERT_TRUE(testsupport::WriteFile(Local(u"empty.bin"_s), QByteArray()));
    ASSERT_TRUE(testsupport::WriteFile(Local(u"one.bin"_s), "x"));
    ASSERT_TRUE(testsupport::WriteFile(Local(u"text.txt"_s), "one\ntwo\n"));

    for (const bool passive : { true, false }) {
        SCOPED_TRACE(passive ? "passive" : "active");
        FtpConnection connection;
        ASSERT_TRUE(connection.Open(Login(passive)));
        for (const QString& name : { u"empty.bin"_s, u"one.bin"_s, u"large.bin"_s }) {
            if (!passive && name == u"large.bin"_s)
                continue; // once is enough for the large file
            // The callback gets the running total, not the size of the last block, so its last
            // value has to equal the file size. For the empty file the start value 0 is already
            // right, whether or not the callback runs.
            qint64 reported = 0;
            ASSERT_TRUE(connection.Upload(Local(name), name, FtpTransferType::Binary, [&](qint64 bytes) {
                reported = bytes;
            })) << connection.Error().text.toStdString();
            EXPECT_TRUE(SameFiles(Local(name), Root(name))) << name.toStdString();
            EXPECT_EQ(reported, QFileInfo(Local(name)).size());
            const QString back = Local(u"back-"_s + name);
            // Replace is needed in the second round, where the copy from the passive round is
            // still there. The same download with Keep then has to fail because the file exists.
            ASSERT_TRUE(connection.Download(name, back, FtpTransferType::Binary, ExistingFile::Replace));
            EXPECT_TRUE(SameFiles(Local(name), back)) << name.toStdString();
            EXPECT_FALSE(connection.Download(name, back, FtpTransferType::Binary, ExistingFile::Keep));
        }
        // Text mode sends line ends as CR LF on the wire. Only the way there and back is checked,
        // not the form the server stores.
        ASSERT_TRUE(connection.Upload(Local(u"text.txt"_s), u"text.txt"_s, FtpTransferType::Ascii));
        ASSERT_TRUE(connection.Download(
            u"text.txt"_s, Local(u"text-back.txt"_s), FtpTransferType::Ascii, ExistingFile::Replace));
        EXPECT_EQ(testsupport::ReadFile(Local(u"text-back.txt"_s)), "one\ntwo\n");
        // A missing file is refused and leaves no local file behind.
        EXPECT_FALSE(connection.Download(
            u"missing.bin"_s, Local(u"missing.bin"_s), FtpTransferType::Binary, ExistingFile::Replace));
        EXPECT_EQ(connection.Error().code, ErrorExtended);
        EXPECT_FALSE(QFile::exists(Local(u"missing.bin"_s)));
        // The refused download must leave the control connection in step, ready for the next
        // command.
        EXPECT_TRUE(connection.Noop());
    }
}

TEST_F(FtpConnectionTest, HostileListingsHangsDropsAndStopsEndCleanly)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    // The test puts nothing into this folder itself; of whatever the listing holds, only good.txt
    // may come out as an entry.
    ASSERT_TRUE(QDir(Root()).mkdir(u"hostile"_s));
    FtpConnection connection;
    FtpLogin login = Login();
    // The hanging command below waits for the whole timeout, so one second keeps the test short.
    login.timeout = 1s;
    ASSERT_TRUE(connection.Open(login));
    const std::optional<std::vector<FtpEntry>> hostile = connection.List(u"hostile"_s);
    ASSERT_TRUE(hostile.has_value());
    ASSERT_EQ(hostile->size(), 1u);
    EXPECT_EQ(hostile->front().name, u"good.txt"_s);

    EXPECT_FALSE(connection.Command(u"SITE HANG"_s));
    EXPECT_EQ(connection.Error().code, ErrorTimeout);
    connection.Close();

    ASSERT_TRUE(connection.Open(login));
    EXPECT_FALSE(connection.Command(u"SITE DROP"_s));
    EXPECT_EQ(connection.Error().code, ErrorFtpDropped);
    // A drop closes the connection without a call to Close: later commands fail, and Open works
    // again directly.
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(connection.Noop());
    ASSERT_TRUE(connection.Open(login)); // comes back after a drop
    EXPECT_TRUE(connection.Noop());

    // Abort from another thread ends a transfer in the middle.
    ASSERT_TRUE(testsupport::WriteFile(Root(u"big.bin"_s), QByteArray(64 * 1024 * 1024, 'b')));
    std::atomic<bool> started = false;
    // Waits for the first progress report, so that Abort strikes a transfer that is under way and
    // not one still to start. The flag is atomic because the callback sets it on the test's thread
    // while this one reads it.
    std::thread stopper([&] {
        while (!started)
            std::this_thread::sleep_for(1ms);
        connection.Abort();
    });
    EXPECT_FALSE(connection.Download(u"big.bin"_s, Local(u"big.bin"_s), FtpTransferType::Binary,
        ExistingFile::Replace, [&](qint64) { started = true; }));
    // The thread uses the connection and the flag by reference and must end before they do;
    // destroying a thread that was not joined would end the program.
    stopper.join();
    EXPECT_EQ(connection.Error().code, ErrorOperationCancelled);
    // The part already received is removed, as after a refused download.
    EXPECT_FALSE(QFile::exists(Local(u"big.bin"_s)));
}

} // namespace

namespace {

// vsftpd's own listing lines and replies, anonymous and read-only, in both modes.
TEST(FtpConnectionVsftpd, ListsAndDownloadsAnonymously)
{
    QTemporaryDir served;
    QTemporaryDir local;
    const QString root = served.filePath(u"root"_s);
    // The file is written before mkpath runs, so WriteFile has to create the folders above it. All
    // of it is in place before the server starts.
    ASSERT_TRUE(testsupport::WriteFile(root + u"/pub/a b.txt"_s, "vsftpd\n"));
    ASSERT_TRUE(QDir().mkpath(root + u"/pub/folder"_s));
    testsupport::CScriptedPeer peer(u"vsftpd_peer.py"_s, { root });
    TAVELIN_REQUIRE_PEER(peer);
    for (const bool passive : { true, false }) {
        SCOPED_TRACE(passive ? "passive" : "active");
        FtpConnection connection;
        // No user is set, which has to lead to an anonymous logon.
        FtpLogin login;
        login.host = u"127.0.0.1"_s;
        login.port = peer.Port();
        login.passive = passive;
        login.timeout = 5s;
        ASSERT_TRUE(connection.Open(login)) << connection.Error().text.toStdString();
        ASSERT_TRUE(connection.SetCurrentDirectory(u"/pub"_s));
        const auto entries = connection.List();
        ASSERT_TRUE(entries.has_value()) << connection.Error().text.toStdString();
        // The checks by index rely on the file coming before the folder in the listing. The size 7
        // is "vsftpd" and its line end.
        ASSERT_EQ(entries->size(), 2u);
        EXPECT_EQ(entries->at(0).name, u"a b.txt"_s);
        EXPECT_EQ(entries->at(0).kind, FtpEntry::Kind::File);
        EXPECT_EQ(entries->at(0).size, 7);
        EXPECT_EQ(entries->at(1).name, u"folder"_s);
        EXPECT_EQ(entries->at(1).kind, FtpEntry::Kind::Folder);
        const QString copy = local.filePath(u"copy.txt"_s);
        ASSERT_TRUE(connection.Download(u"a b.txt"_s, copy, FtpTransferType::Binary, ExistingFile::Replace))
            << connection.Error().text.toStdString();
        EXPECT_EQ(testsupport::ReadFile(copy), "vsftpd\n");
        // A read-only server refuses a change with its own reply.
        EXPECT_FALSE(connection.CreateDirectory(u"new"_s));
        EXPECT_EQ(connection.Error().code, ErrorExtended);
        connection.Close();
    }
}

} // namespace
