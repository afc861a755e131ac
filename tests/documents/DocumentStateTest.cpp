/*
 * Takes documents through changes of state and compares three things after each step: the
 * document's own flags, the file on disk and the questions asked. Commands such as OnReadOnly,
 * OnEditFile and OnLockFile are toggles, so the tests depend on the order in which they are
 * called. Locks are probed through CFileLock, in the place of another running instance. Folder
 * trust and the script host links outlive a single document, which is why they are cleared after
 * each test.
 */
#include "documents/DocumentTestSupport.h"
#include "documents/FileLock.h"
#include "documents/FolderTrust.h"
#include "documents/FrameTitles.h"
#include "documents/ScriptDoc.h"
#include "documents/SourceDoc.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptHostLinks.h"
#include "text/TextLine.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The commands that change a file's state, locks, trust in folder scripts
// and script documents.
class DocumentStateTest : public DocumentTest {
protected:
    // The links may hold a callback that refers to a local variable of the finished test, so they
    // are cleared before the base class destroys the manager and its documents.
    void TearDown() override
    {
        CFolderTrust::ForgetAll();
        SetScriptHostLinks({});
        DocumentTest::TearDown();
    }
};

TEST_F(DocumentStateTest, ReadOnlyTurnsTheFilesAttributeAndEditingTogether)
{
    const QString path = Write(u"state.txt"_s, "x\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // One command changes both sides: the file loses its write permission and the document its
    // editing. The second call below reverses both.
    document->OnReadOnly();
    EXPECT_TRUE(document->IsReadOnlyFile());
    EXPECT_TRUE(document->IsEditingDisabled());
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
    // The change is ours: it is not reported as an outside change.
    EXPECT_FALSE(document->ReloadChangedFile(false));
    document->OnReadOnly();
    EXPECT_FALSE(document->IsReadOnlyFile());
    EXPECT_TRUE(document->IsEditingAllowed());
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);

    // A modified document asks to be saved first; No changes nothing.
    document->SetModifiedFlag(true);
    m_boxes.answers = { platform::IDNO };
    // No ends the command before it touches the file or the flags.
    document->OnReadOnly();
    EXPECT_FALSE(document->IsReadOnlyFile());
    EXPECT_TRUE(m_boxes.asked.last().startsWith(u"Save changes to"_s));

    // With the file gone, the command reports to the output pane, which m_frame records.
    QFile::remove(path);
    document->OnReadOnly();
    EXPECT_TRUE(m_frame.Output().contains(u"can not be set for an invalid path"_s));
}

// The save question names a document never saved by its title alone, without the modified mark.
TEST_F(DocumentStateTest, TheSaveQuestionNamesAnUntitledDocumentWithoutItsModifiedMark)
{
    // Opening by type alone gives a document with no path.
    auto* document = dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(u".txt"_s));
    ASSERT_NE(document, nullptr);
    // Editing through the text model, not by setting the flag, lets the mark arise as it does from
    // typing.
    document->TextModel().InsertInLine({ 0, 0 }, u"typed"_s);
    ASSERT_TRUE(document->GetTitle().endsWith(u'*'));
    m_boxes.answers = { platform::IDCANCEL };
    // False tells the caller not to go on, for example with closing the document.
    EXPECT_FALSE(document->SaveModified());
    ASSERT_FALSE(m_boxes.asked.isEmpty());
    // For the title "Text1*" the question reads "Save changes to Text1?".
    EXPECT_EQ(m_boxes.asked.last(), u"Save changes to %1?"_s.arg(WithoutModifiedMark(document->GetTitle())));
}

// A document never saved loses its modified mark when it is back at its
// save point, as a file's does: undone, or marked unchanged by a script.
TEST_F(DocumentStateTest, AnUntitledDocumentBackAtItsSavePointLosesItsModifiedMark)
{
    auto* document = dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(u".txt"_s));
    ASSERT_NE(document, nullptr);
    const QString title = document->GetTitle();
    ASSERT_FALSE(title.endsWith(u'*'));
    document->TextModel().InsertInLine({ 0, 0 }, u"typed"_s);
    ASSERT_EQ(document->GetTitle(), title + u'*');
    // The typed text stays; the mark follows the modified flag and not a comparison of contents.
    document->SetModifiedFlag(false);
    EXPECT_EQ(document->GetTitle(), title);
    document->SetModifiedFlag(true);
    EXPECT_EQ(document->GetTitle(), title + u'*');
}

TEST_F(DocumentStateTest, EditFileAutoReloadAndTheCodePageAreToggles)
{
    CSourceDoc* document = Open(Write(u"toggles.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    document->OnEditFile();
    EXPECT_TRUE(document->IsEditingDisabled());
    document->OnEditFile();
    EXPECT_FALSE(document->IsEditingDisabled());
    document->OnAutoReload();
    EXPECT_TRUE(document->AutoReload());
    m_boxes.answers = { platform::IDNO };
    // No declines the offered reload, yet the code page is still set: a second call with 1252
    // finds it unchanged and asks nothing.
    document->SetCodePage(1252);
    EXPECT_EQ(m_boxes.asked.size(), 1);
    document->SetCodePage(1252);
    EXPECT_EQ(m_boxes.asked.size(), 1) << "the same code page asks nothing";
    EXPECT_EQ(document->CodePage(), 1252);
}

// The reload the question offers reads the file over the text: with unsaved
// changes a reflexive Enter keeps them.
TEST_F(DocumentStateTest, TheCodePageQuestionDefaultsToNoWhenAReloadWouldLoseChanges)
{
    CSourceDoc* document = Open(Write(u"codepage.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    // No answer is queued in this test, so both questions get the default No and the text is never
    // reloaded. This first one is asked while the document is unmodified.
    document->SetCodePage(65001);
    // From here a reload would lose something, which is the one difference between the two
    // questions.
    SetLine(*document, 0, u"changed"_s);
    document->SetCodePage(1252);
    ASSERT_EQ(m_boxes.types.size(), 2);
    // Without the flag the first button, Yes, is the default.
    EXPECT_FALSE(m_boxes.types[0] & platform::MB_DEFBUTTON2) << "nothing to lose: Yes";
    EXPECT_TRUE(m_boxes.types[1] & platform::MB_DEFBUTTON2);
    EXPECT_EQ(document->Text(), u"changed\n"_s);
}

TEST_F(DocumentStateTest, ALockKeepsOtherInstancesFromEditingTheFile)
{
    // Must be set before the file is opened, since opening is what takes the lock.
    DocumentSettings().lockOpenFiles = true;
    const QString path = Write(u"locked.txt"_s, "x\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsLockHeld());
    EXPECT_FALSE(CFileLock::CanOpenExclusively(path)) << "another instance cannot take it";
    // The result is optional, so an empty value would fail here just as a disabled command would.
    EXPECT_EQ(document->IsLockCommandEnabled(), std::optional<bool>(true));
    // A save replaces the file and keeps it locked.
    document->SetModifiedFlag(true);
    ASSERT_TRUE(document->Save(SaveKind::User));
    EXPECT_TRUE(document->HasOpenLock());
    EXPECT_FALSE(CFileLock::CanOpenExclusively(path));
    // Toggles the lock off, and the file becomes free for others at once.
    document->OnLockFile();
    EXPECT_FALSE(document->HasOpenLock());
    EXPECT_TRUE(CFileLock::CanOpenExclusively(path));

    // A file another instance holds opens for reading only.
    CFileLock other;
    // This lock denies writing but not reading, so the document can still load the text. It has to
    // stay alive until the open below is done.
    ASSERT_TRUE(other.Open(Write(u"held.txt"_s, "y\n"), CFileLock::Access::ReadWriteDenyWrite));
    CSourceDoc* held = Open(PathOf(u"held.txt"_s));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->IsEditingDisabled());
}

TEST_F(DocumentStateTest, ASaveThatDoesNotHappenKeepsTheLock)
{
    DocumentSettings().lockOpenFiles = true;
    const QString path = Write(u"kept.txt"_s, "mine\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->HasOpenLock());
    SetLine(*document, 0, u"my edit"_s);
    // Declining to overwrite another program's change.
    ASSERT_TRUE(testsupport::RunTool(u"sed"_s, { u"-i"_s, u"s/mine/theirs/"_s, path }));
    m_boxes.answers = { platform::IDNO };
    EXPECT_FALSE(document->Save(SaveKind::User));
    EXPECT_TRUE(document->HasOpenLock());
    EXPECT_FALSE(CFileLock::CanOpenExclusively(path)) << "another instance still cannot take it";
    // Declining to store text that the file's encoding cannot hold.
    ASSERT_TRUE(document->ReloadChangedFile(true));
    ASSERT_TRUE(document->HasOpenLock());
    // This Chinese character has no place in Windows-1252, so saving in that encoding would lose
    // it.
    SetLine(*document, 0, u"\u4e2d"_s);
    document->SetTextFormat({ platform::TextEncoding::Windows1252, platform::ByteOrderMark::Absent });
    m_boxes.answers = { platform::IDNO };
    EXPECT_FALSE(document->Save(SaveKind::User));
    EXPECT_TRUE(document->HasOpenLock());

    // A file the user unlocked stays unlocked after a save.
    document->SetTextFormat({ platform::TextEncoding::Utf8, platform::ByteOrderMark::Absent });
    m_boxes.answers = { platform::IDNO };
    document->OnLockFile();
    ASSERT_FALSE(document->HasOpenLock());
    ASSERT_TRUE(document->Save(SaveKind::User));
    EXPECT_FALSE(document->HasOpenLock());
    EXPECT_TRUE(CFileLock::CanOpenExclusively(path));
}

TEST_F(DocumentStateTest, FolderScriptsRunOnlyFromTrustedFolders)
{
    // A subfolder of the tools folder, so trust in the program's folders also covers what lies
    // below them.
    EXPECT_TRUE(CFolderTrust::MayRunScriptsFrom(m_layout.Layout().tools + u"/sub"_s, CFolderTrust::Ask::Yes));
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << "the program's own folders are trusted";
    const QString foreign = PathOf(u"downloads"_s);
    QDir().mkpath(foreign);
    // Ask::No answers from what is known and shows no box; the count of one further down confirms
    // it.
    EXPECT_FALSE(CFolderTrust::MayRunScriptsFrom(foreign, CFolderTrust::Ask::No)) << "the default is no";
    m_boxes.answers = { platform::IDNO };
    EXPECT_FALSE(CFolderTrust::MayRunScriptsFrom(foreign, CFolderTrust::Ask::Yes));
    EXPECT_EQ(m_boxes.asked.size(), 1);
    EXPECT_FALSE(CFolderTrust::MayRunScriptsFrom(foreign, CFolderTrust::Ask::Yes));
    EXPECT_EQ(m_boxes.asked.size(), 1) << "the answer is remembered";
    // Replaces the remembered No, so an explicit decision can overrule an earlier answer.
    CFolderTrust::Remember(foreign, true);
    EXPECT_TRUE(CFolderTrust::MayRunScriptsFrom(foreign, CFolderTrust::Ask::No));
    // The word struct is required, because the function stat hides the type of the same name.
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(CFolderTrust::StorePath()).constData(), &status), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "only its owner reads the list";
}

TEST_F(DocumentStateTest, SavingAScriptDocumentDropsItsCachedScript)
{
    QStringList changed;
    CScriptHostLinks links;
    // Collects into a local list by reference, which is valid while this test runs.
    links.scriptChanged = [&changed](const QString& path) { changed << path; };
    SetScriptHostLinks(links);
    auto* script = dynamic_cast<CScriptDoc*>(m_manager->OpenDocumentFileEx(Write(u"cmd.script"_s, "x\n")));
    ASSERT_NE(script, nullptr);
    script->SetModifiedFlag(true);
    ASSERT_TRUE(script->Save(SaveKind::User));
    // Exactly one notice for one save, carrying the document's own path.
    EXPECT_EQ(changed, QStringList { script->GetPathName() });
    CSourceDoc* text = Open(Write(u"plain.txt"_s, "x\n"));
    text->SetModifiedFlag(true);
    ASSERT_TRUE(text->Save(SaveKind::User));
    // Still one: saving a plain text document sends no notice.
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(DocumentStateTest, EditsMadeBeforeEditingWasSwitchedOffAreStillSaved)
{
    const QString path = Write(u"switched.txt"_s, "old\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // Leaves a single empty line, which is written as "\n".
    document->ResetContents();
    document->SetModifiedFlag(true);
    // The order matters: the edits come first and then editing goes off, leaving a document that
    // is modified and locked against typing.
    document->OnEditFile();
    ASSERT_TRUE(document->IsEditingDisabled());
    // Reports success although it skips the write.
    EXPECT_TRUE(document->Save(SaveKind::Automatic));
    EXPECT_EQ(Read(path), "old\n") << "an automatic save leaves it alone";
    EXPECT_TRUE(document->Save(SaveKind::User));
    EXPECT_EQ(Read(path), "\n") << "the user's save writes the edits";
}

TEST_F(DocumentStateTest, OpenAboveOpensTheDialogInTheFilesFolder)
{
    const QString path = Write(u"above/page.html"_s, "x\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsOpenAboveEnabled());
    // False asks for files of any type and true for those with the document's own extension. The
    // recorder returns false, so no file is opened.
    document->OnOpenAbove(false);
    document->OnOpenAbove(true);
    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_EQ(m_frame.openFileIn, (QStringList { u".*"_s, folder, u".html"_s, folder }));
}
