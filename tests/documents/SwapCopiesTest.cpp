#include "documents/SwapCopies.h"

#include "documents/DocumentTestSupport.h"
#include "documents/DocumentTexts.h"
#include "documents/SessionBackups.h"
#include "documents/SourceDoc.h"
#include "support/KeptCopies.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class SwapCopiesTest : public DocumentTest {
protected:
    QString Root() const { return m_layout.Layout().data + u"/Backup"_s; }
    // The copies another start would offer, as "name: text".
    QStringList Offered() const
    {
        QStringList listed;
        for (const CSessionBackup& backup : CSessionBackups(Root()).Pending())
            listed << backup.name + u": "_s + QString::fromUtf8(Read(backup.copy));
        return listed;
    }
    // The copies in the running session's folder, as its index names them.
    QStringList Kept(const CSwapCopies& swap) const
    {
        QStringList kept;
        for (const testsupport::CKeptCopy& copy : testsupport::KeptCopies(swap))
            kept << copy.name + u": "_s + copy.text;
        return kept;
    }
    // Typing at the start of the text, through the document's edits as the editor's go.
    static void Type(CSourceDoc& document, const QString& text)
    {
        document.TextModel().InsertInLine({ 0, 0 }, text);
    }
    static void Pass(CSwapCopies& swap)
    {
        swap.Pass();
        swap.WaitForWriter();
    }
    // Passes with no typing between them.
    static void Passes(CSwapCopies& swap, int count)
    {
        for (int pass = 0; pass < count; ++pass)
            Pass(swap);
    }
    // A new document that was never saved.
    CSourceDoc* Untitled() const
    {
        return dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(u".txt"_s));
    }
    // Whether the status bar was told, naming `path`, that unsaved text is not being copied.
    static bool TellsNotCopied(const QString& told, const QString& path)
    {
        const QString before = doctext::CopiesNotWritten.toString().section(u"%2"_s, 0, 0).arg(path);
        return told.startsWith(before) && told.size() > before.size();
    }
    // Whether a process that is not this one sees the folder as live (a
    // second start does).
    static bool LiveToAnotherProcess(const QString& folder)
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(CSwapCopies::IsLiveFolder(folder) ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

} // namespace

// Copies follow the documents pass by pass: written when changed, rewritten
// only after a further change, gone as the document is saved or when closed;
// the user's file is never touched, and the exit removes the folder.
TEST_F(SwapCopiesTest, CopiesFollowTheChangedDocumentsAndTheFilesStayAsSaved)
{
    CSourceDoc* named = Open(Write(u"named.txt"_s, "saved text\n"));
    auto* untitled = Untitled();
    ASSERT_TRUE(named && untitled);
    auto swap = std::make_unique<CSwapCopies>(Root(), std::chrono::hours(1));
    Pass(*swap);
    EXPECT_TRUE(swap->Folder().isEmpty()) << "nothing changed: no folder";

    Type(*named, u"typed since the save: "_s);
    Type(*untitled, u"never saved"_s);
    Pass(*swap);
    const QString title = untitled->DefaultSaveName();
    EXPECT_EQ(Kept(*swap),
        QStringList({ PathOf(u"named.txt"_s) + u": typed since the save: saved text\n"_s,
            title + u": never saved"_s }));
    EXPECT_EQ(Read(PathOf(u"named.txt"_s)), "saved text\n");
    // The running session's copies are not another start's to offer.
    EXPECT_TRUE(Offered().isEmpty());
    EXPECT_TRUE(LiveToAnotherProcess(swap->Folder()));

    const QString untitledCopy = swap->Folder() + u"/2 "_s + title;
    const QDateTime written = QFileInfo(untitledCopy).lastModified();
    Type(*named, u"more "_s);
    Pass(*swap);
    EXPECT_EQ(QFileInfo(untitledCopy).lastModified(), written)
        << "an unchanged document is not written again";
    EXPECT_EQ(Kept(*swap).first(), PathOf(u"named.txt"_s) + u": more typed since the save: saved text\n"_s);

    ASSERT_TRUE(named->Save(SaveKind::User));
    swap->WaitForWriter();
    EXPECT_EQ(Kept(*swap), QStringList({ title + u": never saved"_s }));
    EXPECT_FALSE(QFileInfo::exists(swap->Folder() + u"/1 named.txt"_s));

    const QString folder = swap->Folder();
    swap.reset();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "a clean exit leaves nothing to offer";
}

// A session that ended without removing its folder (its lock is free) is
// offered by the next start: only the copies its index names, even when its
// writing was cut short and left a half-written file; discarding the last
// copy takes the folder along.
TEST_F(SwapCopiesTest, AnEndedSessionsCopiesAreOfferedAndDiscardingTheLastRemovesItsFolder)
{
    auto* untitled = Untitled();
    ASSERT_NE(untitled, nullptr);
    CSwapCopies swap(Root(), std::chrono::hours(1));
    Type(*untitled, u"\u00E4 text \u20AC"_s);
    Pass(swap);
    const QString folder = swap.Folder();
    // What an ended session looks like: a copy of the folder, with nobody holding its lock.
    const QString ended = Root() + u"/ended"_s;
    ASSERT_TRUE(QDir().mkpath(ended));
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(folder + u'/' + name, ended + u'/' + name));
    testsupport::WriteFile(ended + u"/2 Text2.txt.partial"_s, "half");
    EXPECT_FALSE(CSwapCopies::IsLiveFolder(ended));
    EXPECT_EQ(Offered(), QStringList({ untitled->DefaultSaveName() + u": \u00E4 text \u20AC"_s }));

    CSwapCopies::RemoveEmptySwapFolders(Root());
    EXPECT_TRUE(QFileInfo::exists(ended)) << "a folder with copies to offer stays";
    ASSERT_TRUE(CSessionBackups(Root()).Discard(CSessionBackups(Root()).Pending().front()));
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_TRUE(QFileInfo::exists(folder)) << "the running session's folder is not touched";
}

// KeepNow writes a document's copy at once rather than at the next pass,
// afresh even when the one on disk was damaged since, and says when it
// could not: no keeper runs, or its folder cannot be made.
TEST_F(SwapCopiesTest, KeepNowWritesTheCopyAtOnceOrSaysItCouldNot)
{
    auto* untitled = Untitled();
    ASSERT_NE(untitled, nullptr);
    Type(*untitled, u"typed"_s);
    EXPECT_FALSE(CSwapCopies::KeepNow(*untitled)) << "no keeper runs";
    {
        CSwapCopies blocked(Write(u"not a folder"_s, "") + u"/Backup"_s, std::chrono::hours(1));
        EXPECT_FALSE(CSwapCopies::KeepNow(*untitled));
    }
    CSwapCopies swap(Root(), std::chrono::hours(1));
    ASSERT_TRUE(CSwapCopies::KeepNow(*untitled));
    const QString entry = untitled->DefaultSaveName() + u": "_s;
    EXPECT_EQ(Kept(swap), QStringList({ entry + u"typed"_s }));
    const QString copy = swap.Folder() + u"/1 "_s + untitled->DefaultSaveName();
    ASSERT_TRUE(QFileInfo(copy).isFile());
    testsupport::WriteFile(copy, "ty");
    ASSERT_TRUE(CSwapCopies::KeepNow(*untitled));
    EXPECT_EQ(Kept(swap), QStringList({ entry + u"typed"_s }));
}

// A copy or an index that cannot be written is tried again at each pass,
// with no further typing, until it is written; the status bar says once that
// the text is not being copied and why, and once that it is again.
TEST_F(SwapCopiesTest, WhatCouldNotBeWrittenIsTriedAgainAtEachPassUntilItIs)
{
    CSourceDoc* untitled = Untitled();
    ASSERT_NE(untitled, nullptr);
    CSwapCopies swap(Root(), std::chrono::hours(1));
    Type(*untitled, u"first"_s);
    Pass(swap);
    const QString entry = untitled->DefaultSaveName() + u": "_s;
    ASSERT_EQ(Kept(swap), QStringList({ entry + u"first"_s }));
    QString typed = u"first"_s;
    for (const QString& blocked : { swap.Folder() + u"/1 "_s + untitled->DefaultSaveName(),
             swap.Folder() + u'/' + CSessionBackups::IndexName.toString() }) {
        SCOPED_TRACE(blocked.toStdString());
        m_frame.statusTexts.clear();
        // A folder where the file has to go refuses it, as a full disk would, even to root.
        ASSERT_TRUE(QFile::remove(blocked));
        ASSERT_TRUE(QDir().mkdir(blocked));
        Type(*untitled, u"more "_s);
        typed.prepend(u"more "_s);
        Passes(swap, 3);
        EXPECT_EQ(m_frame.statusTexts.size(), 1) << "told once, not at every pass";
        EXPECT_TRUE(TellsNotCopied(m_frame.statusTexts.value(0), swap.Folder()))
            << m_frame.statusTexts.value(0).toStdString();

        ASSERT_TRUE(QDir().rmdir(blocked));
        Passes(swap, 2);
        EXPECT_EQ(Kept(swap), QStringList({ entry + typed }));
        EXPECT_EQ(m_frame.statusTexts.mid(1), QStringList({ doctext::CopiesWrittenAgain.toString() }));
    }
}

// The running session's folder, taken away while the program runs, is made
// again at the next pass with its lock, its index and every copy, with no
// further typing; while a file stands in its place the status bar says once
// why the text is not being copied, and the file is left as it is.
TEST_F(SwapCopiesTest, AFolderTakenAwayIsMadeAgainAtTheNextPass)
{
    CSourceDoc* untitled = Untitled();
    ASSERT_NE(untitled, nullptr);
    CSwapCopies swap(Root(), std::chrono::hours(1));
    Type(*untitled, u"typed"_s);
    Pass(swap);
    const QString folder = swap.Folder();
    const QStringList kept({ untitled->DefaultSaveName() + u": typed"_s });
    ASSERT_EQ(Kept(swap), kept);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    Pass(swap);
    EXPECT_EQ(Kept(swap), kept);
    EXPECT_TRUE(LiveToAnotherProcess(folder));
    EXPECT_TRUE(m_frame.statusTexts.isEmpty()) << "made again at once: nothing to tell";

    ASSERT_TRUE(QDir(folder).removeRecursively());
    testsupport::WriteFile(folder, "in the way");
    Passes(swap, 3);
    EXPECT_EQ(m_frame.statusTexts.size(), 1) << "told once, not at every pass";
    EXPECT_TRUE(TellsNotCopied(m_frame.statusTexts.value(0), folder))
        << m_frame.statusTexts.value(0).toStdString();
    EXPECT_EQ(Read(folder), "in the way");

    ASSERT_TRUE(QFile::remove(folder));
    Passes(swap, 2);
    EXPECT_EQ(Kept(swap), kept);
    EXPECT_TRUE(LiveToAnotherProcess(folder));
    EXPECT_EQ(m_frame.statusTexts.mid(1), QStringList({ doctext::CopiesWrittenAgain.toString() }));
}

// On a full disk the copy keeps the text it had, whole; the status bar says
// why the newer text is not copied, and that text reaches the disk at the
// first pass after room is made, with no further typing.
TEST_F(SwapCopiesTest, OnAFullDiskTheTextIsCopiedOnceThereIsRoom)
{
    testsupport::SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    CSourceDoc* untitled = Untitled();
    ASSERT_NE(untitled, nullptr);
    CSwapCopies swap(disk.FilePath(u"Backup"_s), std::chrono::hours(1));
    Type(*untitled, u"first"_s);
    Pass(swap);
    const QString entry = untitled->DefaultSaveName() + u": "_s;
    ASSERT_EQ(Kept(swap), QStringList({ entry + u"first"_s }));

    disk.Fill();
    Type(*untitled, u"second "_s);
    Passes(swap, 3);
    EXPECT_EQ(Kept(swap), QStringList({ entry + u"first"_s }));
    EXPECT_EQ(m_frame.statusTexts,
        QStringList({ doctext::CopiesNotWritten.toString().arg(swap.Folder(), qt_error_string(ENOSPC)) }));

    disk.Empty();
    Passes(swap, 2);
    EXPECT_EQ(Kept(swap), QStringList({ entry + u"second first"_s }));
    EXPECT_EQ(m_frame.statusTexts.mid(1), QStringList({ doctext::CopiesWrittenAgain.toString() }));
}
