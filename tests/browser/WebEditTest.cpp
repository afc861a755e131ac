/*
 * Runs page editors, script dialogs, popup text editors and a web panel in a browser view and
 * checks what passes between the program and the page's script. A test drives the program through
 * commands or the document, then compares the page's own log, the bytes on disk and the message
 * boxes recorded in m_boxes. Loading is asynchronous, so a page is awaited with WaitStarted before
 * its script is evaluated or a command is sent. Answers to boxes and file dialogs have to be set
 * before the step that asks. Settings shared beyond one test, such as the editor links, are put
 * back at the end.
 */
#include "browser/WebEdit.h"

#include "WebEditTestSupport.h"
#include "browser/MiniEditors.h"
#include "browser/PopupFrameWnd.h"
#include "browser/PopupTextDocument.h"
#include "browser/WebDoc.h"
#include "browser/WebEditFrameWnd.h"
#include "browser/WebPanel.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FileDialogs.h"
#include "documents/FindSettings.h"
#include "documents/FolderTrust.h"
#include "documents/TemplateKinds.h"
#include "editor/EditorLinks.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/ui/ScriptUi.h"
#include "support/TestSupport.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

TEST_F(WebEditTest, ThePageEditsItsFileAndSavesItThroughItsFunctions)
{
    // Mixed line ends and a control byte would not survive a text conversion, so equal bytes after
    // the save show that the page's output reached the file unchanged.
    const QString source = Write(u"saved-bytes.txt"_s, "bytes the page wrote\r\n\x01\n");
    const QString file = Write(u"todo.note"_s, "old");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Log(*view), u"init WebEdit %1"_s.arg(view->SequenceNumber()));
    Evaluate(*view, u"window.source = %1"_s.arg(u"'"_s + source + u"'"_s));

    // A step the page records makes the document modified and can be undone.
    Evaluate(*view, u"type('x')"_s);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->GetTitle().endsWith(u'*'));
    EXPECT_EQ(view->UpdateCommand(CWebEdit::UndoCommand)->text, u"&Undo Type"_s);
    ASSERT_TRUE(view->OnCommand(CWebEdit::UndoCommand));
    // Log entries are joined with commas, and section(',', 1) gives everything from the second
    // entry on, which leaves out the init line. The calls below start one entry later each time:
    // after undo, redo and save the log reads init, "undo x", "do x", "save false".
    EXPECT_EQ(Log(*view).section(u',', 1), u"undo x"_s);
    EXPECT_FALSE(document->IsModified()) << "every step undone in a document never saved";
    ASSERT_TRUE(view->OnCommand(CWebEdit::RedoCommand));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Log(*view).section(u',', 2), u"do x"_s);

    // Save runs the page's File_Save, which writes the file.
    ASSERT_TRUE(view->OnCommand(CWebEdit::SaveCommand));
    EXPECT_EQ(Log(*view).section(u',', 3), u"save false"_s);
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("bytes the page wrote\r\n\x01\n"));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->IsSavedOnce());
    // After a save, undoing every step leaves the document modified.
    ASSERT_TRUE(view->OnCommand(CWebEdit::UndoCommand));
    // The same undo cleared the mark before the save, when the file lacked the step. Now the file
    // holds the step, so taking it back makes the document differ from the disk.
    EXPECT_TRUE(document->IsModified());

    // Copy goes to the page's own function.
    ASSERT_TRUE(view->OnCommand(CWebEdit::CopyCommand));
    EXPECT_TRUE(Log(*view).endsWith(u",copy"_s));
}

// The Edit menu's Undo, Redo and Repeat items of a page editor read as
// their plain commands, switched off, when they cannot act: before any step,
// and for Repeat and Redo after a step the page marked not repeatable.
TEST_F(WebEditTest, UndoItemsThatCannotActReadAsTheirPlainCommands)
{
    const auto [document, view] = OpenStartedNote(Write(u"plain.note"_s, "old"));
    ASSERT_NE(view, nullptr);
    // An empty optional is a different answer from a state that is switched off, so it is ruled
    // out before the state is read. The ASSERT leaves just this lambda, not the test.
    const auto expectOff = [&](int id, const QString& text) {
        const std::optional<CCommandState> state = view->UpdateCommand(id);
        ASSERT_TRUE(state.has_value()) << text.toStdString();
        EXPECT_FALSE(state->enabled) << text.toStdString();
        EXPECT_EQ(state->text, text);
    };
    expectOff(CWebEdit::UndoCommand, u"&Undo"_s);
    expectOff(CWebEdit::RedoCommand, u"&Redo"_s);
    expectOff(CWebEdit::RepeatCommand, u"&Repeat"_s);

    // The last argument, false, marks the step as not repeatable. Undo still takes its label from
    // the name 'Bold', while the other two items have nothing to act on.
    Evaluate(*view, u"host.pushUndoCommand('Bold', 'b', function (t) {}, function (t) {}, false)"_s);
    EXPECT_EQ(view->UpdateCommand(CWebEdit::UndoCommand)->text, u"&Undo Bold"_s);
    expectOff(CWebEdit::RedoCommand, u"&Redo"_s);
    expectOff(CWebEdit::RepeatCommand, u"&Repeat"_s);
}

TEST_F(WebEditTest, AFileChangedOutsideIsReloadedByThePage)
{
    const QString file = Write(u"changed.note"_s, "first");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    // Gives the undo list and the modified mark something to lose, or the two checks after the
    // reload would pass on a document that was never touched.
    Evaluate(*view, u"type('x')"_s);
    QFile::remove(file);
    testsupport::WriteFile(file, "second");
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Two writes in quick succession can end up with the same time stamp on a file system with
    // coarse times. Five seconds ahead makes the change visible whatever the resolution.
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    touched.close();
    // The answer has to be installed before the check that asks. It is taken out right afterwards
    // so that it does not answer for later tests.
    CFileChangedDialog::SetAnswerer([](const QString&) { return int(CFileChangedDialog::Reload); });
    document->CheckOutsideChange(false);
    CFileChangedDialog::SetAnswerer({});
    EXPECT_TRUE(Log(*view).endsWith(u",reload"_s)) << Log(*view).toStdString();
    EXPECT_FALSE(view->UndoList().CanUndo()) << "a reload empties the undo list";
    EXPECT_FALSE(document->IsModified());
}

TEST_F(WebEditTest, AFileSaveThatAnswersNothingFailsTheSaveWithAMessage)
{
    // File_Save has no return statement, so the program gets undefined instead of a yes or no.
    // Application_Init sets the modified flag because this page records no step, and the flag is
    // needed to see that a failed save leaves it standing.
    const QByteArray page = "<script>function File_Save(path, autoSave) { }\n"
                            "function Application_Init(h) { h.modified = true; }</script>";
    const QString file = Write(u"kept.note"_s, "kept");
    CWebDoc* document = OpenWithEditorPage(ProgramPage(u"mute.html"_s, page), file);
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<CWebEdit*>(document->FirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitStarted(*view));
    EXPECT_TRUE(document->IsModified()) << "the page set the modified flag through its host object";
    m_boxes.asked.clear();
    EXPECT_FALSE(document->Save(SaveKind::User));
    ASSERT_EQ(m_boxes.asked.size(), 1);
    EXPECT_TRUE(m_boxes.asked.front().contains(u"did not return a result"_s));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("kept"));
}

TEST_F(WebEditTest, APageFromElsewhereRunsOnlyOnceTheUserTrustsItsFolder)
{
    // Written with Write and not with ProgramPage, whose pages run without a question. That
    // difference is what brings up the trust box here.
    const QString elsewhere = Write(u"foreign-notes.html"_s, EditorPage);
    const QString file = Write(u"foreign.note"_s, "foreign");
    // Refused: the page is shown, but never called and never given the program.
    CWebDoc* document = OpenWithEditorPage(elsewhere, file);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(m_boxes.asked.size(), 1);
    EXPECT_TRUE(m_boxes.asked.front().contains(elsewhere)) << m_boxes.asked.front().toStdString();
    EXPECT_TRUE(m_boxes.asked.front().contains(QFileInfo(elsewhere).absolutePath()));
    EXPECT_TRUE(m_boxes.types.front() & platform::MB_DEFBUTTON2) << "No is the default";
    auto* view = dynamic_cast<CWebEdit*>(document->FirstView());
    ASSERT_NE(view, nullptr);
    // The wait succeeds for a refused page too. The empty log below therefore means that the page
    // was loaded and not called, not that it was still loading.
    ASSERT_TRUE(WaitStarted(*view));
    EXPECT_EQ(Log(*view), QString()) << "Application_Init was not called";
    EXPECT_EQ(Evaluate(*view, u"typeof window.external.File"_s), u"undefined"_s);
    // Set by hand, since a page that is not called cannot record a step. The save then has to fail
    // and leave the file alone, because writing it is the page's job.
    document->SetModifiedFlag(true);
    EXPECT_FALSE(document->Save(SaveKind::User));
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("foreign"));
    document->SetModifiedFlag(false);
    document->OnCloseDocument();

    // The answer is remembered for the folder: asked once, and a Yes lets its pages run.
    CFolderTrust::ForgetAll();
    // The refusal has just been forgotten; as answers are kept per folder, it would otherwise
    // decide this opening too and the Yes would not be asked for.
    m_boxes.answers = { platform::IDYES };
    const QString other = Write(u"other.note"_s, "other");
    CWebDoc* trusted = OpenWithEditorPage(elsewhere, other);
    ASSERT_NE(trusted, nullptr);
    auto* started = dynamic_cast<CWebEdit*>(trusted->FirstView());
    ASSERT_NE(started, nullptr);
    ASSERT_TRUE(WaitStarted(*started));
    EXPECT_TRUE(Log(*started).startsWith(u"init"_s)) << Log(*started).toStdString();
    // The list of boxes is not cleared in this test: the first entry is the refusal, the second
    // the Yes. The third opening uses another file but the same page folder, so the count has to
    // stay at 2.
    EXPECT_EQ(m_boxes.asked.size(), 2);
    trusted->OnCloseDocument();
    CWebDoc* again = OpenWithEditorPage(elsewhere, file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m_boxes.asked.size(), 2) << "the folder's answer is kept";
    // Trust answers outlast the documents, so they are dropped again to keep this Yes out of later
    // tests.
    CFolderTrust::ForgetAll();
}

TEST_F(WebEditTest, AScriptDialogShowsItselfOnceStartedAndClosesItsPage)
{
    // The page and its variables go with the window, so File_Close leaves a file behind as proof
    // that it ran.
    const QString evidence = m_layout.Layout().documents + u"/closed.txt"_s;
    const QString dialog = ProgramPage(u"ask.dscript"_s,
        "<html><body><p>dialog</p><script>\n"
        "function Application_Init(h) { h.windowRect = window.external.Host.newRect(10, 20, 330, 260);"
        " window.started = h.processDialogMessages; }\n"
        "function File_Close() { window.external.File.copy(location.pathname, '"
            + evidence.toUtf8() + "'); }\n</script></body></html>");
    // The frame deletes itself after it closes. A QPointer turns null at that moment, which is
    // what the wait at the end looks for.
    QPointer<CWebEditFrameWnd> frame = CWebEditFrameWnd::CreateForFile(dialog);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->View(), nullptr);
    // Qt can treat a window with this attribute as shown without putting it on the screen, so the
    // state before the start has to be read from the attribute and not from isVisible.
    EXPECT_TRUE(frame->testAttribute(Qt::WA_DontShowOnScreen)) << "hidden until the page has started";
    ASSERT_TRUE(WaitStarted(*frame->View()));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), u"Script Dialog"_s);
    EXPECT_EQ(Evaluate(*frame->View(), u"window.started"_s), true) << "a dialog page runs in dialog mode";
    // The page's rectangle is given by its edges, left 10, top 20, right 330 and bottom 260: 330 -
    // 10 = 320 wide and 260 - 20 = 240 high.
    EXPECT_EQ(frame->geometry().size(), QSize(320, 240));
    frame->close();
    EXPECT_TRUE(QFileInfo::exists(evidence)) << "File_Close ran before the window went";
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);
}

TEST_F(WebEditTest, APageThatRefusesToStartClosesItsWindow)
{
    const QString dialog
        = ProgramPage(u"refuse.html"_s, "<script>function Application_Init(h) { return false; }</script>");
    QPointer<CWebEditFrameWnd> frame = CWebEditFrameWnd::CreateForFile(dialog);
    ASSERT_NE(frame, nullptr);
    // This wait covers the loading of the page as well as the deletion of the frame, so it is
    // longer than the 5 seconds used where the page is already running.
    ASSERT_TRUE_WITHIN(frame.isNull(), 20000);
}

TEST_F(WebEditTest, APopupEditorTakesItsTextFromThePageAndGivesItBackOnSave)
{
    const QString source = Write(u"piece-bytes.txt"_s, "saved");
    const QString file = Write(u"piece.note"_s, "old");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    // Emptying the log drops the init entry, whose number varies, so the checks below can compare
    // the whole log.
    Evaluate(*view, u"window.source = '%1'; log = []"_s.arg(source));

    // The page hands over two of its functions: loadPiece supplies the text and logs "load",
    // storePiece takes the text back and logs "store" with it.
    EXPECT_EQ(Evaluate(*view, u"openEditor('.js', loadPiece, storePiece)"_s), true);
    ASSERT_EQ(view->PopupFrames().size(), 1u);
    QPointer<CPopupFrameWnd> frame = view->PopupFrames().front();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), u"Piece"_s);
    // The extension chooses the editor class: '.js' gives this one, and the tests below get
    // CMiniGenericEdit for '.txt' and CMiniHtmlEdit for '.html'.
    EXPECT_EQ(frame->Editor().Editor().GetRuntimeClass().Name(), QStringLiteral("CMiniJavascriptEdit"));
    EXPECT_FALSE(std::ranges::count(CSourceEdit::AllEditors(), &frame->Editor().Editor()))
        << "a popup editor is none of the program's editors";
    // The text may arrive after openEditor has returned, so the popup's document is not read
    // before the load is logged.
    ASSERT_EQ_WITHIN(Log(*view), u"load"_s, 10000);
    EXPECT_EQ(frame->Document().Text(), u"var a = 1;"_s);
    EXPECT_FALSE(frame->Document().IsModified()) << "what the page loads is no change";
    EXPECT_FALSE(document->IsModified());

    // A change in the editor is a change of the page's document, and a save
    // gives the text back to the page before the page saves.
    SetSourceLine(frame->Document(), 0, u"var a = 2;"_s);
    EXPECT_TRUE(document->IsModified());
    ASSERT_TRUE(view->OnCommand(CWebEdit::SaveCommand));
    // The order matters: if "store" came after "save", the page would write its file while still
    // holding the old piece.
    EXPECT_EQ(Log(*view), u"load,store var a = 2;,save false"_s);
    EXPECT_FALSE(frame->Document().IsModified());

    // Closing an editor that was not changed since gives nothing back.
    frame->close();
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);
    EXPECT_EQ(Log(*view), u"load,store var a = 2;,save false"_s);
    EXPECT_TRUE(view->PopupFrames().empty());
}

TEST_F(WebEditTest, APopupEditorWithoutCallbacksOpensEmptyAndWritesNothingBack)
{
    const QString file = Write(u"plain.note"_s, "old");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    Evaluate(*view, u"log = []"_s);
    // Neither null nor a string can be called. Both count as no callback, and the editor opens all
    // the same instead of raising an error in the script.
    EXPECT_EQ(Evaluate(*view, u"openEditor('.txt', null, 'no function')"_s), true);
    ASSERT_EQ(view->PopupFrames().size(), 1u);
    QPointer<CPopupFrameWnd> frame = view->PopupFrames().front();
    EXPECT_EQ(frame->Editor().Editor().GetRuntimeClass().Name(), QStringLiteral("CMiniGenericEdit"));
    // No signal tells that no text will come, so a late load gets 50 ms to show itself before the
    // text is expected to be empty.
    QTest::qWait(50);
    EXPECT_EQ(frame->Document().Text(), QString());
    // With no function to take the text back, this edit has nowhere to go. It therefore leaves the
    // page's document unmodified, unlike the edit in the test above.
    SetSourceLine(frame->Document(), 0, u"typed"_s);
    frame->close();
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(Log(*view), QString());

    // A place that is not a rectangle object is refused.
    EXPECT_EQ(Evaluate(*view,
                  u"try { host.openPopupTextEditor(null, 'x', false, '.txt', 5); 'opened' }"
                  " catch (e) { 'refused' }"_s),
        u"refused"_s);
    // The refusal reaches the script as an exception, and it must not leave a half-opened window
    // in the list.
    EXPECT_TRUE(view->PopupFrames().empty());
}

TEST_F(WebEditTest, PopupEditorsCloseWithTheirPageAndGiveTheirTextBackFirst)
{
    const QString file = Write(u"closing.note"_s, "old");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    Evaluate(*view, u"log = []"_s);
    EXPECT_EQ(Evaluate(*view, u"openEditor('.html', loadPiece, storePiece)"_s), true);
    ASSERT_EQ(view->PopupFrames().size(), 1u);
    QPointer<CPopupFrameWnd> frame = view->PopupFrames().front();
    EXPECT_EQ(frame->Editor().Editor().GetRuntimeClass().Name(), QStringLiteral("CMiniHtmlEdit"));
    ASSERT_EQ_WITHIN(Log(*view), u"load"_s, 10000);
    // Hiding is not closing: the same frame comes back afterwards, and the log shows no "store"
    // from it.
    view->ShowPopupEditors(false);
    EXPECT_FALSE(frame->isVisible());
    view->ShowPopupEditors(true);
    EXPECT_TRUE(frame->isVisible());
    SetSourceLine(frame->Document(), 0, u"<p>"_s);
    // Called directly so that the log can still be read from the living view. The popup's text has
    // to be stored before the page's own close function runs, as that is the page's last chance to
    // use it.
    document->PrepareToClose();
    EXPECT_EQ(Log(*view), u"load,store <p>,close"_s);
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);
}

TEST_F(WebEditTest, AWebPanelRunsItsPageOverADocumentWithoutAFile)
{
    auto panel = std::make_unique<CWebPanel>(ProgramPage(u"panel.html"_s, EditorPage));
    panel->resize(300, 400);
    panel->show();
    ASSERT_TRUE(WaitStarted(*panel));
    EXPECT_EQ(Log(*panel), u"init WebEdit %1"_s.arg(panel->SequenceNumber()));
    auto* document = dynamic_cast<CWebPanelDoc*>(panel->GetDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->GetPathName().isEmpty());
    EXPECT_EQ(document->GetDocTemplate(), nullptr) << "in no template's list of documents";
    // A step the page records marks the panel's document, and undoes through the page.
    Evaluate(*panel, u"type('p')"_s);
    EXPECT_TRUE(document->IsModified());
    ASSERT_TRUE(panel->OnCommand(CWebEdit::UndoCommand));
    EXPECT_TRUE(Log(*panel).endsWith(u",undo p"_s));
    // The browser belongs to the panel, so its address is taken while the panel lives. A count of
    // 1 straight after the reset shows that it is deleted together with the panel and not later
    // from the event loop.
    CBrowserView* browser = &panel->Browser();
    QSignalSpy gone(browser, &QObject::destroyed);
    panel.reset();
    EXPECT_EQ(gone.count(), 1);
}

TEST_F(WebEditTest, APageWithoutItsOwnFindIsSearchedByTheProgram)
{
    CFindSettings settings;
    // The find command takes its text from the current settings instance, here a local object. The
    // pointer has to be cleared before that object goes out of scope.
    CFindSettings::SetInstance(&settings);
    const QString file = Write(u"find.note"_s, "old");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->UpdateCommand(CWebEdit::FindNextCommand)->enabled) << "the page has no Edit_Find";
    ASSERT_TRUE(view->UpdateCommand(CWebEdit::SelectAllCommand));
    EXPECT_TRUE(view->UpdateCommand(CWebEdit::SelectAllCommand)->enabled) << "the view runs it";
    settings.SetFindWhat(u"editor"_s);
    ASSERT_TRUE(view->OnCommand(CWebEdit::FindNextCommand));
    // The hit shows up as the page's selection, and the browser searches asynchronously, so the
    // selection is polled.
    EXPECT_TRUE(BrowserTest::WaitFor(view->Browser(), u"String(window.getSelection()) == 'editor'"_s));
    CFindSettings::SetInstance(nullptr);
}

TEST_F(WebEditTest, ThePageAddsItemsToTheContextMenuForOneShowing)
{
    const QByteArray page = "<p>menu</p><script>function Application_Init(h) { return true; }\n"
                            "function Application_SetupContextMenu(menu) { window.count = menu.count; "
                            "menu.appendSeparator(); menu.appendSeparator(); }</script>";
    const CEditorLinks saved = EditorLinks();
    CEditorLinks links = saved;
    // Supplies the script object through which the page reads the menu's count and appends its
    // separators.
    links.makeMenuObject = &MakeMenuObject;
    SetEditorLinks(links);
    const QString file = Write(u"menu.note"_s, "old");
    CWebDoc* document = OpenWithEditorPage(ProgramPage(u"menu.html"_s, page), file);
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<CWebEdit*>(document->FirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitStarted(*view));
    QStringList shown;
    ASSERT_TRUE(BrowserTest::UseContextMenu(view->Browser(), QPoint(10, 10), [&shown](QMenu& menu) {
        for (QAction* action : menu.actions())
            shown << action->text();
    }));
    auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate());
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->ContextMenu(), nullptr);
    // Read after the showing, which also proves that the page's items did not stay. With 5 items
    // of its own the page counts 5 and the menu shows 7; had the two separators remained in the
    // kind's menu, this would be 7 and both checks would fail.
    const auto own = kind->ContextMenu()->actions().size();
    EXPECT_EQ(Evaluate(*view, u"window.count"_s).toInt(), own) << "the page saw the kind's menu";
    EXPECT_EQ(shown.size(), own + 2) << "with the page's two items";
    SetEditorLinks(saved);
}

// Exit, Close All and Save All visit the documents pages edit as they visit
// the editors' documents: a modified page is saved or asked about, never lost.
TEST_F(WebEditTest, ClosingTheProgramAsksAboutAModifiedPageAndSaveAllSavesIt)
{
    const QString first = Write(u"first-bytes.txt"_s, "first save");
    const QString second = Write(u"second-bytes.txt"_s, "second save");
    const QString file = Write(u"todo.note"_s, "old");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    CMultiDocTemplate* kind = document->GetDocTemplate();
    // True while this document is the kind's one and only document. Just the pointers are
    // compared, so the document itself is not touched.
    const auto isOpen
        = [kind, document] { return kind->DocumentList() == std::vector<CDocument*> { document }; };
    // Each round names a source other than the one last saved, so the bytes in the file tell
    // whether the latest save took place.
    const auto type = [&](const QString& source) {
        Evaluate(*view, u"window.source = '%1'; type('x')"_s.arg(source));
        ASSERT_TRUE(document->IsModified());
    };

    // Leaving the program asks; Cancel keeps it open with the edits.
    type(first);
    m_boxes.asked.clear();
    m_boxes.answers = { platform::IDCANCEL };
    // The false result is what tells the caller not to leave the program.
    EXPECT_FALSE(m_manager->SaveModifiedDocuments(true));
    EXPECT_EQ(m_boxes.asked, QStringList { u"Save changes to todo.note?"_s });
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("old"));
    // Yes saves through the page.
    m_boxes.answers = { platform::IDYES };
    EXPECT_TRUE(m_manager->SaveModifiedDocuments(true));
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("first save"));
    EXPECT_FALSE(document->IsModified());

    // Save All saves it without asking.
    type(second);
    m_boxes.asked.clear();
    m_manager->OnSaveAll();
    EXPECT_TRUE(m_boxes.asked.isEmpty());
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("second save"));
    EXPECT_FALSE(document->IsModified());

    // Close All: declining to save and to lose the changes keeps it open ...
    type(first);
    m_boxes.answers = { platform::IDNO, platform::IDNO };
    m_manager->OnCloseAll();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("second save"));
    // ... saving first closes it with its edits written.
    m_boxes.answers = { platform::IDYES };
    m_manager->OnCloseAll();
    // The document is closed by now, so the last checks use the file and the kind, not the
    // document or its view.
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("first save"));
    EXPECT_TRUE(kind->DocumentList().empty());
}

TEST_F(WebEditTest, SaveCopyAsWritesACopyAndAReadOnlyFileAsksForANewName)
{
    const QString source = Write(u"page-bytes.txt"_s, "the page's text");
    const QString file = Write(u"locked.note"_s, "old");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    Evaluate(*view, u"window.source = '%1'; type('x')"_s.arg(source));
    QString chosen;
    // The lambda holds chosen by reference: assigning it before a command decides which name the
    // dialog gives, and returning true accepts the dialog.
    CLanternDocManager::SetFileDialogAnswerer([&chosen](CEditorFileDialog& dialog) {
        dialog.selectFile(chosen);
        return true;
    });

    // A copy leaves the document on its own file, still modified.
    chosen = m_layout.Layout().documents + u"/copy.note"_s;
    ASSERT_TRUE(view->UpdateCommand(CWebEdit::SaveCopyAsCommand)->enabled);
    ASSERT_TRUE(view->OnCommand(CWebEdit::SaveCopyAsCommand));
    EXPECT_EQ(testsupport::ReadFile(chosen), QByteArray("the page's text"));
    EXPECT_EQ(document->GetPathName(), file);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("old"));

    // A file made read-only keeps the edits marked; saving says why it cannot
    // and saves under the name the user gives instead.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    document->SetModifiedFlag(true);
    EXPECT_TRUE(document->IsModified());
    chosen = m_layout.Layout().documents + u"/elsewhere.note"_s;
    m_boxes.asked.clear();
    ASSERT_TRUE(view->OnCommand(CWebEdit::SaveCommand));
    // One box gives the reason; the new name comes from the file dialog, which does not count
    // here.
    ASSERT_EQ(m_boxes.asked.size(), 1);
    EXPECT_TRUE(m_boxes.asked.front().contains(u"read-only"_s));
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("old"));
    EXPECT_EQ(testsupport::ReadFile(chosen), QByteArray("the page's text"));
    EXPECT_EQ(document->GetPathName(), chosen);
    EXPECT_FALSE(document->IsModified());
    // An automatic save of a read-only file writes nothing and keeps the mark.
    ASSERT_TRUE(QFile::setPermissions(chosen, QFileDevice::ReadOwner));
    document->SetModifiedFlag(true);
    // Returns true although nothing is written: an automatic save does not report this as a
    // failure, and the mark that stays lets a later save by the user still find the edits.
    EXPECT_TRUE(document->Save(SaveKind::Automatic));
    EXPECT_TRUE(document->IsModified());
    // Some platforms refuse to delete read-only files, so write permission is given back for the
    // clean-up.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(WebEditTest, APageOpenedWithAPlaceInItShowsThatPlace)
{
    const QString file = Write(u"placed.note"_s, "note");
    const auto [document, view] = OpenStartedNote(file);
    ASSERT_NE(view, nullptr);
    // The 5000 pixels above the anchor mean that a scroll position over 4000 is reached by jumping
    // to it, and the block below leaves room to bring it to the top. The title check makes sure
    // this page is measured and not the one before.
    const QString longPage = ProgramPage(u"long.html"_s,
        "<html><head><title>long</title></head><body><div style='height:5000px'>top</div>"
        "<a name='second'>second part</a><div style='height:5000px'></div></body></html>");

    view->OpenPage(longPage + u"#second"_s, false, false);
    ASSERT_TRUE(BrowserTest::WaitFor(view->Browser(), u"document.title == 'long' && window.scrollY > 4000"_s))
        << "shown: " << view->Browser().url().toString().toStdString();
    // Built in two steps because fromLocalFile would take a '#' as part of the file name, while
    // the place has to be the fragment of the address.
    EXPECT_EQ(view->Browser().url(), QUrl::fromLocalFile(longPage).resolved(QUrl(u"#second"_s)));
}

TEST_F(WebEditTest, AKindWhoseEditorIsAPageOpensItsFilesByItsExtension)
{
    const QString file = Write(u"opened.note"_s, "note");
    CDocTypeDefinition definition;
    definition.kindName = u"Notes"_s;
    definition.filterName = u"Notes (*.note)"_s;
    definition.filterExtension = u".note"_s;
    // The base kind is given as the path of a page, not the name of a kind, and this makes the
    // kind's files open as a CWebDoc.
    definition.baseKind = ProgramPage(u"notes.html"_s, EditorPage);
    CEditorMultiDocTemplate* kind = m_manager->DefineDocumentType(definition);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->FilterExtension(), u".note"_s);
    EXPECT_EQ(kind->FilterName(), u"Notes (*.note)"_s);
    EXPECT_EQ(m_manager->FindDocTemplate(u".note"_s), kind) << "a second definition of .note is refused";

    // File Open: the kind's page edits the file, without asking to open it as text.
    m_boxes.asked.clear();
    auto* document = dynamic_cast<CWebDoc*>(m_manager->OpenDocumentFileEx(file, CShowOptions {}));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u'|').toStdString();
    EXPECT_EQ(document->GetDocTemplate(), kind);
    auto* view = dynamic_cast<CWebEdit*>(document->FirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitStarted(*view));
    // Opened again, by either route, it is the same document.
    EXPECT_EQ(m_manager->OpenDocumentFileEx(file, CShowOptions {}), document);
    // Asking for the web view must not get round the check for an open document: two documents on
    // one file could each save over the other's edits.
    EXPECT_EQ(m_manager->OpenDocumentFileEx(file, CShowOptions {}, CLanternDocManager::OpenRoute::WebView),
        document);
}
