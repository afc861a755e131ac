#include "ProgramFolder.h"

#include <QDirIterator>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The copies under a folder, by their bytes.
QList<QByteArray> CopiesUnder(const QString& folder)
{
    QList<QByteArray> copies;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!file.endsWith(u"/Backups.ini"_s))
            copies << testsupport::ReadFile(file);
    }
    return copies;
}

} // namespace

// The program crashes twice in a row, each time with a new document holding
// unsaved text, by a fatal signal sent to its UI thread: each crash leaves a
// backtrace in the log and the text in the backup folder, byte for byte; the
// next start says that the program crashed and offers the copies, and the
// second crash loses none of the first's.
TEST(TavelinProgramState, ACrashLeavesABacktraceAndTheUnsavedTextWhichTheNextStartOffers)
{
    ProgramFolder folder;
    const QString restore = folder.Tools() + u"/EventHandlers/Startup/onRestore.script"_s;
    const QString log = folder.Data() + u"/BrackWater.log"_s;
    const struct {
        QByteArray script; // the text as the script writes it
        QByteArray text; // the text in UTF-8
        int signal;
        QByteArray signalName;
    } crashes[] = {
        { "first crash\\näöü € text", "first crash\n\xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC text", SIGSEGV,
            "SIGSEGV" },
        { "second crash", "second crash", SIGABRT, "SIGABRT" },
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        testsupport::WriteFile(restore,
            "!!script\nfunction OnNotify(text) {\n    var e = newEditor(\".txt\");\n    e.insert(0, 0, \""
                + crashes[run].script + "\");\n}\n!!/script\n");
        folder.Start();
        ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Start-up complete", run + 1));
        if (run == 1) {
            ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Offered 1 copy of unsaved changes"));
            EXPECT_TRUE(testsupport::ReadFile(log).contains("Tavelin Prime ended unexpectedly ("));
        }
        const pid_t pid = pid_t(folder.ProcessId());
        ASSERT_EQ(::syscall(SYS_tgkill, pid, pid, crashes[run].signal), 0);
        EXPECT_EQ(folder.WaitForCrash(), crashes[run].signal);
        const QByteArray written = testsupport::ReadFile(log);
        EXPECT_EQ(written.count("Crash: signal " + QByteArray::number(crashes[run].signal) + " ("
                      + crashes[run].signalName + ")"),
            1);
        // The UI thread waited in the event loop: the backtrace names it.
        EXPECT_TRUE(written.contains("_ZN16QCoreApplication4exec")) << written.constData();
        EXPECT_EQ(written.count("Crash: 1 copy of unsaved changes written"), run + 1);
    }
    testsupport::WriteFile(restore, "");
    folder.Start();
    ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Offered 2 copies of unsaved changes"));
    EXPECT_TRUE(folder.WaitForLog(folder.Data(), "signal 6 (SIGABRT)). The log"));
    ASSERT_EQ(folder.Terminate(SIGTERM), 0) << folder.ErrorOutput().toStdString();
    const QList<QByteArray> copies = CopiesUnder(folder.Data() + u"/Backup"_s);
    EXPECT_EQ(copies.count(crashes[0].text), 1) << copies.join(" | ").constData();
    EXPECT_EQ(copies.count(crashes[1].text), 1) << copies.join(" | ").constData();
    EXPECT_EQ(copies.size(), 2);
    // The report was read: a start after it says nothing more about a crash.
    EXPECT_FALSE(QFile::exists(folder.Data() + u"/Crash report.txt"_s));
}
