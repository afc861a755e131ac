/*
 * Drives documents whose editor is a web page and checks what becomes of their files on disk. A
 * test writes a small file, opens it through `OpenStarted`, then steers the page with `Evaluate`
 * and reads back what the page noted through `Log`. When the page saves, the bytes come from the
 * file named by `window.source`, so the content found on disk tells which save wrote it. Document
 * links, settings and the file-changed answerer are set globally and must be in place before the
 * save or check that uses them. Changes from outside come from `WriteOutside`, whose later write
 * time sets them apart from the program's own writes.
 */
#include "browser/WebDoc.h"

#include "WebEditTestSupport.h"
#include "base/FolderLayout.h"
#include "browser/BrowserView.h"
#include "documents/DocumentSettings.h"
#include "documents/FileChangedDialog.h"
#include "platform/automation/DispatchRef.h"
#include "scripting/objects/web/WebEdit.h"
#include "support/WaitAssertions.h"

#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Rewrites a file as another program would, with a write time clearly later.
void WriteOutside(const QString& path, const QByteArray& bytes, int secondsLater)
{
    // The result is ignored on purpose: a file that is not there is simply created by the next
    // step.
    QFile::remove(path);
    testsupport::WriteFile(path, bytes);
    QFile file(path);
    // `setFileTime` needs an open file, and `ReadWrite` opens it without truncating the bytes just
    // written.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Set after the bytes are written, since writing would move the time back to now. The offset
    // counts from the current moment, so a second rewrite in the same test takes a larger one (5,
    // then 10) to be later than the first even within the same second.
    file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime);
}

} // namespace

// The file of a page's document on disk: automatic saves, the copy of the
// file as the user last had it, and what changes outside the program.
class WebDocTest : public WebEditTest {
protected:
    // Opens the file in the editor page and waits for the page to start;
    // the page's log is emptied and `window.source` names what File_Save copies.
    CWebEdit* OpenStarted(const QString& file, const QString& source = {})
    {
        // A failed open, a first view of another class and a page that does not start all come
        // back as null, so callers assert on the result before using it.
        CWebDoc* document = OpenWithEditorPage(ProgramPage(u"notes.html"_s, EditorPage), file);
        auto* view = document ? dynamic_cast<CWebEdit*>(document->FirstView()) : nullptr;
        if (!view || !WaitStarted(*view))
            return nullptr;
        // Emptied only after the start, so that tests can compare the whole log with what they
        // caused themselves. The source lands in a single-quoted script literal and therefore must
        // not contain a quote or a backslash.
        Evaluate(*view, u"log = []; window.source = '%1'"_s.arg(source));
        return view;
    }
    // Marks the document modified and chooses what the next save will write. The typed `x` never
    // shows up in the file: with a source holding "mine", the saved file reads "mine".
    static void Type(CWebEdit& view, const QString& source)
    {
        Evaluate(view, u"window.source = '%1'; type('x')"_s.arg(source));
    }
};

TEST_F(WebDocTest, AutomaticSavesGoThroughThePageAndKeepTheEditsMarked)
{
    QStringList told; // the files the post-save event named
    // Works on a copy of the current links, so the ones not replaced here stay as they were.
    CDocumentLinks links = DocumentLinks();
    links.makeFileObject = [&told](const QString& path) {
        told << path;
        return platform::DispatchPtr();
    };
    SetDocumentLinks(links);
    const QString automatic = Write(u"automatic-bytes.txt"_s, "automatic");
    const QString mine = Write(u"mine-bytes.txt"_s, "mine");
    const QString file = Write(u"auto.note"_s, "old");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    CWebDoc* document = view->WebDocument();

    Type(*view, automatic);
    // The first argument makes the save automatic, which the page sees as `save true`; a save by
    // the user reaches it as `save false`.
    m_manager->SaveAllDocuments(true, false);
    EXPECT_EQ(Log(*view), u"save true"_s);
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("automatic"));
    EXPECT_TRUE(document->IsModified()) << "an automatic save is none the user made";
    EXPECT_TRUE(document->GetTitle().endsWith(u'*'));
    EXPECT_EQ(told, QStringList { file });
    // The program's own write is no change from outside.
    CFileChangedDialog::SetAnswerer([](const QString& text) {
        ADD_FAILURE() << "asked: " << text.toStdString();
        return int(CFileChangedDialog::NoChanges);
    });
    EXPECT_FALSE(document->CheckOutsideChange(false));
    CFileChangedDialog::SetAnswerer({});

    // The user's save clears the mark and tells the scripts once.
    told.clear();
    // Nothing is typed again: the edit mark left by the automatic save is what gives the user's
    // save something to do.
    Evaluate(*view, u"window.source = '%1'"_s.arg(mine));
    ASSERT_TRUE(view->OnCommand(CWebEdit::SaveCommand));
    EXPECT_EQ(Log(*view), u"save true,save false"_s);
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("mine"));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(told, QStringList { file });
    // Nothing to save: the automatic save leaves the page alone.
    m_manager->SaveAllDocuments(true, false);
    // The log is cumulative, so an unchanged text proves that the page was not called a second
    // time.
    EXPECT_EQ(Log(*view), u"save true,save false"_s);
}

// Follows file and copy side by side. The file goes through "opened", "automatic", "mine",
// "outside" and "automatic" again, while the copy holds "opened", "opened", "mine", "outside" and
// "outside": it moves on with the user's saves and with reloads, not with automatic saves.
TEST_F(WebDocTest, TheFileAsLastConfirmedWaitsInTheTempFolder)
{
    const QString automatic = Write(u"automatic-bytes.txt"_s, "automatic");
    const QString mine = Write(u"mine-bytes.txt"_s, "mine");
    const QString file = Write(u"copied.note"_s, "opened");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    CWebDoc* document = view->WebDocument();
    // Fetched while the document is open, because the same template has to open the file again
    // after the document has closed.
    auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate());
    ASSERT_NE(kind, nullptr);
    const QString opened = document->TemporaryCopy();
    ASSERT_FALSE(opened.isEmpty()) << "made before any automatic save writes over the file";
    EXPECT_EQ(QFileInfo(opened).absolutePath(), QFileInfo(GetTempFolder()).absoluteFilePath());
    // The dot of `copied.note` becomes an underscore in the copy's name. Only the start is
    // compared; what follows it is left open.
    EXPECT_TRUE(QFileInfo(opened).fileName().startsWith(u"copied_note"_s));
    EXPECT_EQ(testsupport::ReadFile(opened), QByteArray("opened"));

    // An automatic save keeps it; the user's save replaces it.
    Type(*view, automatic);
    m_manager->SaveAllDocuments(true, false);
    EXPECT_EQ(document->TemporaryCopy(), opened);
    // The same path alone would not show that the copy was left untouched, so its bytes are
    // compared too.
    EXPECT_EQ(testsupport::ReadFile(opened), QByteArray("opened"));
    Evaluate(*view, u"window.source = '%1'"_s.arg(mine));
    ASSERT_TRUE(document->Save(SaveKind::User));
    const QString saved = document->TemporaryCopy();
    // A new copy gets a new name, which lets the next check tell removal of the old one from
    // overwriting.
    EXPECT_NE(saved, opened);
    EXPECT_FALSE(QFileInfo::exists(opened)) << "one copy per document";
    EXPECT_EQ(testsupport::ReadFile(saved), QByteArray("mine"));

    // A reload copies what it read.
    WriteOutside(file, "outside", 5);
    ASSERT_TRUE(document->CheckOutsideChange(true));
    const QString reloaded = document->TemporaryCopy();
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_EQ(testsupport::ReadFile(reloaded), QByteArray("outside"));

    // Closing after automatic saves the user declined keeps the copy ...
    Type(*view, automatic);
    m_manager->SaveAllDocuments(true, false);
    // Answers the prompt that `SaveModified` raises. Declining still returns true, meaning the
    // document may close, although the file already holds the automatic save's bytes.
    m_boxes.answers = { platform::IDNO };
    ASSERT_TRUE(document->SaveModified());
    document->OnCloseDocument();
    // From here on only the path string is used, not the closed document.
    EXPECT_EQ(testsupport::ReadFile(reloaded), QByteArray("outside"));
    // ... and closing with nothing unconfirmed removes it.
    document = dynamic_cast<CWebDoc*>(kind->OpenDocumentFileEx(file, CShowOptions {}));
    ASSERT_NE(document, nullptr);
    const QString again = document->TemporaryCopy();
    ASSERT_TRUE(QFileInfo::exists(again));
    document->OnCloseDocument();
    EXPECT_FALSE(QFileInfo::exists(again));
}

TEST_F(WebDocTest, AFileMadeReadOnlyOutsideIsOfferedToThePageWhenIdle)
{
    const QString file = Write(u"locked.note"_s, "old");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    CWebDoc* document = view->WebDocument();
    Evaluate(*view,
        u"window.Event_OnReadOnlyChange = function (r) { log.push('read-only ' + r); return true; }; type('x')"_s);
    // Confirms the mark is set first; otherwise finding it cleared after the page's answer would
    // prove nothing.
    ASSERT_TRUE(document->IsModified());

    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    document->OnIdle();
    // The page is told asynchronously, so the log is awaited. Its answer of true also drops the
    // edit mark and the undo steps, which are checked only once the call has arrived.
    ASSERT_EQ_WITHIN(Log(*view), u"read-only 1"_s, 10000);
    EXPECT_TRUE(document->IsReadOnly());
    EXPECT_FALSE(document->IsModified()) << "the page answered true";
    EXPECT_FALSE(view->UndoList().CanUndo());

    // Between polls, and with the preference off, the file is not looked at.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // With so long an interval the next look is not yet due after the one just made, so this idle
    // call passes over the restored permission.
    DocumentSettings().readOnlyUpdateInterval = 3600000;
    document->OnIdle();
    // Back to zero so that the preference alone holds back the following idle call.
    DocumentSettings().readOnlyUpdateInterval = 0;
    DocumentSettings().monitorReadOnly = false;
    document->OnIdle();
    // Gives an unwanted call time to reach the page before the log is compared.
    QTest::qWait(100);
    EXPECT_EQ(Log(*view), u"read-only 1"_s);
    DocumentSettings().monitorReadOnly = true;
    // The permission change made above is still unreported, so this idle call finds it and the
    // page gets `read-only 0`.
    document->OnIdle();
    ASSERT_EQ_WITHIN(Log(*view), u"read-only 1,read-only 0"_s, 10000);
}

TEST_F(WebDocTest, AChangedFileReloadsByItselfOnlyWithoutUnsavedEdits)
{
    DocumentSettings().reloadAutomatically = true;
    const QString file = Write(u"changing.note"_s, "first");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    CWebDoc* document = view->WebDocument();
    QStringList asked;
    CFileChangedDialog::SetAnswerer([&asked](const QString& text) {
        asked << text;
        return int(CFileChangedDialog::NoChanges);
    });
    // Only the edit mark matters here; no save follows, so the source may be empty.
    Type(*view, QString());
    WriteOutside(file, "second", 5);
    document->CheckOutsideChange(false);
    EXPECT_EQ(asked.size(), 1) << "unsaved edits: the user decides";
    // The answer `NoChanges` leaves the page as it is: no reload is logged and the edits stay
    // marked.
    EXPECT_EQ(Log(*view), QString());
    EXPECT_TRUE(document->IsModified());

    // Dropping the mark by hand is the only difference in state from the round above, so the
    // reload that follows is due to it.
    document->SetModifiedFlag(false);
    WriteOutside(file, "third", 10);
    document->CheckOutsideChange(false);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Log(*view), u"reload"_s);
    // The answerer refers to the local `asked` and must not outlive it.
    CFileChangedDialog::SetAnswerer({});
}

TEST_F(WebDocTest, DroppedFilesGoToThePageAndTheOthersOpen)
{
    const QString file = Write(u"target.note"_s, "old");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    // Kept for comparison, because a web view left to itself may navigate to a file dropped on it.
    const QUrl page = view->Browser().url();
    // Returning 1 takes a file and 0 leaves it to the program; the name's ending decides, so one
    // drop covers both outcomes.
    Evaluate(*view,
        u"window.Edit_OnDropFile = function (name, at) {"
        " log.push(name.split('/').pop() + ' ' + at.x + ' ' + at.y); return name.endsWith('.take') ? 1 : 0; }"_s);
    const QString taken = Write(u"piece.take"_s, "taken");
    const QString other = Write(u"other.txt"_s, "other");
    // The events only point to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(taken), QUrl::fromLocalFile(other) });

    QDragEnterEvent enter(QPoint(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view->Browser(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view->Browser(), &drop);
    // One call per file, in the order of the URLs and with the drop's own position. The log is
    // read without waiting, so the page must have answered by the time `sendEvent` returns.
    EXPECT_EQ(Log(*view), u"piece.take 20 30,other.txt 20 30"_s);
    EXPECT_EQ(m_manager->FindOpenDocument(taken), nullptr) << "the page took it";
    EXPECT_NE(m_manager->FindOpenDocument(other), nullptr) << "the page left it";
    EXPECT_EQ(view->Browser().url(), page) << "the editor page stays";

    // A page without the function takes nothing.
    Evaluate(*view, u"delete window.Edit_OnDropFile"_s);
    // The result lists the files left over, so the one file handed in comes back.
    EXPECT_EQ(view->TakeDroppedFiles({ taken }, QPoint()), QStringList { taken });
}

TEST_F(WebDocTest, ScriptsCallThePageFunctionsThroughItsScriptObject)
{
    const QString file = Write(u"scripted.note"_s, "old");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    Evaluate(*view, u"window.add = function (a, b) { return a + b; }"_s);
    platform::DispatchRef<CXWebEdit> host(new CXWebEdit);
    host->AttachView(view);
    const platform::Variant scripts = host->GetScripts();
    ASSERT_EQ(scripts.BaseType(), platform::VT_DISPATCH);
    // Borrowed from `scripts`, which stays in scope for both calls below.
    platform::Dispatch& page = *scripts.DispatchValue();
    const platform::InvokeOutcome sum = platform::InvokeMember(
        page, u"add", platform::DISPATCH_METHOD, { platform::Variant(2), platform::Variant(3) });
    ASSERT_TRUE(sum.Succeeded());
    // A failed conversion gives 0, which cannot pass for the sum of 2 and 3.
    EXPECT_EQ(sum.value.ToInt32().ValueOr(0), 5);
    EXPECT_EQ(platform::InvokeMember(page, u"noSuchFunction", platform::DISPATCH_METHOD).code,
        platform::DISP_E_UNKNOWNNAME);
    host->AttachView(nullptr);
    // Without a view there is no page to reach, and the object answers with an empty value instead
    // of an error.
    EXPECT_TRUE(host->GetScripts().IsEmpty());
}

TEST_F(WebDocTest, OpenAboveOffersTheFilesBesideThePagesFile)
{
    const QString file = Write(u"beside.note"_s, "old");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    // Ctrl chooses the file's own kind: no earlier test may leave it held.
    QTest::keyRelease(view, Qt::Key_Control);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    ASSERT_TRUE(view->UpdateCommand(CWebEdit::OpenAboveCommand)->enabled);
    ASSERT_TRUE(view->OnCommand(CWebEdit::OpenAboveCommand));
    // The first entry is the kind, empty for no restriction; the second is the folder to start in.
    EXPECT_EQ(m_frame.openFileIn, (QStringList { QString(), QFileInfo(file).absolutePath() }))
        << "every kind, in the file's folder";
}

TEST_F(WebDocTest, AHostObjectAScriptReleasesLeavesTheView)
{
    const QString file = Write(u"released.note"_s, "old");
    CWebEdit* view = OpenStarted(file);
    ASSERT_NE(view, nullptr);
    CWebDoc* document = view->WebDocument();
    {
        // The inner scope drops the test's reference before the document closes, so the closing
        // runs with the host object already released by the script.
        platform::DispatchRef<CXWebEdit> host(new CXWebEdit);
        host->AttachView(view);
        // A script tells the object its editor has gone, then drops it.
        ASSERT_TRUE(platform::InvokeMember(
            *host, u"ReleaseEditor", platform::DISPATCH_METHOD, { platform::Variant(file) })
                        .Succeeded());
    }
    document->OnCloseDocument();
    // Objects handed to `deleteLater` would otherwise wait for the event loop; this destroys them
    // within the test, where a leftover link to the host object would show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_manager->FindOpenDocument(file), nullptr);
}

TEST_F(WebDocTest, AScriptRewritingTheSavedFileIsAChangeFromOutside)
{
    // A post-save script that rewrites the file (a stamp, a formatter) leaves
    // the page showing what it saved: the next look at the file must notice,
    // or the page's next save writes over the script's work unseen.
    DocumentSettings().reloadAutomatically = true;
    const QString mine = Write(u"mine-bytes.txt"_s, "mine");
    const QString file = Write(u"stamped.note"_s, "old");
    // Only a path: Save As creates the file.
    const QString renamed = PathOf(u"renamed.note"_s);
    CWebEdit* view = OpenStarted(file, mine);
    ASSERT_NE(view, nullptr);
    CWebDoc* document = view->WebDocument();
    // Switches the rewriting on just around the saves under test, so the first save below can show
    // that a plain write goes unnoticed.
    bool stamp = false;
    CDocumentLinks links = DocumentLinks();
    links.makeFileObject = [&stamp](const QString& path) {
        if (stamp)
            WriteOutside(path, "stamped", 5);
        return platform::DispatchPtr();
    };
    SetDocumentLinks(links);
    CFileChangedDialog::SetAnswerer([](const QString& text) {
        ADD_FAILURE() << "asked: " << text.toStdString();
        return int(CFileChangedDialog::NoChanges);
    });

    // The save's own write is none.
    Type(*view, mine);
    ASSERT_TRUE(document->DoFileSave());
    EXPECT_FALSE(document->CheckOutsideChange(false));
    EXPECT_EQ(Log(*view), u"save false"_s);

    // Save As comes last because it moves the document to the new path, while the Save row expects
    // the original one.
    const struct {
        const char* save;
        std::function<bool()> run;
        QString file;
    } saves[] = {
        { "Save", [document] { return document->DoFileSave(); }, file },
        { "Save As", [document, renamed] { return document->DoSave(renamed, true); }, renamed },
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.save);
        Evaluate(*view, u"log = []"_s);
        // The reload at the end of a round leaves no edits, so each round types again before it
        // saves.
        Type(*view, mine);
        stamp = true;
        ASSERT_TRUE(save.run());
        stamp = false;
        EXPECT_EQ(document->GetPathName(), save.file);
        EXPECT_FALSE(document->IsModified());
        // The document is unmodified and automatic reloading is on, so the page reloads without a
        // question; the answerer set above fails the test if one is asked.
        document->CheckOutsideChange(false);
        EXPECT_EQ(Log(*view), u"save false,reload"_s);
        // Shows that the reload only read the file and the script's bytes survived.
        EXPECT_EQ(testsupport::ReadFile(save.file), QByteArray("stamped"));
    }
    CFileChangedDialog::SetAnswerer({});
}
