#include "tools/ReplaceInFiles.h"

#include "EditorTestSupport.h"
#include "documents/Document.h"
#include "documents/MultiDocTemplate.h"
#include "documents/SafeSaveFile.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "tools/FindInFilesJob.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using testsupport::ReadFile;

const std::atomic<bool> NoStop { false };

bool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

CReplaceInFilesRequest Request(const CFindInFilesOptions& options, const QString& replacement,
    const QString& folder, const QStringList& masks = { u"*"_s })
{
    CReplaceInFilesRequest request;
    request.query = { options, replacement };
    request.place = { folder, masks, true, false, {} };
    return request;
}

QString ModeText(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return QString::number(info.st_mode & 07777, 8) + u' ' + QString::number(info.st_uid);
}

} // namespace

// Replace in Files over a copy of the system's kernel headers (and a few
// files with CR LF breaks and Windows-1252 text) leaves every file exactly as
// `sed -i` leaves a second copy.
TEST(ReplaceInFiles, LeavesATreeAsSedLeavesItsCopy)
{
    struct Case {
        CFindInFilesOptions options;
        QString replacement;
        QString sedScript;
    };
    const Case cases[] = {
        { { u"struct"_s, true, false, false }, u"record"_s, u"s/struct/record/g"_s },
        { { u"Define"_s, false, false, false }, u"DEF"_s, u"s/define/DEF/gI"_s },
        { { u"__u(8|16|32|64)\\b"_s, true, false, true }, u"u$1_t"_s, u"s/__u(8|16|32|64)\\b/u\\1_t/g"_s },
        { { u"([a-z]+)_([a-z]+)\\("_s, true, false, true }, u"$2_$1("_s,
            u"s/([a-z]+)_([a-z]+)\\(/\\2_\\1(/g"_s },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.sedScript.toStdString());
        QTemporaryDir dir;
        const QString ours = dir.filePath(u"ours"_s);
        const QString theirs = dir.filePath(u"theirs"_s);
        ASSERT_TRUE(RunTool(u"cp"_s, { u"-a"_s, u"/usr/include/linux"_s, ours }));
        testsupport::WriteFile(ours + u"/zz-crlf.txt"_s, "struct a_b(\r\n__u8 define x\r\n\r\nDEFINE struct");
        testsupport::WriteFile(ours + u"/zz-1252.txt"_s, "caf\xe9 struct\nna\xefve __u16 define\n");
        testsupport::WriteFile(
            ours + u"/zz-breaks.txt"_s, "struct __u8\n\ra_b(struct\r\rdefine\r\n\n\rx_y( __u32 struct\r");
        ASSERT_TRUE(RunTool(u"cp"_s, { u"-a"_s, ours, theirs }));

        const CReplaceInFilesSummary summary
            = ReplaceInFiles(Request(test.options, test.replacement, ours), NoStop);
        EXPECT_GT(summary.replaced, 100);
        EXPECT_EQ(summary.filesRefused, 0);
        ASSERT_TRUE(RunTool(u"find"_s,
            { theirs, u"-type"_s, u"f"_s, u"-exec"_s, u"sed"_s, u"-i"_s, u"-E"_s, test.sedScript, u"{}"_s,
                u"+"_s }));
        QProcess diff;
        diff.start(u"diff"_s, { u"-r"_s, u"-q"_s, ours, theirs });
        ASSERT_TRUE(diff.waitForFinished(120000));
        EXPECT_EQ(diff.exitCode(), 0) << diff.readAllStandardOutput().left(2000).toStdString();
    }
}

TEST(ReplaceInFiles, KeepsModeOwnerAndLinksAndRefusesWhatItCannotChangeWhole)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(u"kept.txt"_s);
    const QString readOnly = dir.filePath(u"read-only.txt"_s);
    const QString changing = dir.filePath(u"changing.txt"_s);
    testsupport::WriteFile(kept, "one cat\n");
    testsupport::WriteFile(readOnly, "a cat\n");
    testsupport::WriteFile(changing, "the cat\n");
    ::chmod(QFile::encodeName(kept).constData(), 0640);
    ASSERT_EQ(::chown(QFile::encodeName(kept).constData(), 1234, 1234), 0);
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    // A link to a file of the tree: the file is replaced in once.
    ASSERT_EQ(::symlink("kept.txt", QFile::encodeName(dir.filePath(u"link.txt"_s)).constData()), 0);
    // Another program writes a file while its new text is being written.
    CSafeSaveFile::SetStageHook([&](CSafeSaveFile::Stage stage, qint64) {
        if (stage == CSafeSaveFile::Stage::Writing && QFile::exists(changing))
            testsupport::WriteFile(changing, "the cat, changed elsewhere\n");
    });
    std::unique_ptr<CFilesReplace> replace
        = CFilesReplace::Create({ { u"cat"_s, true, false, false }, u"dog"_s });
    const CFileReplaced changed = replace->ReplaceInClosedFile(changing);
    CSafeSaveFile::SetStageHook({});
    EXPECT_EQ(changed.count, 0);
    EXPECT_TRUE(changed.error.contains(u"changed by another program"_s)) << changed.error.toStdString();
    EXPECT_EQ(ReadFile(changing), "the cat, changed elsewhere\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 4) << "no copy is left behind";

    const CReplaceInFilesSummary summary = ReplaceInFiles(
        Request({ u"cat"_s, true, false, false }, u"dog"_s, dir.path(), { u"*.txt"_s }), NoStop);
    EXPECT_EQ(summary.replaced, 2);
    EXPECT_EQ(summary.filesChanged, 2);
    EXPECT_EQ(summary.filesRefused, 1);
    EXPECT_EQ(ReadFile(kept), "one dog\n");
    EXPECT_EQ(ModeText(kept), u"640 1234"_s);
    EXPECT_EQ(ReadFile(readOnly), "a cat\n");
    EXPECT_EQ(ModeText(readOnly).left(3), u"444"_s);
    EXPECT_TRUE(QFileInfo(dir.filePath(u"link.txt"_s)).isSymLink());
}

TEST(ReplaceInFiles, AFullDiskLeavesTheFileWhole)
{
    testsupport::SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"text.txt"_s);
    const QByteArray old = QByteArray("cat\n").repeated(2000);
    testsupport::WriteFile(path, old);
    disk.Fill();
    std::unique_ptr<CFilesReplace> replace
        = CFilesReplace::Create({ { u"cat"_s, true, false, false }, u"elephant"_s });
    const CFileReplaced outcome = replace->ReplaceInClosedFile(path);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(ReadFile(path), old);
    disk.Empty();
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files).size(), 1) << "no copy is left behind";
}

using ReplaceInFilesDocuments = EditorTest;

// The replace runs on a worker thread: an open document changes in the
// editor on the user-interface thread, as one step the user can undo; its
// file on disk waits for the user's save. Closed files beside it change on disk.
TEST_F(ReplaceInFilesDocuments, OpenDocumentsChangeThroughOneUndoStep)
{
    CSourceDoc* document = OpenText("cat dog\ncat\nconcat cat\n", u"work/open.txt"_s);
    ASSERT_NE(document, nullptr);
    Write(u"work/closed.txt"_s, "a cat\r\n");
    const int undoBefore = document->TextModel().History().UndoCount();
    ASSERT_TRUE(StartReplaceInFiles(
        Request({ u"cat"_s, true, true, false }, u"bird"_s, PathOf(u"work"_s), { u"*.txt"_s })));
    EXPECT_TRUE(IsFindInFilesRunning());
    EXPECT_FALSE(StartReplaceInFiles(Request({ u"x"_s, true, true, false }, u"y"_s, PathOf(u"work"_s))))
        << "one search or replace at a time";
    WaitForFindInFiles();
    EXPECT_EQ(DocumentLines(document).toStdString(), "bird dog\nbird\nconcat bird");
    EXPECT_EQ(Read(PathOf(u"work/open.txt"_s)), "cat dog\ncat\nconcat cat\n");
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->TextModel().History().UndoCount(), undoBefore + 1);
    EXPECT_EQ(Read(PathOf(u"work/closed.txt"_s)), "a bird\r\n");
    EXPECT_TRUE(
        m_frame.Output().contains(u"File \"%1\" : 3 replacement(s)"_s.arg(PathOf(u"work/open.txt"_s))))
        << m_frame.Output().toStdString();
    EXPECT_TRUE(m_frame.Output().contains(u"Replaced 4 occurrence(s) in 2 file(s)"_s));
    ASSERT_TRUE(UndoLastStep(document->TextModel()));
    EXPECT_EQ(DocumentLines(document).toStdString(), "cat dog\ncat\nconcat cat");
    EXPECT_FALSE(document->IsModified());
}

// A window of another kind (a page editor) keeps its own copy of a file's
// text: with unsaved changes there, writing the file would lose either those
// changes or the replacement when the window reloads it. Such a file is left
// as it was; once the window holds no changes, the file is replaced on disk.
TEST_F(ReplaceInFilesDocuments, AFileWithUnsavedChangesInAnotherKindOfWindowIsLeftAlone)
{
    const QString path = Write(u"work/page.html"_s, "a cat\n");
    CMultiDocTemplate* pages = m_manager->AddDocTemplate(
        std::make_unique<CMultiDocTemplate>(0, u"CDocument"_s, QString(), QString()));
    CDocument* page = pages->AddDocument(std::make_unique<CDocument>());
    page->SetPathName(path, false);
    page->SetModifiedFlag(true);
    std::unique_ptr<CFilesReplace> replace
        = CFilesReplace::Create({ { u"cat"_s, true, false, false }, u"dog"_s });
    const CFileReplaced refused = replace->ReplaceInFile(path);
    EXPECT_EQ(refused.count, 0);
    EXPECT_TRUE(refused.error.contains(u"unsaved changes"_s)) << refused.error.toStdString();
    EXPECT_EQ(Read(path), "a cat\n");
    page->SetModifiedFlag(false);
    EXPECT_EQ(replace->ReplaceInFile(path).count, 1);
    EXPECT_EQ(Read(path), "a dog\n");
}

// A document that takes no edits (its file held by another instance, or a
// script's say) is refused whole: the replacements would change nothing,
// neither in a line nor across lines, and must not count as made, nor take
// away what Redo would bring back.
TEST_F(ReplaceInFilesDocuments, ADocumentThatTakesNoEditsIsRefusedAsItWas)
{
    CSourceDoc* document = OpenText("cat dog\ncat\n", u"work/held.txt"_s);
    ASSERT_NE(document, nullptr);
    const QString path = PathOf(u"work/held.txt"_s);
    std::unique_ptr<CFilesReplace> replace
        = CFilesReplace::Create({ { u"cat"_s, true, false, false }, u"bird"_s });
    ASSERT_EQ(replace->ReplaceInFile(path).count, 2);
    ASSERT_TRUE(UndoLastStep(document->TextModel()));
    ASSERT_TRUE(document->TextModel().History().CanRedo());
    document->SetEditingAllowed(false);
    for (const QString& replacement : { u"bird"_s, u"two\nlines"_s }) {
        SCOPED_TRACE(replacement.toStdString());
        const CFileReplaced refused
            = CFilesReplace::Create({ { u"cat"_s, true, false, false }, replacement })->ReplaceInFile(path);
        EXPECT_EQ(refused.count, 0);
        EXPECT_FALSE(refused.error.isEmpty());
        EXPECT_EQ(DocumentLines(document).toStdString(), "cat dog\ncat");
        EXPECT_TRUE(document->TextModel().History().CanRedo());
    }
}
