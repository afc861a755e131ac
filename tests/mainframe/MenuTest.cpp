/*
 * Checks the menus of a main window as a user meets them: items are looked up by command id,
 * triggered, and compared with the panels, preferences, settings and message boxes they act on.
 * Opening a menu refreshes it through aboutToShow(), so the tests change some state, open the menu
 * again with OpenTop() and then read texts, check marks and enabled flags. Callbacks handed to the
 * frame or the window list read variables of the test body, so changing a variable plays out a new
 * situation. The WindowMenuNames tests call the naming functions directly and need no frame.
 */
#include "FrameTestSupport.h"
#include "base/HelperPreferences.h"
#include "base/Product.h"
#include "documents/FindSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MenuModel.h"
#include "mainframe/WindowMenu.h"
#include "mainframe/WindowPlacement.h"
#include "platform/MessageBox.h"
#include "support/DesktopOpener.h"
#include "support/TestSupport.h"
#include "support/WaitAssertions.h"
#include "tools/OutputTabPanel.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The items the Parts name, with their texts as the menus show them, and
// their state in a new main window that has no documents, find settings or
// full-screen mode yet.
struct ItemRow {
    int id;
    // Label of the top-level menu that has to be opened before the item's state is read, even
    // where the item sits in a submenu.
    const char16_t* menu;
    const char16_t* text;
    bool enabled;
    // 1 expects a check mark and 0 expects none.
    int checked; // -1: not looked at
};

// The rows describe untouched defaults, so a changed default has to be changed here too. Both
// panels and Update Find What start checked, while the find options that depend on find settings
// start greyed and unchecked.
const ItemRow MainItems[] = {
    { cmd::FilePrintSetup, u"&File", u"Print Set&up...", false, -1 },
    { cmd::AppExit, u"&File", u"E&xit", true, -1 },
    { cmd::FindCaseSensitive, u"&Edit", u"Case sensitive", false, 0 },
    { cmd::FindRegularExpression, u"&Edit", u"Regular expression", false, 0 },
    { cmd::FindWholeWord, u"&Edit", u"Whole word", false, 0 },
    { cmd::FindSmartReplace, u"&Edit", u"Smart Replace", false, 0 },
    { cmd::FindUpdateFindWhat, u"&Edit", u"Update Find What", true, 1 },
    { cmd::GoToDelimiter, u"&Edit", u"G&o to Delimiter", false, -1 },
    { cmd::SelectToDelimiter, u"&Edit", u"Se&lect to Delimiter", false, -1 },
    { cmd::ReplaceNext, u"&Edit", u"Replace Ne&xt", false, -1 },
    { cmd::ReplaceAll, u"&Edit", u"Replace &All", false, -1 },
    { cmd::ViewWorkspacePanel, u"&View", u"&Workspace Panel", true, 1 },
    { cmd::ViewOutputPanel, u"&View", u"&Output Panel", true, 1 },
    { cmd::ViewToolbars, u"&View", u"&Toolbars...", true, -1 },
    { cmd::ViewFullScreen, u"&View", u"F&ull Screen\tShift+Alt+Enter", false, 0 },
    { cmd::FontAll, u"&View", u"&All..", false, -1 }, { cmd::FontEditor, u"&View", u"&Editor...", false, -1 },
    { cmd::FontOutput, u"&View", u"&Output...", false, -1 },
    { cmd::FontPrinter, u"&View", u"&Printer...", false, -1 },
    { cmd::FontWorkspace, u"&View", u"&Workspace...", false, -1 },
    { cmd::FontEditControls, u"&View", u"Edit &Controls...", false, -1 },
    { cmd::SyntaxColor, u"&View", u"Syntax &Color...", false, -1 },
    { cmd::TabOptions, u"&View", u"Ta&b Options...", false, -1 },
    { cmd::SmartKeys, u"&View", u"Smart &Keys...", true, -1 },
    { cmd::FileAssociations, u"&View", u"File &Associations...", true, -1 },
    { cmd::EnableFileTypes, u"&View", u"&Enable File Types...", true, -1 },
    { cmd::ResetAllData, u"&View", u"Reset &All Data", true, 0 },
    { cmd::ResetPanels, u"&View", u"Reset &Panels", true, 0 },
    { cmd::NewProject, u"&Project", u"New Projec&t...", false, -1 },
    { cmd::OpenProject, u"&Project", u"Op&en Project...", false, -1 },
    { cmd::SaveProject, u"&Project", u"Save P&roject", false, -1 },
    { cmd::CloseProject, u"&Project", u"Close Projec&t", false, -1 },
    { cmd::AddBuildPackage, u"&Project", u"Add Build &Package...", false, -1 },
    { cmd::ManagePlaces, u"&Project", u"Mana&ge Places...", false, -1 },
    { cmd::LocateActiveEditor, u"&Project", u"&Locate Active Editor", false, -1 },
    { cmd::Stop, u"&Tools", u"Stop", false, -1 }, { cmd::ClearOutput, u"&Tools", u"Clear output", true, -1 },
    { cmd::OpenWebBrowser, u"&Tools", u"Open Web Browser...", false, -1 },
    { cmd::SpellingOptions, u"&Tools", u"&Options...", true, -1 },
    { cmd::HelpContents, u"&Help", u"&Contents...", true, -1 },
    { cmd::HelpEditor, u"&Help", u"&Editor", true, -1 }, { cmd::HelpJava, u"&Help", u"&Java", false, -1 },
    { cmd::TipOfTheDay, u"&Help", u"&Tip of the Day...", false, -1 },
    { cmd::Support, u"&Help", u"&Support...", true, -1 },
    { cmd::AppAbout, u"&Help", u"&About...", false, -1 }, // the application's command
};

// Opens every pop-up of a menu, its submenus too, as a user browsing it would.
void OpenAll(QMenu* menu)
{
    // Emitting the signal runs the refresh handlers without putting a pop-up on the screen. It
    // comes before actions() is read, so that items a handler adds or replaces are the ones
    // visited below.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->menu())
            OpenAll(action->menu());
    }
}

// Gives a test a main window that has been activated, and the means to open a whole top-level
// menu. Activation comes first because the tests look at the visibility of panels and pop up menus
// inside the frame.
class MenuFixture : public MainFrameFixture {
protected:
    MenuFixture() { m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL); }
    // The window list source is set through a free function, not through the frame, and a test's
    // source may refer to its local variables. Those are gone when the destructor runs, so an
    // empty source replaces it.
    ~MenuFixture() override { SetWindowListSource({}); }

    void OpenTop(const QString& label) { OpenAll(TopMenu(label)); }
    // Reads the Window menu as it stands, with "-" for a separator. It doesn't open the menu, so a
    // test calls OpenTop() first to get a current list.
    QStringList WindowLabels()
    {
        QStringList labels;
        const QList<QAction*> items = TopMenu(u"&Window"_s)->actions();
        for (QAction* item : items)
            labels << (item->isSeparator() ? u"-"_s : item->text());
        return labels;
    }
};

} // namespace

TEST_F(MenuFixture, EveryItemHasTheTextAndStateOfItsCommand)
{
    // OpenAll() follows the menu pointer without a check, so a missing top-level menu has to end
    // the test here and not crash it in the loop below.
    for (const QString& top :
        { u"&File"_s, u"&Edit"_s, u"&View"_s, u"&Project"_s, u"&Tools"_s, u"&Window"_s, u"&Help"_s })
        ASSERT_NE(TopMenu(top), nullptr) << top.toStdString();
    for (const ItemRow& row : MainItems) {
        SCOPED_TRACE(row.id);
        // The action is fetched before its menu is opened and read afterwards, so the opening must
        // update this same action and not put a new one in its place.
        QAction* item = Item(row.id);
        ASSERT_NE(item, nullptr);
        OpenTop(QString::fromUtf16(row.menu));
        EXPECT_EQ(item->text(), QString::fromUtf16(row.text));
        EXPECT_EQ(item->isEnabled(), row.enabled);
        // For a row with -1 the check state is left out of the comparison; for 0 and 1 the
        // comparison turns the number into the expected bool.
        if (row.checked >= 0) {
            EXPECT_EQ(item->isChecked(), row.checked == 1);
        }
    }
}

// Locate the active editor comes after Manage Places, the Project menu's last item.
// View > Enable File Types..., where the warnings about switched-off file
// kinds send the user, runs the Tools folder's file-type script.
TEST_F(MenuFixture, EnableFileTypesRunsTheToolsFoldersFileTypeScript)
{
    const QString tools = m_dir.filePath(u"Tools"_s);
    // Makes the test's own directory the Tools folder and collects what scripts write with
    // Host.output, which Outputs() then returns.
    ScriptHostScope host(tools);
    QAction* item = Item(cmd::EnableFileTypes);
    ASSERT_NE(item, nullptr);
    OpenTop(u"&View"_s);
    item->trigger();
    EXPECT_EQ(ScriptHostScope::Outputs(), QStringList()) << "no script: nothing runs";
    // The script is written after the first trigger and still runs on the second, which shows that
    // it is looked for when the command runs. The 0 in the expected output is the id that
    // DoCommand receives.
    testsupport::WriteFile(tools + u"/EventHandlers/Preferences/onEnableFileTypes.script"_s,
        "!!script\nfunction DoCommand(id) { Host.output('file types ' + id); }\n!!/script\n");
    item->trigger();
    EXPECT_EQ(ScriptHostScope::Outputs(), QStringList { u"file types 0"_s });
}

TEST_F(MenuFixture, TheProjectMenuEndsWithManagePlacesAndLocateActiveEditor)
{
    const QList<QAction*> items = TopMenu(u"&Project"_s)->actions();
    // Guards the index size() - 2 below, which would be negative for a menu with one item.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(CCommandRouter::CommandIdOf(items[items.size() - 2]), cmd::ManagePlaces);
    EXPECT_EQ(CCommandRouter::CommandIdOf(items.back()), cmd::LocateActiveEditor);
}

// The status bar says what the item under the pointer does, greyed or not,
// until the menu closes; an item whose command has no prompt leaves it empty.
TEST_F(MenuFixture, TheHighlightedItemsPromptShowsInTheStatusBar)
{
    const struct {
        int id;
        const char16_t* menu;
        const char16_t* prompt;
    } rows[] = {
        { cmd::FileSave, u"&File", u"Save the active document" },
        { cmd::FilePrintSetup, u"&File", u"" },
        { cmd::FileClose, u"&File", u"Close the active document." },
        { cmd::EditCut, u"&Edit", u"Cut the selection and put it on the Clipboard" },
        { cmd::FindInFiles, u"&Edit", u"Find in files..." },
        { cmd::TraceScripts, u"&View", u"Trace executing scripts" },
        { cmd::EnableFileTypes, u"&View", u"Enable or disable file types" },
        { cmd::ShowCommandInfo, u"&View", u"Show command line info when commands are run" },
        { cmd::ManagePlaces, u"&Project", u"Use this command to manage search places (e.g., @MyProjects)" },
        { cmd::LocateActiveEditor, u"&Project", u"Locate the active editor in the active workspace tab" },
        { cmd::StopDebugging, u"&Debug", u"Stop debugging" },
        { cmd::DebugStepOut, u"&Debug", u"Step out of current method" },
        { cmd::SpellingOptions, u"&Tools", u"Spell check options" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        // The menu is taken from the action's parent and not from row.menu, so an item inside a
        // submenu is hovered in the pop-up that really holds it.
        QMenu* menu = qobject_cast<QMenu*>(Item(row.id)->parent());
        ASSERT_NE(menu, nullptr);
        // A known text goes in first so that an empty prompt can be told from an untouched pane:
        // for FilePrintSetup the expected "" has to replace "before".
        m_frame->SetStatusText(u"before"_s);
        // The menu is really shown here, unlike in OpenAll(), because the highlight comes from a
        // mouse move and actionGeometry() needs a menu that has been laid out.
        menu->popup(m_frame->geometry().center());
        QTest::mouseMove(menu, menu->actionGeometry(Item(row.id)).center());
        EXPECT_EQ(m_frame->StatusPaneText(0), QString::fromUtf16(row.prompt))
            << "greyed: " << !Item(row.id)->isEnabled();
        menu->close();
        EXPECT_EQ(m_frame->StatusPaneText(0), QString()) << "a closed menu leaves no prompt behind";
    }
}

TEST_F(MenuFixture, PanelItemsFollowThePanelsAndTheirPreferences)
{
    QAction* workspace = Item(cmd::ViewWorkspacePanel);
    workspace->trigger();
    // Triggering changes the panel and its preference; the check mark is read after the menu has
    // been opened again and refreshed.
    OpenTop(u"&View"_s);
    EXPECT_FALSE(m_frame->WorkspacePanel()->isVisible());
    EXPECT_FALSE(workspace->isChecked());
    EXPECT_FALSE(m_preferences.showProjectPanel);
    // The toolbar button of the output panel toggles it too, and shows its state.
    m_frame->Router().Execute(cmd::ToolbarOutputPanel);
    // Toolbar buttons have no opening to refresh them, so their states are updated by hand before
    // the button is read.
    m_frame->UpdateToolBarStates();
    EXPECT_FALSE(m_frame->OutputPanel()->isVisible());
    EXPECT_FALSE(m_preferences.showOutputPanel);
    QAction* button = m_frame->MainToolBar()->findChild<QAction*>(u"Command40195"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    // Runs the command through the router and not through the menu item. The panel was hidden by
    // the first trigger, so this second toggle shows it again and sets the preference back to
    // true.
    m_frame->Router().Execute(cmd::ViewWorkspacePanel);
    EXPECT_TRUE(m_frame->WorkspacePanel()->isVisible());
    EXPECT_TRUE(m_preferences.showProjectPanel);
}

TEST_F(MenuFixture, FullScreenAndFindOptionsWorkOnceTheirOwnersRegister)
{
    bool fullScreen = false;
    // The first callback tells the state, the second enters full screen and the third leaves it.
    // All three work on the local flag, so the test can pretend to be in full screen without any
    // window changing.
    m_frame->SetFullScreenLink(
        { [&] { return fullScreen; }, [&] { fullScreen = true; }, [&] { fullScreen = false; } });
    OpenTop(u"&View"_s);
    EXPECT_FALSE(Item(cmd::ViewFullScreen)->isEnabled()) << "no child window to show in full screen";
    // Sets the flag directly, since the greyed item can't be used to enter full screen. The next
    // opening has to pick up the new state before the item can be triggered, because a disabled
    // QAction ignores trigger().
    fullScreen = true;
    OpenTop(u"&View"_s);
    EXPECT_TRUE(Item(cmd::ViewFullScreen)->isEnabled());
    EXPECT_TRUE(Item(cmd::ViewFullScreen)->isChecked());
    EXPECT_FALSE(Item(cmd::ViewWorkspacePanel)->isEnabled()) << "panels stay as they are in full screen";
    Item(cmd::ViewFullScreen)->trigger();
    EXPECT_FALSE(fullScreen);

    OpenTop(u"&Edit"_s);
    EXPECT_FALSE(Item(cmd::FindCaseSensitive)->isEnabled()) << "no find settings yet";
    CFindSettings find;
    // The menu commands reach the find settings through this instance pointer, which now points to
    // a local object. The Edit menu is opened again below so that the items greyed by the previous
    // opening become usable.
    CFindSettings::SetInstance(&find);
    find.AssignFindWhat(u"a+"_s, false);
    OpenTop(u"&Edit"_s);
    Item(cmd::FindRegularExpression)->trigger();
    // Asking for the compiled expression first makes sure there is one to lose: the change of case
    // sensitivity that follows must discard it, or searches would go on with the old option.
    ASSERT_NE(find.GetCompiledRegex(), nullptr);
    Item(cmd::FindCaseSensitive)->trigger();
    EXPECT_FALSE(find.HasCompiledRegex()) << "an option the expression was compiled with changed";
    Item(cmd::FindWholeWord)->trigger();
    OpenTop(u"&Edit"_s);
    EXPECT_TRUE(Item(cmd::FindCaseSensitive)->isChecked());
    EXPECT_TRUE(Item(cmd::FindWholeWord)->isChecked());
    EXPECT_TRUE(Item(cmd::FindRegularExpression)->isChecked());
    EXPECT_FALSE(Item(cmd::FindSmartReplace)->isChecked());
    EXPECT_TRUE(find.CaseSensitive() && find.WholeWord() && find.RegularExpression());
    // Takes the pointer back while the local object still exists, so that nothing reaches it after
    // the end of the test.
    CFindSettings::SetInstance(nullptr);
}

TEST_F(MenuFixture, ResetRequestsAskOnceAndStay)
{
    int questions = 0;
    int answer = platform::IDNO;
    // The answer is captured by reference, so one answerer serves both halves of the test: No at
    // first, then Yes after the assignment below.
    platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        ++questions;
        EXPECT_TRUE(text.contains(u"Tavelin Prime"_s));
        return answer;
    });
    Item(cmd::ResetPanels)->trigger();
    EXPECT_FALSE(m_frame->IsResetPanelsRequested());
    answer = platform::IDYES;
    Item(cmd::ResetPanels)->trigger();
    Item(cmd::ResetPanels)->trigger();
    Item(cmd::ResetAllData)->trigger();
    OpenTop(u"&View"_s);
    // The count runs like this: Reset Panels answered No is 1, Reset Panels answered Yes is 2, the
    // third Reset Panels asks nothing, and Reset All Data is a request of its own and makes 3.
    EXPECT_EQ(questions, 3) << "a request once answered Yes is not asked again";
    EXPECT_TRUE(m_frame->IsResetPanelsRequested());
    EXPECT_TRUE(m_frame->IsResetAllDataRequested());
    EXPECT_TRUE(Item(cmd::ResetPanels)->isChecked());
    EXPECT_TRUE(Item(cmd::ResetAllData)->isChecked());
}

TEST_F(MenuFixture, PreferenceSwitchesFollowTheSettings)
{
    SetNamedPreference(u"Smart Keys Active"_s, false);
    OpenTop(u"&View"_s);
    EXPECT_FALSE(Item(cmd::SmartKeys)->isEnabled());
    // Switched off first, so that the trigger below has to turn it on. The later read passes false
    // as its default, so a true result can come only from the stored value.
    SetNamedPreference(u"Auto update Find What"_s, false);
    Item(cmd::FindUpdateFindWhat)->trigger();
    OpenTop(u"&Edit"_s);
    EXPECT_TRUE(Item(cmd::FindUpdateFindWhat)->isChecked());
    EXPECT_TRUE(GetNamedPreference(u"Auto update Find What"_s, false));
    // Leaves both preferences switched on, the state in which the MainItems rows expect Smart Keys
    // enabled and Update Find What checked.
    SetNamedPreference(u"Auto update Find What"_s, true);
    SetNamedPreference(u"Smart Keys Active"_s, true);
}

TEST_F(MenuFixture, WindowMenuListsVisibleViewsWithMnemonicsMarksAndNumbers)
{
    std::vector<CWindowListEntry> entries;
    int activated = -1;
    // 31 entries are one more than the list has mnemonics for: entries 0 to 8 take digits, 9 to 29
    // take letters, and entry 30 goes without.
    for (int i = 0; i < 31; ++i) {
        CWindowListEntry entry;
        entry.title = u"doc%1.txt"_s.arg(i);
        entry.path = u"/work/site/doc%1.txt"_s.arg(i);
        entry.activate = [&activated, i] { activated = i; };
        entries.push_back(entry);
    }
    entries[1].modified = true;
    // Turns entry 2 into a second view of doc1, so doc2 doesn't appear in the list. The copy
    // brings along the path and the modified mark, and also the activation of entry 1, which is
    // why activate is set again below.
    entries[2] = entries[1];
    entries[2].viewNumber = 2;
    entries[2].active = true;
    entries[2].activate = [&activated] { activated = 2; };
    // Returns a copy of the entries as they are at the time of the call, so later changes to the
    // vector show up at the next opening.
    SetWindowListSource([&] { return entries; });
    OpenTop(u"&Window"_s);
    const QStringList labels = WindowLabels();
    // Six items stay, then "&Windows..." and a separator, then the list.
    ASSERT_EQ(labels.size(), 6 + 2 + 31);
    EXPECT_EQ(labels[0], u"&Cascade"_s);
    EXPECT_EQ(labels[6], u"&Windows..."_s);
    EXPECT_EQ(labels[7], u"-"_s);
    EXPECT_EQ(labels[8], u"&1 /work/site/doc0.txt"_s);
    EXPECT_EQ(labels[9], u"&2 /work/site/doc1.txt*"_s);
    // The modified mark comes before the view number. Entry 1 is the same document but carries no
    // number, since its viewNumber was left at the default.
    EXPECT_EQ(labels[10], u"&3 /work/site/doc1.txt*(2)"_s);
    // Entry 9 is the first with a letter, and it is B, not A. Entry 29 has Z, so the 21 entries
    // between them, both included, can't use all 25 letters from B to Z.
    EXPECT_EQ(labels[8 + 9], u"&B /work/site/doc9.txt"_s);
    EXPECT_EQ(labels[8 + 29], u"&Z /work/site/doc29.txt"_s);
    // Three spaces stand where the other labels have "&", a character and a space; the entry has
    // no mnemonic but stays enabled and can be chosen.
    EXPECT_EQ(labels[8 + 30], u"   /work/site/doc30.txt"_s);
    const QList<QAction*> items = TopMenu(u"&Window"_s)->actions();
    EXPECT_EQ(CCommandRouter::CommandIdOf(items[8 + 30]), 29430);
    // The mark belongs to the active view, not to the document: both items show doc1, but only the
    // entry with active set is checked.
    EXPECT_TRUE(items[10]->isChecked());
    EXPECT_FALSE(items[9]->isChecked());
    EXPECT_TRUE(items[8 + 30]->isEnabled());
    items[10]->trigger();
    EXPECT_EQ(activated, 2);
    // Rebuilt on every opening: a closed window leaves the list.
    entries.resize(2);
    OpenTop(u"&Window"_s);
    EXPECT_EQ(WindowLabels().size(), 6 + 2 + 2);
}

TEST(WindowMenuNames, ShortTitlesBelowNineCharactersAndShortenedPathsFromNine)
{
    CWindowListEntry entry;
    entry.title = u"report.htm"_s;
    entry.path = u"/home/user/projects/site/pages/report.htm"_s;
    // With a limit of 8 the title is used and isn't cut, although "report.htm" has 10 characters.
    EXPECT_EQ(WindowListName(entry, 8), u"report.htm"_s);
    // The path has 41 characters, so with a limit of 20 it must be shortened. The limit holds for
    // the whole result, and the file name at the end survives intact.
    const QString shortened = WindowListName(entry, 20);
    EXPECT_LE(shortened.size(), 20);
    EXPECT_TRUE(shortened.endsWith(u"report.htm"_s)) << shortened.toStdString();
    // Without a path the title stands in, even at a limit that would allow paths; without a title
    // as well, the name falls back to "Untitled".
    entry.path.clear();
    EXPECT_EQ(WindowListName(entry, 32), u"report.htm"_s);
    entry.title.clear();
    entry.modified = true;
    EXPECT_EQ(WindowListName(entry, 32), u"Untitled*"_s);
    entry.viewNumber = 3;
    // The label's first argument counts from 0, so 2 gives the mnemonic 3. The view number 3 after
    // the mark comes from the entry and has nothing to do with that position.
    EXPECT_EQ(WindowListLabel(2, entry, 32), u"&3 Untitled*(3)"_s);
    // An ampersand of a name shows as itself, not as a second mnemonic.
    entry.title = u"R&D notes.txt"_s;
    entry.modified = false;
    // View number 1 adds no suffix. The label doubles the ampersand because menus read a single
    // one as a mnemonic, while WindowListName() returns the plain name.
    entry.viewNumber = 1;
    EXPECT_EQ(WindowListLabel(0, entry, 8), u"&1 R&&D notes.txt"_s);
    EXPECT_EQ(WindowListName(entry, 8), u"R&D notes.txt"_s);
}

// A modified document's title carries its mark already (as a recovered
// untitled text has it): the list shows one mark, not two.
TEST(WindowMenuNames, AModifiedTitleShowsOneModifiedMark)
{
    CWindowListEntry entry;
    entry.title = u"Text1*"_s;
    entry.modified = true;
    EXPECT_EQ(WindowListName(entry, 32), u"Text1*"_s);
    EXPECT_EQ(WindowListLabel(0, entry, 32), u"&1 Text1*"_s);
    entry.title = u"report.htm*"_s;
    entry.path = u"/work/site/report.htm"_s;
    // The title already ends in the mark and is used as it is. The path in the next check has
    // none, so there the mark is added; both ways end with exactly one.
    EXPECT_EQ(WindowListName(entry, 8), u"report.htm*"_s) << "short titles";
    EXPECT_EQ(WindowListName(entry, 32), u"/work/site/report.htm*"_s) << "paths";
    entry.modified = false;
    entry.path.clear();
    entry.title = u"Text2"_s;
    EXPECT_EQ(WindowListName(entry, 32), u"Text2"_s);
}

TEST_F(MenuFixture, AWindowMenuWithFewerThanSixItemsKeepsThemAll)
{
    QMenu* window = TopMenu(u"&Window"_s);
    // A copy of the action list, so removing actions from the menu doesn't shift the indexes of
    // the loop. Three items are left.
    const QList<QAction*> items = window->actions();
    for (int i = 3; i < items.size(); ++i)
        window->removeAction(items[i]);
    OpenTop(u"&Window"_s);
    // With no window list source set, the menu gets "&Windows..." and its separator right after
    // the remaining three items, and no entries follow.
    EXPECT_EQ(WindowLabels(),
        (QStringList {
            u"&Cascade"_s, u"Tile &Horizontally"_s, u"Tile &Vertically"_s, u"&Windows..."_s, u"-"_s }));
}

TEST_F(MenuFixture, HelpMenuIsReworkedOnceTheHelpViewsExist)
{
    bool helpViews = false;
    bool helpDocument = false;
    // The first callback tells whether the help views exist, the second whether a help document is
    // open. Both are asked again at later openings, so setting the flags below is enough to change
    // the menus.
    m_frame->SetHelpViewLink([&] { return helpViews; }, [&] { return helpDocument; });
    OpenTop(u"&Help"_s);
    EXPECT_NE(Item(cmd::HelpEditor), nullptr) << "no rework without the help views";
    helpViews = true;
    helpDocument = true;
    // Opened twice on purpose: a rework that ran at each opening would add its items again, which
    // the count of Contents items further down would show.
    OpenTop(u"&Help"_s);
    OpenTop(u"&Help"_s);
    EXPECT_EQ(Item(cmd::HelpEditor), nullptr);
    EXPECT_NE(Item(cmd::HelpJava), nullptr) << "the JDK's API documentation stays reachable";
    const QList<QAction*> items = TopMenu(u"&Help"_s)->actions();
    QStringList tail;
    for (qsizetype i = items.size() - 3; i < items.size(); ++i)
        tail << items[i]->text();
    EXPECT_EQ(
        tail, (QStringList { u"&Getting Started..."_s, u"&Contents..."_s, u"&Tavelin Prime Online..."_s }));
    int contents = 0;
    // Adds 1 for an item with the Contents command, as the comparison's bool converts to int.
    for (QAction* item : items)
        contents += CCommandRouter::CommandIdOf(item) == cmd::HelpContents;
    EXPECT_EQ(contents, 1) << "reworked once";
    // A help document open in a help view gives the Window menu its help topic.
    OpenTop(u"&Window"_s);
    // Skips the six items that stay. The separator and the help topic come between them and
    // "&Windows...", which is at index 6 when no help document is open.
    EXPECT_EQ(WindowLabels().mid(6, 3), (QStringList { u"-"_s, u"&Help Topic"_s, u"&Windows..."_s }));
}

TEST_F(MenuFixture, FindSubmenuMatchesPrefixesAndTurnsAnItemIntoAPopupForScripts)
{
    CMenuModel& menus = m_frame->Menus();
    QWidget* bar = m_frame->menuBar();
    EXPECT_EQ(menus.FindSubmenu(bar, u"MAIN"_s), bar);
    // A prefix is enough and case doesn't matter: "&w" finds "&Window". The ampersand is part of
    // the compared text here.
    EXPECT_EQ(menus.FindSubmenu(bar, u"&w"_s), TopMenu(u"&Window"_s));
    EXPECT_EQ(menus.FindSubmenu(bar, u"&"_s), TopMenu(u"&File"_s))
        << "the first of the items beginning with it";
    EXPECT_EQ(menus.FindSubmenu(bar, u"&Nothing"_s), nullptr);
    QMenu* tools = TopMenu(u"&Tools"_s);
    // "Clear output" is a plain command, so the search has no submenu to return and makes one,
    // attached to the existing action. That is why a second search finds the same menu and the
    // count of script menus stays at 1.
    QWidget* made = menus.FindSubmenu(tools, u"clear"_s);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Item(cmd::ClearOutput)->menu(), made);
    EXPECT_EQ(menus.FindSubmenu(tools, u"Clear"_s), made) << "found again, not made twice";
    EXPECT_EQ(menus.ScriptMenuCount(), 1);
    // Handles stay valid while their menus live.
    const CMenuModel::Handle handle = menus.HandleOf(made);
    EXPECT_EQ(menus.HandleOf(made), handle);
    EXPECT_EQ(menus.MenuOf(handle), made);
    menus.DestroyScriptMenus();
    // The made menu no longer exists, so its handle leads to null and the pointer itself must not
    // be used any more. The item stays in the Tools menu as a plain command.
    EXPECT_EQ(menus.MenuOf(handle), nullptr);
    EXPECT_EQ(Item(cmd::ClearOutput)->menu(), nullptr);
}

TEST_F(MenuFixture, ADynamicMenuFillsItselfBeforeItsItemsUpdate)
{
    QMenu* tools = TopMenu(u"&Tools"_s);
    // "Stop" has no submenu of its own, so FindSubmenu() makes an empty pop-up that the test can
    // fill. The cast relies on the result being a QMenu, which doesn't hold for "MAIN", where the
    // menu bar is returned.
    auto* popup = static_cast<QMenu*>(m_frame->Menus().FindSubmenu(tools, u"Stop"_s));
    ASSERT_NE(popup, nullptr);
    int fills = 0;
    m_frame->Menus().SetDynamicMenu(
        popup,
        [&](QMenu* menu) {
            ++fills;
            menu->clear();
            // Exit is enabled in a normal refresh, as its MainItems row shows. Greying it here
            // therefore reveals whether the frame updates the items after the filler has run.
            m_frame->Menus().AddItem(menu, cmd::AppExit, u"E&xit"_s)->setEnabled(false);
        },
        false);
    OpenMenu(popup);
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(popup->actions().front()->isEnabled()) << "a menu that updates itself is left as it made it";
    // This filler adds and clears nothing, so the front item is still the Exit that was greyed
    // before. It can become enabled only through the update that the last argument, true, asks
    // for.
    m_frame->Menus().SetDynamicMenu(
        popup, [&](QMenu*) { ++fills; }, true);
    OpenMenu(popup);
    EXPECT_TRUE(popup->actions().front()->isEnabled()) << "updated once more after its own update";
}

TEST_F(MenuFixture, HelpCommandsAnswerWithoutAHelpFile)
{
    QStringList boxes;
    platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    Item(cmd::HelpEditor)->trigger();
    m_frame->ShowCommandHelp(20005);
    m_frame->ShowCommandHelp(27000);
    m_frame->ShowCommandHelp(57600);
    // Four calls lead to three boxes, so at least one of them shows none. The comparison covers
    // the order of the boxes too, with the failed launch first.
    EXPECT_EQ(boxes,
        (QStringList { u"Failed to launch help."_s,
            u"Help is not yet implemented for script based commands"_s,
            u"Help is not yet implemented for script based commands"_s }));
}

// Help > Support..., the maker's web site and the online page hand their
// address to the desktop's opener; where it is missing, or finds nothing to
// open the address with, the user is told which address it was.
TEST_F(MenuFixture, TheHelpMenusAddressesSayWhenNothingCanOpenThem)
{
    // The help views are reported as present and the menu is opened once, so that the Help menu
    // has been reworked before the items are looked up by id.
    m_frame->SetHelpViewLink([] { return true; }, [] { return false; });
    OpenTop(u"&Help"_s);
    QStringList boxes;
    platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    using Opener = testsupport::ScopedDesktopOpener;
    const struct {
        int id;
        QString address;
    } cases[] = {
        { cmd::Support, SupportMailAddress.toString() },
        { cmd::MakerWebSite, MakerWebAddress.toString() },
        { cmd::OnlinePage, OnlinePageWebAddress.toString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        QAction* item = Item(c.id);
        ASSERT_NE(item, nullptr);
        for (const Opener::Kind kind : { Opener::Kind::Missing, Opener::Kind::Failing }) {
            boxes.clear();
            // Installed for one round of the loop and gone at its end, so the next kind of opener
            // starts without the previous one.
            const Opener opener(kind);
            item->trigger();
            // The box may come some time after trigger() returns, so the test waits for it and
            // doesn't look at once. Exactly one box is allowed, and it has to contain the address.
            ASSERT_TRUE_WITHIN(!boxes.isEmpty(), 20000); // the user is told
            EXPECT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes.front().contains(c.address)) << boxes.front().toStdString();
        }
        boxes.clear();
        const Opener opener(Opener::Kind::Opening);
        item->trigger();
        ASSERT_EQ_WITHIN(opener.Opened(), QStringList { c.address }, 20000);
        // Gives a box that is still on its way the chance to appear before the test claims that a
        // successful opening shows none.
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u" | "_s).toStdString();
    }
}
