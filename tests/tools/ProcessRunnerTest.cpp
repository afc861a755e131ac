#include "tools/ProcessRunner.h"

#include "base/OutputWriter.h"
#include "base/TrackedJob.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"
#include "tools/CommandLine.h"
#include "tools/Utf8StreamDecoder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <future>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::PumpUntil;

namespace {

// Runs a request on a thread of its own while this thread serves the output.
int RunPumping(const CRunProcessRequest& request)
{
    auto result = std::async(std::launch::async, [request] { return RunProcess(request); });
    PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    return result.get();
}

CRunProcessRequest Command(const QString& commandLine)
{
    CRunProcessRequest request;
    request.commandLine = commandLine;
    return request;
}

// A main window that only counts what reaches the output, for outputs too
// large to keep.
class CCountingFrame : public CMainFrameRequests {
public:
    CCountingFrame()
        : m_registration(&m_owner, *this)
    {
    }
    void WriteOutput(bool, const COutputTextRecord& record) override
    {
        characters += record.text.size();
        writes += 1;
        if (!record.text.isEmpty())
            last = record.text.back();
        for (const QChar c : record.text)
            lineBreaks += c == u'\n';
    }
    qsizetype characters = 0;
    qsizetype writes = 0;
    qsizetype lineBreaks = 0;
    QChar last;

private:
    QObject m_owner;
    CMainFrameRegistration m_registration;
};

} // namespace

TEST(CommandLine, SplitsAsToolsQuote)
{
    const std::pair<QString, QStringList> cases[] = {
        { u"gcc -c  main.c"_s, { u"gcc"_s, u"-c"_s, u"main.c"_s } },
        { u"\"/opt/my tools/cc\" \"a b.c\""_s, { u"/opt/my tools/cc"_s, u"a b.c"_s } },
        { u"echo \"say \"\"hi\"\"\""_s, { u"echo"_s, u"say \"hi\""_s } },
        { u"x a\\\\\\\"b c\\\\"_s, { u"x"_s, u"a\\\"b"_s, u"c\\\\"_s } },
        { u"x \"\" ;rm"_s, { u"x"_s, QString(), u";rm"_s } },
        { u"  "_s, {} },
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(SplitCommandLine(line), expected);
    }
    for (const QString& argument :
        { u"plain"_s, u"two words"_s, u"quote\"inside"_s, u"ends\\"_s, u"a b\\"_s, QString() })
        EXPECT_EQ(SplitCommandLine(u"p "_s + QuoteCommandLineArgument(argument)),
            (QStringList { u"p"_s, argument }));
}

TEST(Utf8StreamDecoder, KeepsSequencesSplitBetweenPiecesAndMarksBadBytes)
{
    const QByteArray text = u"aé€😀z"_s.toUtf8();
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        CUtf8StreamDecoder decoder;
        QString decoded = decoder.Decode(text.first(cut));
        decoded += decoder.Decode(text.sliced(cut));
        decoded += decoder.Finish();
        EXPECT_EQ(decoded, u"aé€😀z"_s) << cut;
    }
    CUtf8StreamDecoder decoder;
    EXPECT_EQ(decoder.Decode("a\xff"
                             "b\xe2\x82"),
        u"a\uFFFDb"_s);
    // The unfinished sequence at the end still shows.
    const QString rest = decoder.Finish();
    EXPECT_FALSE(rest.isEmpty());
    EXPECT_EQ(rest.count(QChar(0xFFFD)), rest.size());
}

// Each piece reads as QString::fromUtf8 reads it, bad bytes included,
// whichever piece (and so whichever reused memory) it is.
TEST(Utf8StreamDecoder, ReadsEachPieceAsFromUtf8Does)
{
    const QByteArray pieces[] = {
        "bad \xff\xfe lead bytes",
        "a lone continuation \x80 byte",
        "overlong \xc0\xaf and \xe0\x80\xaf",
        "a surrogate \xed\xa0\x80 encoded",
        "beyond the last code point \xf4\x90\x80\x80",
        "an unfinished sequence \xe2\x82 then text",
        QByteArray("nul \0 inside", 13),
        "",
        "short",
        QByteArray(300000, 'x') + "\xc3\xa9",
    };
    CUtf8StreamDecoder decoder;
    for (const QByteArray& piece : pieces)
        EXPECT_EQ(decoder.Decode(piece), QString::fromUtf8(piece)) << piece.left(40).toStdString();
}

// A byte order mark that opens the stream is no text; one later is, even
// when a piece starts with it.
TEST(Utf8StreamDecoder, AByteOrderMarkGoesOnlyAtTheStart)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        QString text;
    };
    const Case cases[] = {
        { "at the start", { "\xef\xbb\xbfone" }, u"one"_s },
        { "split at the start", { "\xef\xbb", "\xbfone" }, u"one"_s },
        { "alone, then text", { "\xef\xbb\xbf", "one" }, u"one"_s },
        { "starting a later piece", { "one", "\xef\xbb\xbftwo" }, u"one\uFEFFtwo"_s },
        { "a second one", { "\xef\xbb\xbf", "\xef\xbb\xbfone" }, u"\uFEFFone"_s },
        { "inside a piece", { "one\xef\xbb\xbftwo" }, u"one\uFEFFtwo"_s },
    };
    for (const Case& c : cases) {
        CUtf8StreamDecoder decoder;
        QString text;
        for (const QByteArray& piece : c.pieces)
            text += decoder.Decode(piece);
        text += decoder.Finish();
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// The decoder makes each piece's text in the memory of the last; a piece
// that its reader still holds must not change under it.
TEST(Utf8StreamDecoder, APieceStillHeldKeepsItsText)
{
    CUtf8StreamDecoder decoder;
    const QString first = decoder.Decode("first piece, the longer one");
    const QString second = decoder.Decode("second");
    const QString third = decoder.Decode("third piece");
    EXPECT_EQ(first, u"first piece, the longer one"_s);
    EXPECT_EQ(second, u"second"_s);
    EXPECT_EQ(third, u"third piece"_s);
}

TEST(RunProcess, ExitCodesAndOutputAsSent)
{
    CMainFrameStandIn frame;
    EXPECT_EQ(RunPumping(Command(u"sh -c \"exit 3\""_s)), 3);
    EXPECT_EQ(RunPumping(Command(u"true"_s)), 0);
    // A child that a signal ends reports -1.
    EXPECT_EQ(RunPumping(Command(u"sh -c \"kill -9 $$\""_s)), -1);

    frame.ForgetOutput();
    EXPECT_EQ(RunPumping(Command(u"printf \"one\\r\\ntwo\\0three\""_s)), 0);
    EXPECT_EQ(frame.Output(), QString::fromUtf8("one\r\ntwo\0three", 14));

    // Standard error shares the pipe, in the order written; bad UTF-8 shows.
    frame.ForgetOutput();
    EXPECT_EQ(RunPumping(Command(u"sh -c \"echo out; echo err >&2; printf '\\377'; exit 1\""_s)), 1);
    EXPECT_EQ(frame.Output(), u"out\nerr\n\uFFFD"_s);

    // Arguments reach the program as written, without any shell.
    frame.ForgetOutput();
    EXPECT_EQ(RunPumping(Command(u"printf %s \"$HOME;`id`|*\""_s)), 0);
    EXPECT_EQ(frame.Output(), u"$HOME;`id`|*"_s);
}

TEST(RunProcess, ProgramsThatCannotStart)
{
    CMainFrameStandIn frame;
    CRunProcessRequest missing = Command(u"x"_s);
    missing.applicationPath = u"/no/such/program"_s;
    EXPECT_EQ(RunPumping(missing), -1);
    EXPECT_EQ(frame.Output(),
        u"Cannot execute the command \"/no/such/program\"\r\nbecause the path is not valid\r\n"_s);

    frame.ForgetOutput();
    missing.applicationPath = u"\"/no/such/program\""_s;
    EXPECT_EQ(RunPumping(missing), -1);
    EXPECT_EQ(frame.Output(), u"Cannot execute the command  \"/no/such/program\"\r\n"_s);

    frame.ForgetOutput();
    EXPECT_EQ(RunPumping(Command(u"no-such-program-here --x"_s)), -1);
    EXPECT_TRUE(frame.Output().startsWith(u"Cannot run \"no-such-program-here\": "_s))
        << frame.Output().toStdString();

    // A quoted application path that exists runs without its quotes.
    frame.ForgetOutput();
    CRunProcessRequest quoted = Command(u"echo quoted"_s);
    quoted.applicationPath = u"\"/bin/echo\""_s;
    EXPECT_EQ(RunPumping(quoted), 0);
    EXPECT_EQ(frame.Output(), u"quoted\n"_s);
}

TEST(RunProcess, FileLocksComeBackWhateverTheOutcome)
{
    // The documents let go of their files for the child and take them back
    // once it is done, also when nothing could be started.
    class CLockCountingFrame : public CMainFrameStandIn {
    public:
        void ReleaseFileLocks() override { ++released; }
        void AcquireFileLocks() override { ++acquired; }
        int released = 0;
        int acquired = 0;
    } frame;
    CRunProcessRequest badPath = Command(u"x"_s);
    badPath.applicationPath = u"/no/such/program"_s;
    CRunProcessRequest async = Command(u"true"_s);
    async.asynchronous = true;
    for (const CRunProcessRequest& request :
        { Command(u"true"_s), Command(u"no-such-program-here"_s), badPath, async }) {
        SCOPED_TRACE(request.commandLine.toStdString());
        const int before = frame.released;
        RunPumping(request);
        EXPECT_EQ(frame.released, before + 1);
        EXPECT_TRUE(PumpUntil([&] { return frame.acquired == frame.released; }));
    }
}

TEST(RunProcess, CapturesIntoAFileByteForByte)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"out.bin"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    CRunProcessRequest request = Command(u"printf \"a\\0\\377\\r\\nz\""_s);
    request.captureFile = &file;
    request.asynchronous = true; // a capture file always waits
    EXPECT_EQ(RunProcess(request), 0);
    file.close();
    EXPECT_EQ(testsupport::ReadFile(file.fileName()), QByteArray("a\0\xff\r\nz", 6));
}

TEST(RunProcess, LargeOutputsArriveWhole)
{
    CCountingFrame frame;
    // A million lines, and one line of 100 MB.
    EXPECT_EQ(RunPumping(Command(u"seq 1 1000000"_s)), 0);
    const std::optional<QByteArray> expected = testsupport::RunTool(u"seq"_s, { u"1"_s, u"1000000"_s });
    ASSERT_TRUE(expected);
    EXPECT_EQ(frame.characters, expected->size());
    EXPECT_EQ(frame.lineBreaks, 1000000);

    frame.characters = 0;
    frame.lineBreaks = 0;
    EXPECT_EQ(RunPumping(Command(u"sh -c \"head -c 100000000 /dev/zero | tr '\\0' x\""_s)), 0);
    EXPECT_EQ(frame.characters, 100000000);
    EXPECT_EQ(frame.lineBreaks, 0);
    EXPECT_EQ(frame.last, u'x');
}

TEST(RunProcess, AsynchronousRunStreamsAndStopEndsTheProcessGroup)
{
    CMainFrameStandIn frame;
    const int jobsBefore = TrackedJobCount();
    QTemporaryDir folder;
    const QString pidFile = folder.filePath(u"pid"_s);
    // The background sleep is a grandchild: Stop must end it too.
    CRunProcessRequest request
        = Command(u"sh -c \"sleep 60 & echo $! > '%1'; echo started; wait\""_s.arg(pidFile));
    request.asynchronous = true;
    EXPECT_EQ(RunProcess(request), 0);
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().contains(u"started"_s); }));
    EXPECT_EQ(TrackedJobCount(), jobsBefore + 1);
    const pid_t grandchild = testsupport::ReadFile(pidFile).trimmed().toInt();
    ASSERT_GT(grandchild, 0);

    StopLastJob();
    EXPECT_TRUE(PumpUntil([&] { return frame.Output().endsWith(u"Process terminated\r\n"_s); }))
        << frame.Output().toStdString();
    EXPECT_TRUE(PumpUntil([&] { return TrackedJobCount() == jobsBefore; }));
    EXPECT_TRUE(PumpUntil([&] { return ::kill(grandchild, 0) != 0; }));
}

TEST(RunProcess, StopEndsASynchronousRunWhoseChildClosedItsOutput)
{
    CMainFrameStandIn frame;
    const int jobsBefore = TrackedJobCount();
    // The output ends at once but the child keeps running: the run waits for
    // it (its exit code is not known before), and Stop still ends it.
    auto result = std::async(
        std::launch::async, [] { return RunProcess(Command(u"sh -c \"exec >&- 2>&-; sleep 60\""_s)); });
    ASSERT_TRUE(PumpUntil([&] { return TrackedJobCount() == jobsBefore + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    StopLastJob();
    ASSERT_TRUE(
        PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(TrackedJobCount(), jobsBefore);
}
