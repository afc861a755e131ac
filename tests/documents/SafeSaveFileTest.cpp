/*
 * Checks that a save leaves a file with its whole old text or its whole new text, and with the
 * right mode, links and owner. SaveBytes runs the full cycle of CSafeSaveFile: OpenForSave with
 * the size to expect, Write in pieces, then Close, or Abort after a failed piece. The tests vary
 * the target and the mode, then look at the text, the inode and any temporary files left. The
 * crash tests start this same binary as a child, hand it a folder and a kill point through
 * environment variables, and inspect the target once the child is dead.
 */
#include "documents/SafeSaveFile.h"

#include "documents/FileState.h"
#include "documents/SourceDoc.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Uses lstat, which describes a symbolic link itself and not its target. If the call fails, the
// fields stay zero.
struct stat StatOf(const QString& path)
{
    struct stat status { };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The announced size is what OpenForSave is told to expect; a negative one means the real size. A
// test can announce far more than it writes to ask for room that no disk has.
platform::FileResult SaveBytes(const QString& target, const QByteArray& bytes,
    CSafeSaveFile::Mode mode = CSafeSaveFile::Mode::Safe, qint64 announced = -1)
{
    CSafeSaveFile file;
    platform::FileResult result = file.OpenForSave(target, announced < 0 ? bytes.size() : announced, mode);
    if (!result)
        return result;
    // In pieces, as a document writes its text.
    for (qsizetype at = 0; at < bytes.size() && result; at += 4096)
        result = file.Write(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(4096, bytes.size() - at)));
    if (!result) {
        file.Abort();
        return result;
    }
    // Closing can fail as well, so its result is the result of the whole save.
    return file.Close();
}

QStringList Leftovers(const QString& folder)
{
    // Names that start with a dot are hidden files, which QDir lists only when asked to.
    return QDir(folder).entryList({ u".MFC*"_s, u"MFC*"_s }, QDir::Files | QDir::Hidden);
}

} // namespace

TEST(CSafeSaveFile, ReplacesTheTextAndKeepsModeOwnerAndGroup)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"kept.txt"_s);
    WriteFile(target, "old text\n");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const struct stat before = StatOf(target);
    ASSERT_TRUE(SaveBytes(target, "new text, longer than before\n"));
    EXPECT_EQ(ReadFile(target), "new text, longer than before\n");
    const struct stat after = StatOf(target);
    // The mask keeps the permission, set-id and sticky bits and drops the file type that st_mode
    // also holds.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
}

TEST(CSafeSaveFile, WritesThroughSymbolicLinksToTheRealFile)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(u"real"_s));
    // The real file lies in another folder than the link, so a save that worked beside the link
    // would miss it.
    const QString real = dir.filePath(u"real/file.txt"_s);
    const QString link = dir.filePath(u"link.txt"_s);
    WriteFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(SaveBytes(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(real), "new");
    // A link whose target does not exist yet gets its target created.
    const QString dangling = dir.filePath(u"dangling.txt"_s);
    ASSERT_TRUE(QFile::link(dir.filePath(u"real/later.txt"_s), dangling));
    ASSERT_TRUE(SaveBytes(dangling, "made"));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(ReadFile(dir.filePath(u"real/later.txt"_s)), "made");
}

// Renaming a new file over first.txt would give it a new inode and leave second.txt with the old
// text. The unchanged inode shows that the text was written into the shared file.
TEST(CSafeSaveFile, KeepsHardLinksTogetherByWritingInPlace)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"first.txt"_s);
    const QString second = dir.filePath(u"second.txt"_s);
    WriteFile(first, "shared old text");
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
    const ino_t inode = StatOf(first).st_ino;
    ASSERT_TRUE(SaveBytes(first, "shared new"));
    EXPECT_EQ(ReadFile(second), "shared new");
    EXPECT_EQ(StatOf(first).st_ino, inode);
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
}

TEST(CSafeSaveFile, GivesANewFileTheUsualPermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"new.txt"_s);
    ASSERT_TRUE(SaveBytes(target, "fresh"));
    // The mask can be read only by setting it, so it is set to 0 for a moment and put back at
    // once. With a mask of 022 the expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0666u & ~mask);
}

TEST(CSafeSaveFile, AFullDiskLeavesTheOriginalWholeAndSaysSo)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"big.txt"_s);
    WriteFile(target, "original");
    const platform::FileResult result
        = SaveBytes(target, "replacement", CSafeSaveFile::Mode::Safe, qint64(1) << 55);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.message.contains(u"not enough free space"_s)) << result.message.toStdString();
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
    // Writing in place reserves the room first, so it stops before a byte changes too.
    EXPECT_FALSE(SaveBytes(target, "replacement", CSafeSaveFile::Mode::Direct, qint64(1) << 55));
    EXPECT_EQ(ReadFile(target), "original");
}

// A write in place (the file has a second hard link) that stops half-way,
// because the process may not write past a size limit: the old text goes back
// over the file; when even that cannot be written, the kept copy of the old
// text stays where the message says it is.
TEST(CSafeSaveFile, AWriteInPlaceThatFailsKeepsTheOldText)
{
    QTemporaryDir dir;
    struct Outcome {
        platform::FileResult result;
        QByteArray target;
    };
    // Makes a fresh pair of hard links holding the old text, lets a save fail half-way and returns
    // its result with what the target then holds.
    auto failingSave = [&](const QByteArray& old) {
        const QString target = dir.filePath(u"linked.txt"_s);
        const QString other = dir.filePath(u"other.txt"_s);
        // Both names must go first: link fails on an existing name, and the pair from the run
        // before would still share one file.
        QFile::remove(target);
        QFile::remove(other);
        WriteFile(target, old);
        ::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData());
        CSafeSaveFile file;
        // Announces 0 bytes so that reserving room does not meet the limit; the failure has to
        // come from Write. Opening also happens before the limit is lowered, so the old text can
        // be copied in full.
        Outcome outcome { file.OpenForSave(target, 0, CSafeSaveFile::Mode::Safe), {} };
        // Without a write in place there is nothing to test; the target text stays empty and the
        // checks below fail.
        if (!outcome.result || !file.WritesInPlace())
            return outcome;
        rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered, so the process may raise it again afterwards without
        // special rights.
        limited.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        // 1500 bytes do not fit under a limit of 1000. The limit holds until after Abort, so
        // putting the old text back is bound by it too.
        outcome.result = file.Write(QByteArray(1500, 'n'));
        if (!outcome.result)
            file.Abort();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        outcome.target = ReadFile(target);
        return outcome;
    };

    // 500 bytes fit under the limit, so the old text can be written back over the target.
    const Outcome restored = failingSave(QByteArray(500, 'o'));
    ASSERT_FALSE(restored.result);
    EXPECT_TRUE(restored.result.message.contains(u"was not changed"_s))
        << restored.result.message.toStdString();
    EXPECT_EQ(restored.target, QByteArray(500, 'o'));

    // 3000 bytes do not fit under the limit, so the old text cannot be written back and the kept
    // copy has to serve.
    const QByteArray old(3000, 'o');
    const Outcome kept = failingSave(old);
    ASSERT_FALSE(kept.result);
    const QString message = kept.result.message;
    // The copy's path is the last line of the message, so it starts right after the last line
    // break.
    const qsizetype newline = message.lastIndexOf(u'\n');
    ASSERT_GE(newline, 0) << message.toStdString();
    const QString copy = message.mid(newline + 1);
    EXPECT_EQ(ReadFile(copy), old) << "the copy named in the message holds the old text";
    QFile::remove(copy);
}

TEST(CSafeSaveFile, AbortKeepsTheOriginalAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"a.txt"_s);
    WriteFile(target, "original");
    CSafeSaveFile file;
    // Announces 100 bytes but writes 15, so the save is given up with its text incomplete.
    ASSERT_TRUE(file.OpenForSave(target, 100, CSafeSaveFile::Mode::Safe));
    ASSERT_TRUE(file.Write("half of the new"));
    file.Abort();
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
}

TEST(CSafeSaveFile, RefusesAFolderAsTarget)
{
    QTemporaryDir dir;
    const platform::FileResult result = SaveBytes(dir.path(), "x");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.message.isEmpty());
}

TEST(CSafeSaveFile, DirectModeWritesTheSameFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"direct.txt"_s);
    // Longer than the new text on purpose: if the file were not cut to 5 bytes, the end of the old
    // text would remain.
    WriteFile(target, "a rather long original text");
    const ino_t inode = StatOf(target).st_ino;
    ASSERT_TRUE(SaveBytes(target, "short", CSafeSaveFile::Mode::Direct));
    EXPECT_EQ(ReadFile(target), "short");
    EXPECT_EQ(StatOf(target).st_ino, inode);
}

TEST(CSafeSaveFile, AFolderThatTakesNoNewFilesIsWrittenInPlace)
{
    // Folder permissions do not hold the superuser back, so the case cannot be set up for that
    // user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may create files in any folder";
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"locked"_s);
    QDir().mkpath(folder);
    const QString target = folder + u"/file.txt"_s;
    WriteFile(target, "old");
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    // The folder allows no new entries, but the file in it is still writable. The result is
    // checked only after the folder's mode is put back, so that a failed check does not leave a
    // folder that cannot be emptied.
    const platform::FileResult result = SaveBytes(target, "new");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(result) << result.message.toStdString();
    EXPECT_EQ(ReadFile(target), "new");
}

// ---- crash injection ----
//
// A child process (this test binary, running the disabled test below) loads a
// large text and saves it over the target; it kills itself with SIGKILL at a
// chosen point of the save, or the parent kills it after a delay. Whatever
// the point, the target afterwards holds exactly the old or the new text, with
// its mode.

namespace {

// Numbering makes each line differ, so lost, repeated or mixed parts show up in a comparison. The
// old text comes to 6608890 bytes and the new one to 9008890, large enough for a save to be caught
// in the middle.
QByteArray NumberedLines(const char* word, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray(word) + ' ' + QByteArray::number(i) + " of a line that takes some room\n";
    return text;
}

const QByteArray& OldText()
{
    // Built once on first use and then shared, since the tests compare against it many times.
    static const QByteArray text = NumberedLines("old", 160000);
    return text;
}

const QByteArray& NewText()
{
    static const QByteArray text = NumberedLines("brand-new", 190000);
    return text;
}

// The child dies at the first report of this stage with at least this many bytes written.
struct KillPoint {
    int stage; // CSafeSaveFile::Stage, or -1 for none
    qint64 bytes;
};

// Returns without waiting for the child. The caller owns the process object and has to wait for
// it.
QProcess* StartChild(const QString& folder, KillPoint point)
{
    auto* child = new QProcess;
    // Starts from the parent's environment, so the child runs under the same settings with three
    // variables added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TAVELIN_CRASH_DIR"_s, folder);
    environment.insert(u"TAVELIN_CRASH_STAGE"_s, QString::number(point.stage));
    environment.insert(u"TAVELIN_CRASH_BYTES"_s, QString::number(point.bytes));
    child->setProcessEnvironment(environment);
    // The filter picks the child's test alone. The other flag is needed because googletest skips
    // names that begin with DISABLED_.
    child->start(QCoreApplication::applicationFilePath(),
        { u"--gtest_also_run_disabled_tests"_s,
            u"--gtest_filter=SafeSaveCrashChild.DISABLED_SaveOverTarget"_s });
    return child;
}

// Called before each run, because an earlier one may already have put the new text in place.
void PrepareTarget(const QString& folder)
{
    WriteFile(folder + u"/target.txt"_s, OldText());
    WriteFile(folder + u"/new.txt"_s, NewText());
    ::chmod(QFile::encodeName(folder + u"/target.txt"_s).constData(), 0640);
}

void ExpectOldOrNew(const QString& folder, const char* label)
{
    const QByteArray now = ReadFile(folder + u"/target.txt"_s);
    // The two texts differ in wording and length, so a cut or mixed file equals neither.
    EXPECT_TRUE(now == OldText() || now == NewText()) << label << ": " << now.size() << " bytes";
    EXPECT_EQ(StatOf(folder + u"/target.txt"_s).st_mode & 07777, 0640u) << label;
}

} // namespace

TEST(SafeSaveCrashChild, DISABLED_SaveOverTarget)
{
    const QString folder = qEnvironmentVariable("TAVELIN_CRASH_DIR");
    const int stage = qEnvironmentVariableIntValue("TAVELIN_CRASH_STAGE");
    const qint64 bytes = qEnvironmentVariable("TAVELIN_CRASH_BYTES").toLongLong();
    // Started without its variables, the test stops here, before anything is loaded or saved.
    ASSERT_FALSE(folder.isEmpty());
    if (stage >= 0) {
        CSafeSaveFile::SetStageHook([stage, bytes](CSafeSaveFile::Stage now, qint64 written) {
            // SIGKILL cannot be caught, so no destructor or cleanup runs, as in a real crash. With
            // a third of the new text as the limit, it strikes at the first report of 3002963
            // bytes or more.
            if (int(now) == stage && written >= bytes)
                ::raise(SIGKILL);
        });
    }
    CSourceDoc document;
    ASSERT_TRUE(document.LoadFile(folder + u"/new.txt"_s, LoadMode::Quiet));
    ASSERT_TRUE(document.OnSaveDocument(folder + u"/target.txt"_s));
}

TEST(SafeSaveCrash, AKilledSaveLeavesTheOldOrTheNewTextWithItsMode)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    using Stage = CSafeSaveFile::Stage;
    const qint64 total = NewText().size();
    const KillPoint points[] = {
        { int(Stage::Writing), 1 },
        { int(Stage::Writing), total / 3 },
        { int(Stage::Writing), total - 1 },
        { int(Stage::Written), 0 },
        { int(Stage::Synced), 0 },
        { int(Stage::Renamed), 0 },
    };
    for (const KillPoint& point : points) {
        PrepareTarget(folder);
        std::unique_ptr<QProcess> child(StartChild(folder, point));
        ASSERT_TRUE(child->waitForFinished(60000));
        const std::string label
            = "stage " + std::to_string(point.stage) + " at " + std::to_string(point.bytes);
        // A normal exit would mean that the chosen point was never reached.
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit) << label;
        ExpectOldOrNew(folder, label.c_str());
        // Until the rename the old text stands; from then on the new one.
        const QByteArray expected = point.stage >= int(Stage::Renamed) ? NewText() : OldText();
        // Compared as a bool, so a failure does not print megabytes of text.
        EXPECT_EQ(ReadFile(folder + u"/target.txt"_s) == expected, true) << label;
    }
    PrepareTarget(folder);
    // Stage -1 sets no hook, so this save runs to its end and shows that the child can finish when
    // nobody kills it.
    std::unique_ptr<QProcess> whole(StartChild(folder, { -1, 0 }));
    ASSERT_TRUE(whole->waitForFinished(60000));
    EXPECT_EQ(whole->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(whole->exitCode(), 0);
    EXPECT_EQ(ReadFile(folder + u"/target.txt"_s), NewText());
}

TEST(SafeSaveCrash, AKillAtAnyMomentLeavesTheOldOrTheNewText)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The delays are in milliseconds. A kill may come before the save begins or after it is done,
    // so either text passes and the way the child ended is not checked.
    for (const int delay : { 0, 5, 15, 30, 60, 100, 150, 250 }) {
        PrepareTarget(folder);
        std::unique_ptr<QProcess> child(StartChild(folder, { -1, 0 }));
        // The process id is 0 until the child runs, and kill with 0 would signal this test's own
        // process group.
        ASSERT_TRUE(child->waitForStarted(10000));
        QThread::msleep(delay);
        ::kill(pid_t(child->processId()), SIGKILL);
        // The child must be gone before the target is read, or it might still be writing.
        child->waitForFinished(60000);
        ExpectOldOrNew(folder, ("after " + std::to_string(delay) + " ms").c_str());
    }
}
