/*
 * Exercises the local socket over which a later start hands its request to the running instance,
 * and the folder and lock checks around it. A request is UTF-8 text ended by a zero byte; the
 * server passes it to one callback, or a reason to the other when it refuses. Clients are
 * ForwardRequest, raw bytes from SendRaw, or a separate process under another user. The server
 * works in the test's own thread, so it gets its turn only while that thread runs its event loop,
 * which is what the qWaitFor and qWait calls are for.
 */
#include "app/InstanceChannel.h"

#include "app/DdeCommands.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A server in a scratch folder that records the requests and refusals it saw.
class ChannelFixture : public ::testing::Test {
protected:
    ChannelFixture()
        : m_server([this](const QString& request) { m_requests << request; },
            [this](const QString& reason) { m_refusals << reason; })
    {
        // Leaves the folder to its owner alone, the same permissions that the runtime folder test
        // below expects to be accepted as private.
        QFile::setPermissions(
            m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString SocketPath() const { return m_dir.filePath(u"tavelin.system.requests"_s); }

    // Waits until the server has seen `count` requests or refusals in all.
    bool WaitForEvents(int count)
    {
        // Refusals count as well as requests, so a test that expects one and gets the other stops
        // waiting at once and fails on its contents.
        return QTest::qWaitFor([&] { return m_requests.size() + m_refusals.size() >= count; }, 10000);
    }

    QTemporaryDir m_dir;
    QStringList m_requests;
    QStringList m_refusals;
    // Declared last, so it is built after the lists its callbacks fill and destroyed before them.
    // Moving it up would let a late callback reach a list that is already gone.
    CInstanceServer m_server;
};

// Sends raw bytes from this process, as an outside client would.
void SendRaw(const QString& path, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    // Lets the server, which shares this thread, accept the connection and read the bytes before
    // abort drops it.
    QTest::qWait(50);
    socket.abort();
}

} // namespace

TEST_F(ChannelFixture, RequestsOfThisUserArriveWholeAndInOrder)
{
    ASSERT_TRUE(m_server.Listen(SocketPath()));
    EXPECT_TRUE(IsInstanceRunning(SocketPath(), 2000));
    // Escaped quotes here and a real line break in the second request show that neither ends a
    // request.
    const QString first = u"[open(\"/tmp/a \\\"b\\\".txt\",\"2\",\"0\")]"_s;
    const QString second = u"[exec(\"x.script\",\"Run\",\"line\nbreak\",\"0\")]"_s;
    // The client waits for the server's answer: it runs on a thread of its own.
    ForwardResult result = ForwardResult::NoServer;
    std::thread client([&] { result = ForwardRequest(SocketPath(), first, 5000); });
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result != ForwardResult::NoServer; }, 5000));
    client.join();
    EXPECT_EQ(result, ForwardResult::Delivered);
    EXPECT_EQ(m_requests, QStringList { first });
    // SendRaw adds nothing of its own, so the closing zero byte has to be part of the bytes.
    SendRaw(SocketPath(), second.toUtf8() + '\0');
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_requests, (QStringList { first, second }));
    EXPECT_TRUE(m_refusals.isEmpty());
}

TEST_F(ChannelFixture, OverLongAndDamagedRequestsAreRefused)
{
    ASSERT_TRUE(m_server.Listen(SocketPath()));
    // 7 characters before and 3 after the filling make 100010 in all, which is past the limit.
    const QString huge = u"[open(\""_s + QString(100000, u'x') + u"\")]"_s;
    EXPECT_EQ(ForwardRequest(SocketPath(), huge, 2000), ForwardResult::TooLong)
        << "refused before it is sent";
    // ForwardRequest has already turned this text down, so it is sent raw to reach the server's
    // own length check.
    SendRaw(SocketPath(), huge.toUtf8() + '\0');
    ASSERT_TRUE(WaitForEvents(1));
    // The bytes 0xFF and 0xFE never occur in valid UTF-8.
    SendRaw(SocketPath(), QByteArray("[open(\"\xff\xfe\")]", 11) + '\0');
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_TRUE(m_requests.isEmpty());
    // Has to stop the test on failure, because the two lines below index into the list.
    ASSERT_EQ(m_refusals.size(), 2);
    EXPECT_TRUE(m_refusals[0].contains(u"longer than"_s));
    EXPECT_TRUE(m_refusals[1].contains(u"UTF-8"_s));
}

TEST_F(ChannelFixture, NoServerMeansNoForwardingAndAStaleSocketIsReplaced)
{
    EXPECT_EQ(ForwardRequest(SocketPath(), u"[open(\"x\")]"_s, 500), ForwardResult::NoServer);
    {
        CInstanceServer gone({}, {});
        ASSERT_TRUE(gone.Listen(SocketPath()));
    }
    // A socket file left behind by an instance that ended.
    ASSERT_TRUE(m_server.Listen(SocketPath()));
    EXPECT_TRUE(IsInstanceRunning(SocketPath(), 2000));
    // A second server on the same path does not take it over.
    CInstanceServer second({}, {});
    // Only a socket that nobody serves may be replaced; here m_server is still listening, so
    // Listen has to fail.
    EXPECT_FALSE(second.Listen(SocketPath()));
}

TEST(InstanceChannel, OnlyAPrivateRuntimeFolderIsUsed)
{
    QTemporaryDir dir;
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(IsPrivateFolder(dir.path()));
    QFile::setPermissions(dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther);
    EXPECT_FALSE(IsPrivateFolder(dir.path()));
    // The environment belongs to the whole process, so the old value is kept to be put back at the
    // end.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(InstanceChannelPath(), QString()) << "a folder others may enter is not used";
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(InstanceChannelPath(), dir.path() + u"/tavelin.system.requests"_s);
    qputenv("XDG_RUNTIME_DIR", previous);
    // A folder that does not exist counts as not private, so callers need no separate check for
    // it.
    EXPECT_FALSE(IsPrivateFolder(dir.filePath(u"missing"_s)));
}

TEST(InstanceChannel, TheStartLockIsHeldByOneStartAtATime)
{
    QTemporaryDir dir;
    CInstanceLock first(dir.filePath(u"lock"_s));
    // Two lock objects on one file exclude each other even within a single process, which lets the
    // test do without a second one.
    CInstanceLock second(dir.filePath(u"lock"_s));
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    // Acquire waits for a limited time and then reports failure, so a start cannot hang on a lock
    // that is never released.
    EXPECT_FALSE(second.Acquire(100));
    first.Release();
    EXPECT_TRUE(second.Acquire(1000));
}

// The peer check: a socket that another user can reach (the program never
// listens on one; this server does so on purpose) still refuses that user.
TEST(InstanceChannel, AConnectionFromAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a client as another user needs root (setpriv); not root here";
    if (!QFile::exists(u"/usr/bin/setpriv"_s) || !QFile::exists(u"/usr/bin/python3"_s))
        GTEST_SKIP() << "setpriv or /usr/bin/python3 missing";
    // Placed directly under /tmp because the other user must be able to walk down to the socket;
    // the default temporary folder could lie inside a private one.
    QTemporaryDir dir(u"/tmp/tavelin-peer-XXXXXX"_s);
    QFile::setPermissions(dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString path = dir.filePath(u"requests"_s);
    QStringList requests;
    QStringList refusals;
    CInstanceServer server([&](const QString& request) { requests << request; },
        [&](const QString& reason) { refusals << reason; });
    ASSERT_TRUE(server.Listen(path, true));
    // In a raw string the \0 reaches Python as two characters and becomes the closing zero byte
    // there. The socket path arrives as sys.argv[1].
    const QString client = uR"(import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.sendall(b'[exec("x.script","Run","from nobody","1")]\0')
try:
    print(s.recv(1))
except OSError:
    print("closed")
)"_s;
    QProcess process;
    process.start(u"/usr/bin/setpriv"_s,
        { u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"/usr/bin/python3"_s, u"-c"_s, client,
            path });
    ASSERT_TRUE(process.waitForStarted(5000));
    // Either outcome ends the wait: the refusal arrives, or the client ends early, for example
    // because setpriv failed. The error output is then shown by the check on the refusal count.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return process.state() == QProcess::NotRunning || !refusals.isEmpty(); }, 10000));
    process.waitForFinished(5000);
    EXPECT_TRUE(requests.isEmpty());
    ASSERT_EQ(refusals.size(), 1) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(refusals.front().contains(u"user 65534"_s)) << refusals.front().toStdString();
    // Without an answer the client prints either b'' or closed, and neither contains a 1.
    EXPECT_FALSE(process.readAllStandardOutput().contains("1")) << "the other user got no answer";
}
