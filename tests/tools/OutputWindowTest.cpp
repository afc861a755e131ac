// Output texts in ordinary editor windows: New Window from a tab, the windows
// recorded at shut-down and reopened at start-up, the commands of an output
// window (Copy, Default with its undoable clear, Mirror), and the Enter and
// F1 scripts of output texts.

#include "EditorTestSupport.h"
#include "base/FolderLayout.h"
#include "documents/DocumentLinks.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorRuler.h"
#include "editor/EditorSettings.h"
#include "platform/Profile.h"
#include "scripthost/ScriptingStartup.h"
#include "support/TestSupport.h"
#include "tools/OutputCopyList.h"
#include "tools/OutputDoc.h"
#include "tools/OutputEditPanel.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int UndoCommand = 57643;

// Each test gets its own panel and its own MDI area, and the document links are pointed at that
// area so that editor windows open inside it. Page(n) is a tab of the panel, and WindowView finds
// the window opened on the same document. The tests compare the two views, so text added through
// one must show in the other.
class OutputWindowTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_area.resize(800, 600);
        m_area.show();
        // Starts from the links in force when the fixture was constructed and replaces just the
        // document area. The lambda holds this fixture, so the links have to be put back before
        // the fixture goes away.
        CDocumentLinks links = m_links;
        links.documentArea = [this] { return &m_area; };
        SetDocumentLinks(links);
        m_panel = std::make_unique<COutputTabPanel>(m_layout.Root() + u"/Output"_s, nullptr);
    }
    void TearDown() override
    {
        // The order matters: the panel goes first, while the links still lead to a living area.
        // Then whatever it posted or scheduled for deletion is delivered, and after that the links
        // are restored and the base class cleans up.
        m_panel.reset();
        platform::MessageHub::PumpPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetDocumentLinks(m_links);
        EditorTest::TearDown();
    }

    // The editor window's view of a tab's text (not the tab itself).
    static COutputEdit* WindowView(COutputEditPanel* page)
    {
        for (CDocumentView* view : page->OutputDocument()->Views()) {
            if (view != page)
                return dynamic_cast<COutputEdit*>(view);
        }
        return nullptr;
    }
    // Brings closing and posted output to an end. Deferred deletions are sent explicitly because
    // processEvents does not deliver them by itself when no event loop is running.
    static void Settle()
    {
        platform::MessageHub::PumpPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    const CDocumentLinks m_links = DocumentLinks();
    QMdiArea m_area;
    std::unique_ptr<COutputTabPanel> m_panel;
};

} // namespace

TEST_F(OutputWindowTest, NewWindowShowsTheTabsOwnTextAndClosingItKeepsTheText)
{
    COutputEditPanel* build = m_panel->Page(1);
    // With -2 the text arrives with a line break after it, as the comparisons below show; with -1,
    // used in later tests, it stays as given.
    build->AppendText(u"first"_s, -2);
    EXPECT_TRUE(build->UpdateCommand(editorcmd::NewWindow)->enabled);
    // The same command ids are refused in the tab and belong to the window; Copy is checked there
    // further down.
    for (const int id :
        { COutputEdit::CopyToPanelCommand, COutputEdit::DefaultCommand, COutputEdit::MirrorCommand })
        EXPECT_FALSE(build->UpdateCommand(id)->enabled) << id;

    EXPECT_TRUE(build->OnCommand(editorcmd::NewWindow));
    ASSERT_EQ(m_area.subWindowList().size(), 1);
    ASSERT_TRUE(build->HasEditorWindows());
    COutputEdit* window = WindowView(build);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(dynamic_cast<COutputEditPanel*>(window), nullptr);
    EXPECT_EQ(window->Text(), u"first\n"_s);
    // Compares just the first five characters, so whatever follows the tab's name in the title is
    // left open.
    EXPECT_EQ(m_area.subWindowList().first()->windowTitle().left(5), u"Build"_s);
    // Output reaches the window as it reaches the tab; the window may copy it.
    build->AppendText(u"second"_s, -2);
    EXPECT_EQ(window->Text(), u"first\nsecond\n"_s);
    EXPECT_TRUE(window->UpdateCommand(COutputEdit::CopyToPanelCommand)->enabled);

    // Closing the window must remove one view and not the document: the tab keeps both lines and
    // still takes a third.
    m_area.subWindowList().first()->close();
    Settle();
    EXPECT_TRUE(m_area.subWindowList().isEmpty());
    EXPECT_FALSE(build->HasEditorWindows());
    EXPECT_EQ(build->Text(), u"first\nsecond\n"_s);
    build->AppendText(u"third"_s, -2);
    EXPECT_EQ(build->Text(), u"first\nsecond\nthird\n"_s);
}

TEST_F(OutputWindowTest, TabsLeftOpenInWindowsAtShutDownReopenInWindowsAtTheNextStart)
{
    platform::Profile profile(m_layout.Root() + u"/test.ini"_s);
    // Results has no window in this test, so recording must drop this leftover entry; otherwise
    // the next start would open a window nobody left open.
    profile.WriteString(u"Output", u"Results.output", u"stale"_s);
    ASSERT_TRUE(m_panel->Page(1)->OpenEditorWindow());
    // The new tab comes after pages 0 to 4, which is why it is Page(5) below.
    ASSERT_TRUE(m_panel->FindOrCreateTab(u"Mine"_s)->OnCommand(editorcmd::NewWindow));
    m_panel->RecordEditorWindows(profile);
    EXPECT_EQ(profile.GetString(u"Output", u"Build.output"), m_panel->Page(1)->FilePath());
    EXPECT_EQ(profile.GetString(u"Output", u"Mine.output"), m_panel->Page(5)->FilePath());
    EXPECT_EQ(profile.GetString(u"Output", u"Results.output"), QString());
    // Destroying the panel stands for shut-down and takes its windows along. The profile outlives
    // it and carries the record to the second panel.
    m_panel.reset();
    Settle();
    EXPECT_TRUE(m_area.subWindowList().isEmpty());

    // Nothing opens before start-up ends; a named tab made later opens at once.
    m_panel = std::make_unique<COutputTabPanel>(m_layout.Root() + u"/Output"_s, nullptr);
    EXPECT_TRUE(m_area.subWindowList().isEmpty());
    m_panel->ReopenEditorWindows(profile);
    EXPECT_TRUE(m_panel->Page(1)->HasEditorWindows());
    EXPECT_FALSE(m_panel->Page(0)->HasEditorWindows());
    // Asks in lower case for the tab recorded as "Mine", so the record must be matched without
    // regard to case. Its window brings the count to two, next to Build's.
    EXPECT_TRUE(m_panel->FindOrCreateTab(u"mine"_s) != nullptr);
    EXPECT_TRUE(m_panel->Page(5)->HasEditorWindows());
    EXPECT_EQ(m_area.subWindowList().size(), 2);
}

TEST_F(OutputWindowTest, CopyReplacesTheResultsTabBySelectionOrWholeText)
{
    COutputEditPanel* build = m_panel->Page(1);
    build->AppendText(u"one\ntwo"_s, -2);
    // Old text in the target tells replacing from appending: an append would leave "old results"
    // in front, and the write count would be 2 instead of 1.
    m_panel->Sink()->Write(u"old results"_s, -2);
    ASSERT_TRUE(build->OpenEditorWindow());
    COutputEdit* window = WindowView(build);
    ASSERT_NE(window, nullptr);
    window->OnCommand(COutputEdit::CopyToPanelCommand);
    EXPECT_EQ(m_panel->Page(0)->Text(), u"one\ntwo\n"_s);
    EXPECT_EQ(m_panel->Sink()->GetWriteCount(), 1);
    // SelectLine counts from one, so this selects "two"; SetCaretLine, used in a later test,
    // counts from zero.
    window->SelectLine(2);
    window->OnCommand(COutputEdit::CopyToPanelCommand);
    EXPECT_EQ(m_panel->Page(0)->Text(), u"two\n"_s);
}

TEST_F(OutputWindowTest, DefaultAndMirrorToggleAndTheCopyListClearIsUndoable)
{
    COutputEditPanel* debug = m_panel->Page(2);
    ASSERT_TRUE(debug->OpenEditorWindow());
    COutputEdit* window = WindowView(debug);
    ASSERT_NE(window, nullptr);
    window->OnCommand(COutputEdit::DefaultCommand);
    EXPECT_TRUE(IsInOutputCopyList(window));
    EXPECT_TRUE(window->UpdateCommand(COutputEdit::DefaultCommand)->checked);
    window->OnCommand(COutputEdit::MirrorCommand);
    EXPECT_TRUE(window->m_mirror);
    EXPECT_TRUE(window->UpdateCommand(COutputEdit::MirrorCommand)->checked);

    window->AppendText(u"kept by undo"_s, -2);
    // The clear resets the text, the write count and the modified state together, yet leaves an
    // undo step that brings the line back.
    window->ClearOutputUndoable();
    EXPECT_EQ(window->Text(), QString());
    EXPECT_EQ(window->GetWriteCount(), 0);
    EXPECT_FALSE(debug->OutputDocument()->IsModified());
    window->OnCommand(UndoCommand);
    EXPECT_EQ(window->Text(), u"kept by undo\n"_s);

    window->OnCommand(COutputEdit::DefaultCommand);
    EXPECT_FALSE(IsInOutputCopyList(window));
    // Puts the window in the list again, after the toggle above took it out, so that closing it is
    // what has to empty the list. An entry left behind would point to a deleted view.
    window->OnCommand(COutputEdit::DefaultCommand);
    m_area.subWindowList().first()->close();
    Settle();
    EXPECT_TRUE(OutputCopyList().empty());
}

TEST_F(OutputWindowTest, TabsHaveABlankBandInsteadOfTheMarginAndWindowsTheirMargin)
{
    COutputEditPanel* results = m_panel->Page(0);
    results->resize(400, 200);
    results->show();
    EXPECT_EQ(results->Geometry().textRect.left(), COutputEditPanel::LeftMargin);
    ASSERT_TRUE(results->OpenEditorWindow());
    COutputEdit* window = WindowView(results);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Geometry().marginShown);

    // "Show Ruler" puts a ruler over the window's text, not over the tab's.
    EditorSettings().showRuler = true;
    // Both views are laid out again under the changed setting, so the missing ruler in the tab is
    // the tab's own choice and not a layout that has yet to happen.
    results->RelayoutView();
    window->RelayoutView();
    EXPECT_EQ(results->findChild<CEditorRuler*>(), nullptr);
    EXPECT_NE(window->findChild<CEditorRuler*>(), nullptr);
}

TEST_F(OutputWindowTest, TheProcessLineScriptMayTakeEnterAndF1RunsTheHelpScript)
{
    RegisterScriptEngines();
    const QString events = GetToolsFolder() + u"/EventHandlers/Output file"_s;
    ASSERT_TRUE(QDir().mkpath(events));
    ASSERT_TRUE(QDir().mkpath(GetToolsFolder() + u"/Help"_s));
    // The script throws its id, which makes the call visible in the output: "help 0" proves both
    // that DoCommand ran and that it received 0.
    testsupport::WriteFile(GetToolsFolder() + u"/Help/OutputContextHelp.script"_s,
        "!!script\nfunction DoCommand(id) { throw new Error('help ' + id); }\n!!/script\n");
    COutputEditPanel* results = m_panel->Page(0);
    results->resize(400, 200);
    results->show();
    results->setFocus();
    results->AppendText(u"typed"_s, -1);
    // Column 5 is the end of "typed", so Enter adds a break after the word and does not split it.
    results->SetCaretLine(0, 5, CaretScroll::IntoView);

    // Without the script, and with one that declines, Enter breaks the line;
    // the script declines once, then takes the key.
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(results->Text(), u"typed\n"_s);
    // The counter must survive between key presses, so the script has to stay loaded. The first
    // call compares 1 > 1 and declines, so a break is added; the second compares 2 > 1 and takes
    // the key, so the text stays.
    testsupport::WriteFile(events + u"/onProcessLine.script"_s,
        "!!script\nvar calls = 0;\nfunction OnEvent(edit) { return ++calls > 1; }\n!!/script\n");
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(results->Text(), u"typed\n\n"_s);
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(results->Text(), u"typed\n\n"_s);

    // F1 on a selection runs the help script; without a selection it does not.
    m_frame.ForgetOutput();
    QTest::keyClick(results, Qt::Key_F1);
    Settle();
    EXPECT_FALSE(m_frame.Output().contains(u"help 0"_s));
    results->SelectLine(1);
    QTest::keyClick(results, Qt::Key_F1);
    Settle();
    EXPECT_TRUE(m_frame.Output().contains(u"help 0"_s)) << m_frame.Output().toStdString();
}

// An output file the user opened is one of the user's documents: leaving the
// program asks about its changes and Save All writes them, while the panel's
// own tabs, typed into or not, are never asked about.
TEST_F(OutputWindowTest, LeavingTheProgramAsksAboutAChangedOutputFileButNotAboutTheTabs)
{
    const QString file = Write(u"build-log.output"_s, "compiled\n");
    auto* document = dynamic_cast<COutputDoc*>(Open(file));
    ASSERT_NE(document, nullptr);
    COutputEditPanel* results = m_panel->Page(0);
    results->AppendText(u"typed"_s, -1);
    // Marks the tab's document as changed outright, so that the lack of a question about it cannot
    // come from its being unmodified.
    results->OutputDocument()->SetModifiedFlag(true);
    SetLine(*document, 0, u"compiled with notes"_s);
    ASSERT_TRUE(document->IsModified());

    m_boxes.asked.clear();
    // Cancel must stop the whole leaving, hence the false result, and must leave the file as it
    // was. The list of questions is compared whole, so a question about the tab would fail here
    // too.
    m_boxes.answers = { platform::IDCANCEL };
    EXPECT_FALSE(m_manager->SaveModifiedDocuments(true));
    EXPECT_EQ(m_boxes.asked, QStringList { u"Save changes to build-log.output?"_s });
    EXPECT_EQ(Read(file), QByteArray("compiled\n"));
    m_boxes.answers = { platform::IDYES };
    EXPECT_TRUE(m_manager->SaveModifiedDocuments(true));
    EXPECT_EQ(Read(file), QByteArray("compiled with notes\n"));
    EXPECT_FALSE(document->IsModified());

    SetLine(*document, 0, u"saved by Save All"_s);
    m_manager->SaveAllDocuments(false, true);
    EXPECT_EQ(Read(file), QByteArray("saved by Save All\n"));
    m_boxes.asked.clear();
    // The file was just saved, so the changed tab is all that could raise a question. None may
    // come, and the tab's text must outlast the closing.
    m_manager->CloseDocuments(true);
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u'|').toStdString();
    EXPECT_EQ(results->Text(), u"typed"_s);
}
