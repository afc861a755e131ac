// The FTP, HTTP, POP3, SMTP and mail message objects from JScript and
// VBScript against real servers the tests start on the loopback.

#include "ObjectsTestSupport.h"
#include "base/TrackedJob.h"
#include "scripting/objects/internet/Ftp.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/ScriptedPeer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Runs script fixtures against FTP, SMTP, POP3 and HTTP server processes and compares what the
// scripts log with one expected text. A test starts its peer, publishes port, address or folders
// through SetScriptGlobal, and then calls RunFixture, so the globals have to be in place before
// that call. What a script leaves running in the background shows up later in the environment's
// posted script calls and is awaited with PumpUntil. The tests also look at the files left on
// either side, since a script's own report does not prove what was transferred.
QString RunFixture(const QString& script)
{
    // The result stays in a local, so it is destroyed after TakeLog has built the return value.
    auto site = RunScript(ObjectsTestEnvironment::Fixture(script));
    return TakeLog();
}

// GoogleTest builds a new fixture object for each test, so both folders start empty and no file
// carries over from one test to the next.
class InternetObjects : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, after the two folders. Peers are locals of a
    // test body and are gone before either.
    ObjectsTestEnvironment m_environment;
    QTemporaryDir m_server;
    QTemporaryDir m_local;
};

TEST_F(InternetObjects, FtpMembersWorkOnARealServerAndTransfersReportToTheHandler)
{
    testsupport::CScriptedPeer peer(u"ftp_peer.py"_s, { m_server.path(), u"tester"_s, u"s3cret pass"_s });
    TAVELIN_REQUIRE_PEER(peer);
    ASSERT_TRUE(testsupport::WriteFile(m_local.filePath(u"a.txt"_s), "hello"));
    // The expected listing names empty.txt, so an upload of zero bytes must still create the file
    // on the server.
    ASSERT_TRUE(testsupport::WriteFile(m_local.filePath(u"empty.txt"_s), QByteArray()));
    SetScriptGlobal(u"port"_s, Variant(std::int32_t(peer.Port())));
    SetScriptGlobal(u"local"_s, Variant(m_local.path()));
    SetScriptGlobal(u"handler"_s, Variant(u"/handlers/Transfers.script"_s));

    const QString log = RunFixture(u"Ftp.script"_s);
    // The listed addresses carry no port, although the script gets the peer's port as a global.
    const QString url = u"ftp://127.0.0.1/docs/"_s;
    // The log is compared whole, so a line added, dropped or moved in Ftp.script has to be matched
    // here.
    EXPECT_EQ(log,
        u"type FTP none true\n"
        "unconnected [][] false 0 false\n"
        "wrong false\n"
        "open true\n"
        "mkdir true cd true pwd /docs\n"
        "put true true\n"
        "rename true missing false\n"
        "items "_s
            + url + u"b.txt "_s + url + u"empty.txt length 5 one 5\n"_s
            + u"get true again false replace true\n"
              "command Result 200 - 200 I successfully did nothing'. | Error 500 - 500 Command "
              "\"NOSUCHCOMMAND\" not understood.\n"
              "async false false\n"
              "delete true rmdir truetrue busy false\n"
              "close true []\n"_s);
    // The refused log-on names the user and never the password.
    EXPECT_TRUE(m_environment.OutputText().contains(u"The password is not valid for user \"tester\""_s));
    EXPECT_FALSE(m_environment.OutputText().contains(u"not-the-secret"_s));

    // The asynchronous transfers outlive the script. The wait accepts four or more calls, while
    // the comparison below accepts exactly four.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_environment.PostedScriptCalls().size() >= 4; }, 20000));
    QStringList calls = m_environment.PostedScriptCalls();
    // The upload and the download can finish in either order, so the calls are sorted before
    // comparing. OnCompleteTask comes before OnProgress, and the upload's path, which starts with
    // a slash, before b.txt. Both transfers move the five bytes of "hello", which makes the two
    // progress texts equal.
    calls.sort();
    EXPECT_EQ(calls,
        QStringList({ u"OnCompleteTask(%1 uploaded to up.txt)"_s.arg(m_local.filePath(u"a.txt"_s)),
            u"OnCompleteTask(b.txt downloaded to %1\n)"_s.arg(m_local.filePath(u"async.txt"_s)),
            u"OnProgress(:5:5)"_s, u"OnProgress(:5:5)"_s }));
    EXPECT_EQ(testsupport::ReadFile(m_local.filePath(u"async.txt"_s)), "hello");
}

TEST_F(InternetObjects, FtpFromVBScriptLogsOnAnonymouslyAndMayOnlyRead)
{
    testsupport::CScriptedPeer peer(u"ftp_peer.py"_s, { m_server.path(), u"tester"_s, u"s3cret pass"_s });
    TAVELIN_REQUIRE_PEER(peer);
    ASSERT_TRUE(testsupport::WriteFile(m_server.filePath(u"a.txt"_s), "abc"));
    // Differs from the server's a.txt on purpose: finding "abc" in vb.txt then shows that the
    // content came from the server.
    ASSERT_TRUE(testsupport::WriteFile(m_local.filePath(u"a.txt"_s), "local"));
    SetScriptGlobal(u"port"_s, Variant(std::int32_t(peer.Port())));
    SetScriptGlobal(u"local"_s, Variant(m_local.path()));
    // The length 3 is that of "abc". The anonymous user can list and fetch, but the upload must
    // report False.
    EXPECT_EQ(RunFixture(u"FtpVb.script"_s),
        u"open True\npwd / type FTP\nitems 1 length 3\nget True\nput False\n"_s);
    EXPECT_EQ(testsupport::ReadFile(m_local.filePath(u"vb.txt"_s)), "abc");
}

TEST_F(InternetObjects, AStoppedTransferEndsWithItsLineAndAnError)
{
    testsupport::CScriptedPeer peer(u"ftp_peer.py"_s, { m_server.path(), u"tester"_s, u"pw"_s, u"100000"_s });
    TAVELIN_REQUIRE_PEER(peer);
    // Large enough that the transfer is still under way when StopLastJob is called; if it had
    // finished by then, no OnError call would follow.
    ASSERT_TRUE(testsupport::WriteFile(m_server.filePath(u"slow.bin"_s), QByteArray(1000000, 's')));
    // Declared after the peer, so this reference is released while the server still runs.
    const DispatchRef<CXftp> ftp(new CXftp(u"/handlers/Transfers.script"_s));
    ASSERT_TRUE(ftp->Open(
        u"127.0.0.1"_s, Variant(u"tester"_s), Variant(u"pw"_s), Variant(std::int32_t(peer.Port())), {}, {}));
    const QString local = m_local.filePath(u"slow.bin"_s);
    // False does not mean failure here: the transfer runs on in the background and reports its
    // outcome through the handler's calls.
    EXPECT_FALSE(ftp->GetFile(u"slow.bin"_s, local, Variant(false), Variant(true), Variant(true)));
    // The first call shows that the transfer is running, so there is a job to stop. It also leaves
    // the list with an entry, which last() below requires.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_environment.PostedScriptCalls().isEmpty(); }, 20000));
    StopLastJob();
    // Further progress calls may still arrive after the stop, so the test polls until the last
    // call is the error.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return m_environment.PostedScriptCalls().last().startsWith(u"OnError("_s); }, 20000));
    EXPECT_TRUE(m_environment.PostedScriptCalls().last().startsWith(
        u"OnError(slow.bin NOT downloaded - error 12017"_s))
        << m_environment.PostedScriptCalls().last().toStdString();
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return m_environment.OutputText().contains(u"FTP transfer terminated"_s); }, 5000));
    // A stopped download must not leave a partial file under the target name.
    EXPECT_FALSE(QFile::exists(local));
}

TEST_F(InternetObjects, MailIsSentOverSmtpFetchedOverPop3AndPostedOverHttp)
{
    const QString sent = m_local.filePath(u"sent"_s);
    const QString maildir = m_local.filePath(u"maildir"_s);
    ASSERT_TRUE(QDir().mkpath(sent) && QDir().mkpath(maildir));
    // Each part of this message tests a way to misread it. "Topic" begins like "To" and must not
    // be taken for it, the To header continues on a second line, the plain text is base64 in a
    // part of its own, and one HTML line starts with a dot, which POP3 doubles on the wire.
    const QByteArray multipart = "Subject: Report\r\n"
                                 "Topic: not the To header\r\n"
                                 "To: reader@example.org,\r\n\tother@example.org\r\n"
                                 "Content-Type: multipart/alternative; boundary=\"XYZ\"\r\n"
                                 "\r\n"
                                 "--XYZ\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "Content-Transfer-Encoding: base64\r\n"
                                 "\r\n"
                                 "cGxhaW4gdGV4dA==\r\n"
                                 "--XYZ\r\n"
                                 "Content-Type: text/html\r\n"
                                 "\r\n"
                                 "<p>html</p>\r\n"
                                 ".starts with a dot\r\n"
                                 "--XYZ--\r\n";
    ASSERT_TRUE(testsupport::WriteFile(maildir + u"/1.eml"_s, multipart));
    // The message whose retrieval has to fail, logged as "cut true [Error occured during RETR]".
    ASSERT_TRUE(testsupport::WriteFile(maildir + u"/2-noend.eml"_s, "Subject: cut\r\n\r\nnever ends\r\n"));
    testsupport::CScriptedPeer smtp(u"smtp_peer.py"_s, { sent });
    testsupport::CScriptedPeer pop3(u"pop3_peer.py"_s, { maildir, u"reader"_s, u"letmein"_s });
    testsupport::CScriptedPeer http(u"http_peer.py"_s, {});
    TAVELIN_REQUIRE_PEER(smtp);
    TAVELIN_REQUIRE_PEER(pop3);
    TAVELIN_REQUIRE_PEER(http);
    SetScriptGlobal(u"smtp"_s, Variant(smtp.HostAndPort()));
    SetScriptGlobal(u"pop3"_s, Variant(pop3.HostAndPort()));
    SetScriptGlobal(u"http"_s, Variant(http.HostAndPort()));

    // One refused recipient does not spoil the message: send still returns true, with the
    // refusal's text left as the last error. The POP3 count falls from 2 to 1 once the first
    // message has been fetched and the session has quit.
    EXPECT_EQ(RunFixture(u"Mail.script"_s),
        u"smtp connect true valid true refused false [550 5.1.1 recipient refused]\n"
        "built [From: Sender Name <sender@example.org>\r\nSubject: Greetings\r\n\r\nHello\r\n.\r\nbye\r\n]"
        " body [Hello\r\n.\r\nbye\r\n]\n"
        "send true [550 5.1.1 recipient refused]\n"
        "send2 true\n"
        "rejected false [554 5.6.0 message rejected]\n"
        "none false again true\n"
        "error Invalid parameter 1 in call to CXSMTP::send. Expected MailMessage object.\n"
        "injected refused\n"
        "quit true\n"
        "pop bad false [Bad Password Name]\n"
        "pop connect true count 2\n"
        "first [Subject: Report] [To: reader@example.org,\r\n\tother@example.org] [<p>html</p>\r\n"
        ".starts with a dot] [plain text] quit true\n"
        "again true count 1\n"
        "cut true [Error occured during RETR]\n"
        "kept true count 1 quit true\n"
        "post [POST a=1 yes] missing [] ftp []\n"
        "http 4 []\n"_s);

    // What the server received: the envelope and the data, dot-stuffing undone by the server.
    QStringList files = QDir(sent).entryList(QDir::Files, QDir::Name);
    // Two of the files are compared below; the third is covered by this count alone.
    ASSERT_EQ(files.size(), 3);
    // The refused recipient is missing from the envelope. The body's line with a single dot would
    // end the SMTP data early if it were sent as it is, and "bye" would be lost; the client has to
    // double the dot.
    EXPECT_EQ(testsupport::ReadFile(sent + u"/1.eml"_s),
        "MAIL FROM:<sender@example.org>\nRCPT TO:<one@example.org>\nRCPT TO:<three@example.org>\n\n"
        "From: Sender Name <sender@example.org>\r\nSubject: Greetings\r\n\r\nHello\r\n.\r\nbye\r\n");
    // SMTP closes the data with a dot on a line of its own, so a last line given without a line
    // end must get one first.
    EXPECT_EQ(testsupport::ReadFile(sent + u"/2.eml"_s),
        "MAIL FROM:<s@example.org>\nRCPT TO:<single@example.org>\n\n"
        "Subject: no end\r\n\r\nlast line without its end\r\n");
    // POP3 removes deleted messages when the session quits. The message that could not be fetched
    // whole must stay on the server.
    EXPECT_FALSE(QFile::exists(maildir + u"/1.eml"_s));
    EXPECT_TRUE(QFile::exists(maildir + u"/2-noend.eml"_s));

    // Depends on the run above: it uses the same peers and globals, and its count of 1 is the
    // message that Mail.script left behind.
    EXPECT_EQ(RunFixture(u"MailVb.script"_s),
        u"connect True\nheader X-A: 1 body from VBScript\r\n\nsend True quit True\n"
        "pop True 1 True []\npost POST vb -\nhttp 5 []\n"_s);
}

TEST_F(InternetObjects, MailIsFetchedFromDovecot)
{
    // Dovecot reads the mail as another user: its folder is one of its own, open to that user.
    QTemporaryDir dovecot;
    const QString messages = dovecot.filePath(u"messages"_s);
    ASSERT_TRUE(QDir().mkpath(messages));
    // On the wire the server puts one more dot before each line that starts with one, so "..two
    // dots" travels with three. The client must take off exactly one, or the logged text differs.
    ASSERT_TRUE(testsupport::WriteFile(
        messages + u"/1.eml"_s, "Subject: First\r\n\r\nline one\r\n.starts with a dot\r\n..two dots\r\n"));
    ASSERT_TRUE(testsupport::WriteFile(messages + u"/2.eml"_s, "Subject: Second\r\n\r\nbody\r\n"));
    // Declared after the folder, so the server is stopped before the folder is deleted.
    testsupport::CScriptedPeer pop3(u"dovecot_peer.py"_s, { dovecot.path(), u"reader"_s, u"letmein"_s });
    TAVELIN_REQUIRE_PEER(pop3);
    SetScriptGlobal(u"pop3"_s, Variant(pop3.HostAndPort()));
    // The counts 2, 1 and 0 come from successive sessions, each of which sees the mailbox as the
    // one before left it after quitting.
    EXPECT_EQ(RunFixture(u"Pop3.script"_s),
        u"connect true count 2\n"
        "first [Subject: First] [line one\r\n.starts with a dot\r\n..two dots\r\n] quit true\n"
        "again true count 1\n"
        "second [Subject: Second] quit true\n"
        "empty true count 0 next true quit true\n"
        "bad false [Bad Password Name]\n"_s);
}

} // namespace
