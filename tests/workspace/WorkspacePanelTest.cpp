// The workspace panel driven through its widgets: the standard tabs, their
// buttons and menu, which tabs show across a restart, the folder, files and
// package trees over real folders changed while their builders run, items by
// path, and what a double-click opens.

#include "ScopedPreference.h"
#include "base/FolderLayout.h"
#include "base/PanelRequestRecords.h"
#include "base/SettingsProfile.h"
#include "documents/DocumentLinks.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "scripting/objects/application/Command.h"
#include "scripting/objects/files/ScriptHotKeys.h"
#include "scripting/objects/settings/Preferences.h"
#include "stores/MapFile.h"
#include "stores/PreferenceMaps.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"
#include "support/TreeItems.h"
#include "workspace/panel/FilesTreeBuilder.h"
#include "workspace/panel/FilesTreeView.h"
#include "workspace/panel/FolderTreeView.h"
#include "workspace/panel/PackageTreeView.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceLinks.h"
#include "workspace/tree/WorkspaceTreeModel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using testsupport::ChildAt;
using testsupport::ChildCount;
using testsupport::ChildItem;
using testsupport::ItemText;
using testsupport::ItemTexts;
using testsupport::OnlyIn;
using testsupport::PumpUntil;
using testsupport::TopItem;
using testsupport::WriteFile;

namespace {

// Remembers the files the panel asked the main window to open.
class OpenRecorder final : public CMainFrameStandIn {
public:
    // Stands in for opening a file: the name is noted and no document is made, so nothing is read
    // from disk and the null result tells the caller that no document came of it.
    CDocument* OpenFile(const COpenOptions*, const QString& name) override
    {
        opened.push_back(name);
        return nullptr;
    }
    // Names in the order they were asked for. Tests compare the whole list, so a second or an
    // unwanted opening fails as surely as a missing one.
    QStringList opened;
};

class WorkspacePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no test writes to paths
        // of a folder that could not be made.
        ASSERT_TRUE(m_folder.isValid());
        m_profile.SetPath(Path(u"settings.ini"_s));
        // The program is handed a pointer to a member of the fixture. It must be set before a bar
        // is made, since a bar already reads the visibility section in its constructor.
        SetSettingsProfile(&m_profile);
    }
    // Runs after the test's locals have gone, so a bar may still use the profile while it is
    // destroyed, and before the fixture's members go, so the global pointer does not outlast the
    // profile.
    void TearDown() override { SetSettingsProfile(nullptr); }

    // Joins the name to the temporary folder without asking whether anything is there, so it also
    // serves for files still to be written and for folders meant to be missing.
    QString Path(const QString& relative) const { return m_folder.filePath(relative); }

    // Only names the folders. A test that needs one to exist creates it, and the first test shows
    // that the standard tabs appear even when the documents, library and tools folders are absent.
    CStandardTabOptions Options() const
    {
        CStandardTabOptions options;
        options.documentsFolder = Path(u"docs"_s);
        options.libraryFolder = Path(u"library"_s);
        options.toolsFolder = Path(u"tools"_s);
        options.myProjectsFolder = Path(u"projects"_s);
        return options;
    }

    // The bar is given a size but not shown; tests whose trees must be on screen call show()
    // themselves. The unique_ptr lets a test end the panel at a chosen moment with reset().
    std::unique_ptr<CWorkspaceBar> MakeBar()
    {
        auto bar = std::make_unique<CWorkspaceBar>();
        bar->resize(300, 500);
        return bar;
    }

    // Declared first and so destroyed last: the temporary folder is deleted only after the profile
    // that names a file in it, and the frame, have gone.
    QTemporaryDir m_folder;
    platform::Profile m_profile;
    OpenRecorder m_frame;
};

// The inner block is the first run of the program and the second bar the next one. Both use the
// same profile, so whatever the second bar knows of hidden tabs has come through the settings.
TEST_F(WorkspacePanel, StandardTabsInOrderAndVisibilitySurvivesARestart)
{
    QDir().mkpath(Path(u"projects"_s));
    {
        auto bar = MakeBar();
        bar->CreateStandardTabs(Options());
        QStringList labels;
        for (int i = 0; i < bar->TabCount(); ++i)
            labels << bar->TabLabel(i);
        // Without a help index the Documents tree stands first; no Layout tab.
        EXPECT_EQ(labels,
            QStringList({ u"Documents"_s, u"Library"_s, u"Tools"_s, u"Open Windows"_s, u"Projects"_s,
                u"Class"_s, u"Package"_s, u"Files"_s }));
        EXPECT_EQ(bar->CurrentTab(), 0);
        // A tab is found by its name, which need not be its label: the tab labelled "Open Windows"
        // answers to "windows", at index 3, and its label finds nothing and gives -1.
        EXPECT_EQ(bar->FindTabIndexByName(u"windows"_s), 3);
        EXPECT_EQ(bar->FindTabIndexByName(u"Open Windows"_s), -1);
        // The tabs, then a separator and the two FTP site commands.
        ASSERT_EQ(bar->TabMenu()->actions().size(), 8 + 3);
        // Hiding the front tab moves the front to the next visible tab.
        bar->TabMenu()->actions().at(0)->trigger();
        // Hiding a tab does not shift the others: index 0 still means Documents after it is
        // hidden, which is why the front tab is now 1 and not 0.
        EXPECT_FALSE(bar->IsTabVisible(0));
        EXPECT_EQ(bar->CurrentTab(), 1);
        EXPECT_FALSE(bar->TabMenu()->actions().at(0)->isChecked());
        // Hides the Files tab by the direct call, so the saved state covers both ways of hiding,
        // the menu's and this one.
        bar->SetTabVisible(7, false);
        // Writes the visibility of the tabs to the profile. The block then ends, so the first bar
        // is gone before the second is made.
        bar->SaveStateAndStopBuilders();
    }
    // The keys are tab names and the values 0 for hidden and 1 for shown. The default of -1 tells
    // a key that was never written from one written as 0.
    EXPECT_EQ(m_profile.GetInt(u"WorkspaceTabsVisible", u"Documents", -1), 0);
    EXPECT_EQ(m_profile.GetInt(u"WorkspaceTabsVisible", u"Files", -1), 0);
    EXPECT_EQ(m_profile.GetInt(u"WorkspaceTabsVisible", u"Class", -1), 1);
    auto bar = MakeBar();
    bar->CreateStandardTabs(Options());
    EXPECT_FALSE(bar->IsTabVisible(0));
    EXPECT_FALSE(bar->IsTabVisible(7));
    EXPECT_TRUE(bar->IsTabVisible(1));
    // With Documents hidden from the start, the new bar brings the first visible tab to the front,
    // which is index 1.
    EXPECT_EQ(bar->CurrentTab(), 1);
}

TEST_F(WorkspacePanel, OldPositionalVisibilityIsReadOnceAndRemoved)
{
    // The old form used the tab's position as the key: "0" is shown and "1" is hidden. With the
    // standard order these are Documents and Library.
    m_profile.WriteInt(u"WorkspaceTabsVisible", u"0", 1);
    m_profile.WriteInt(u"WorkspaceTabsVisible", u"1", 0);
    auto bar = MakeBar();
    // The section is already gone when the constructor has run, before a single tab exists. The
    // bar must therefore hold the values it read until CreateStandardTabs applies them.
    EXPECT_FALSE(m_profile.HasSection(u"WorkspaceTabsVisible"));
    bar->CreateStandardTabs(Options());
    EXPECT_TRUE(bar->IsTabVisible(0));
    EXPECT_FALSE(bar->IsTabVisible(1));
    bar->SaveStateAndStopBuilders();
    // Position 1 was hidden, and the save writes it under the name of the tab that stands there,
    // so the next start no longer depends on the order of the tabs.
    EXPECT_EQ(m_profile.GetInt(u"WorkspaceTabsVisible", u"Library", -1), 0);
}

TEST_F(WorkspacePanel, ToolsTreeShowsItsFilesFirstAndFollowsTheDisk)
{
    // Six files, of which four items come at the top: b, c, e.gif and the folder Sub. README has
    // no extension and a.unknownkind an unlisted one, so neither shows, and x.script belongs to
    // Sub.
    for (const QString& file : { u"tools/b.script"_s, u"tools/c.insert"_s, u"tools/e.gif"_s,
             u"tools/README"_s, u"tools/a.unknownkind"_s, u"tools/Sub/x.script"_s })
        WriteFile(Path(file), "x");
    CFolderTreeView view(u"Tools"_s);
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(view.Load(u"Tools"_s, QString(), Path(u"tools"_s), 0));
    ASSERT_EQ(ChildCount(view), 1);
    // A persistent index is kept because rows come and go while the events are pumped; a plain
    // QModelIndex must not be held over such changes.
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 4; }));
    // Files before folders; scripts and snippets without their extension, pictures with it.
    EXPECT_EQ(ItemTexts(view, root), QStringList({ u"b"_s, u"c"_s, u"e.gif"_s, u"Sub"_s }));
    const QPersistentModelIndex sub = ChildItem(root, u"Sub"_s);
    ASSERT_TRUE(sub.isValid());
    view.expand(sub);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(sub) == 1; }));
    // The busy suffix goes once the listing has ended, which may come just after its items.
    EXPECT_TRUE(PumpUntil([&] { return ItemText(sub) == u"Sub"_s; })) << ItemText(sub).toStdString();
    // One file arrives and one goes, so the count stays at four. The wait below therefore compares
    // the labels themselves, as a count would be satisfied before anything had changed.
    WriteFile(Path(u"tools/d.url"_s), "x");
    QFile::remove(Path(u"tools/c.insert"_s));
    ASSERT_TRUE(PumpUntil([&] {
        return ItemTexts(view, root) == QStringList({ u"b"_s, u"d"_s, u"e.gif"_s, u"Sub"_s });
    }));
    // A second load is refused.
    EXPECT_FALSE(view.Load(u"Tools"_s, QString(), Path(u"tools"_s), 0));
    // Label paths: the walk finds listed items, any case.
    EXPECT_EQ(view.SelectItemByPath(u"tools/sub/x"_s), 1);
    ASSERT_TRUE(view.currentIndex().isValid());
    EXPECT_EQ(ItemText(view.currentIndex()), u"x"_s);
    // The path calls return 1 when the item was found and 0 otherwise. The first part of a path is
    // the root's label, so "Tools/Sub" reaches the folder, while "Elsewhere/x" fails at its first
    // part although an x is listed.
    EXPECT_EQ(view.CloseItemByPath(u"Tools/Sub"_s), 1);
    EXPECT_FALSE(view.isExpanded(sub));
    EXPECT_EQ(view.SelectItemByPath(u"Elsewhere/x"_s), 0);
}

namespace {

// The main window's ".main" command table as far as the Tools tab reaches
// it, and the files it is asked to open.
class CToolsFrame final : public CMainFrameStandIn {
public:
    CDocument* OpenFile(const COpenOptions*, const QString& name) override
    {
        opened.push_back(name);
        return nullptr;
    }
    // Answers for the ".main" table only; another context or an unknown name gives null. The
    // pointer is borrowed from the map, which keeps the command alive.
    CXCommand* LookupCommand(const QString& context, const QString& name) override
    {
        const auto found = commands.find(name);
        return context == u".main"_s && found != commands.end() ? found->second.get() : nullptr;
    }
    // Files the command under its own name, replacing one of the same name. The map's reference
    // keeps it alive after the call, so the test can look at the command the menu made.
    bool RegisterCommand(const QString& context, CXCommand* command) override
    {
        commands[command->Name()] = command;
        return context == u".main"_s;
    }
    // Counts the requests to rebuild the ".main" accelerators: the comparison adds 1 for that
    // context and 0 for others.
    bool InvalidateAccelerators(const QString& context) override
    {
        rebuilt += context == u".main"_s;
        return true;
    }
    // On an unknown name the text is left as it was and the result is false. The caller must pass
    // a valid pointer, as it is written through without a test.
    bool GetCommandAccelerator(const QString& name, QString* text) override
    {
        const auto found = commands.find(name);
        if (found == commands.end())
            return false;
        *text = found->second->GetAccelerator();
        return true;
    }

    QStringList opened;
    std::map<QString, platform::DispatchRef<CXCommand>> commands;
    int rebuilt = 0;
};

// The hot-key links of the program's wiring, for one test.
class ScopedHotKeyLinks {
public:
    // Starts from a copy of the links in force and replaces only the two for hot keys, so the
    // other links work as before. The destructor puts the saved copy back, also when an assertion
    // leaves the test early.
    ScopedHotKeyLinks()
        : m_previous(WorkspaceLinks())
    {
        CWorkspaceLinks links = m_previous;
        links.scriptHotKey = ScriptHotKey;
        links.setScriptHotKey = SetScriptHotKey;
        SetWorkspaceLinks(std::move(links));
    }
    ~ScopedHotKeyLinks() { SetWorkspaceLinks(m_previous); }

private:
    CWorkspaceLinks m_previous;
};

} // namespace

TEST_F(WorkspacePanel, FolderTabShowsHotKeysAndItsMenuServesEachKindOfFile)
{
    // Declared before the frame and the view, so it is destroyed after them and the view has its
    // hot-key links for as long as it lives.
    ScopedHotKeyLinks links;
    CToolsFrame frame;
    for (const QString& file : { u"docs/a.txt"_s, u"docs/B.TXT"_s, u"docs/b.script"_s, u"docs/c.dscript"_s,
             u"docs/e.gif"_s, u"docs/page.htm"_s, u"docs/s.insert"_s, u"docs/Sub/x.txt"_s })
        WriteFile(Path(file), "x");
    // A script's hot key is a command named by the script's full path with ":hotkey" after it. It
    // is registered before the folder is loaded, so the first listing can already show "b -
    // Ctrl+B".
    const QString script = Path(u"docs/b.script"_s);
    frame.commands[script + u":hotkey"_s] = new CXCommand(script + u":hotkey"_s, script);
    frame.commands[script + u":hotkey"_s]->SetAccelerator(u"Ctrl+B"_s);
    CFolderTreeView view(u"Docs"_s);
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(view.Load(u"Docs"_s, u".dscript"_s, Path(u"docs"_s), 0));
    const QPersistentModelIndex root = TopItem(view);
    // Labels compare without regard to case, so "B" from B.TXT stands before "b - Ctrl+B", being
    // its beginning. The page loses its extension as the scripts do, while the picture keeps it.
    const QStringList expected
        = { u"a"_s, u"B"_s, u"b - Ctrl+B"_s, u"c"_s, u"e.gif"_s, u"page"_s, u"s"_s, u"Sub"_s };
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(view, root) == expected; }))
        << ItemTexts(view, root).join(u", ").toStdString();

    // Open, Insert, Run, Run Batch, Hotkey...: Insert only for ".txt" as written, Run Batch only for
    // scripts, hot keys for scripts and script dialogs, nothing for a folder.
    const std::pair<QString, QString> menus[] = { { u"a"_s, u"11000"_s }, { u"B"_s, u"10000"_s },
        { u"b - Ctrl+B"_s, u"10111"_s }, { u"c"_s, u"10101"_s }, { u"Sub"_s, u"00000"_s } };
    for (const auto& [label, enabled] : menus) {
        QMenu menu;
        // The menu is only filled, not shown, so its actions can be examined without a popup
        // waiting for input.
        view.FillContextMenu(menu, ChildItem(root, label));
        QString states;
        // The order of the ids gives the columns of the expected string. "10101" for the script
        // dialog c reads: Open on, Insert off, Run on, Run Batch off, Hotkey on.
        for (const QString& id : { u"40163"_s, u"40164"_s, u"40165"_s, u"40178"_s, u"40174"_s }) {
            const QAction* action = menu.findChild<QAction*>(id);
            // A missing action ends the test here; otherwise it could not be told from one that is
            // present but disabled.
            ASSERT_NE(action, nullptr) << id.toStdString();
            states += action->isEnabled() ? u'1' : u'0';
        }
        EXPECT_EQ(states, enabled) << label.toStdString();
    }

    // "Hotkey..." on the script dialog: its command is made, kept with the hot keys, and shows.
    QMenu menu;
    view.FillContextMenu(menu, ChildItem(root, u"c"_s));
    // Must be queued before the action is triggered: the trigger waits inside the dialog, and it
    // is the dialog's own event loop that runs this timer, fills in the key and accepts. Set up
    // afterwards, it would not be reached.
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == u"218"_s && window->isVisible()) {
                window->findChild<QLineEdit*>(u"1295"_s)->setText(u"Ctrl+Shift+K"_s);
                static_cast<QDialog*>(window)->accept();
            }
    });
    menu.findChild<QAction*>(u"40174"_s)->trigger();
    const QString dialogScript = Path(u"docs/c.dscript"_s);
    // Checked before the map is indexed, because operator[] would add an empty entry for a missing
    // name and the next line would then dereference nothing.
    ASSERT_EQ(frame.commands.count(dialogScript + u":hotkey"_s), 1u);
    const CXCommand& command = *frame.commands[dialogScript + u":hotkey"_s];
    EXPECT_EQ(command.GetAccelerator(), u"Ctrl+Shift+K"_s);
    EXPECT_EQ(command.GetPath(), dialogScript);
    EXPECT_TRUE(command.IsHotKey());
    // One change of a hot key asks for one rebuild of the accelerators.
    EXPECT_EQ(frame.rebuilt, 1);
    // No events are pumped between the trigger and this check, so the item must have its new label
    // by the time the menu command returns.
    EXPECT_TRUE(ChildItem(root, u"c - Ctrl+Shift+K"_s).isValid());
}

TEST_F(WorkspacePanel, FolderTabDoubleClickOpensWhatNoScriptTakes)
{
    CToolsFrame frame;
    std::vector<QString> boxes;
    // Answers a message box with OK and keeps its text. Without it a box would wait for a click;
    // with it the test can require that the page and the snippet were passed over without one.
    platform::ScopedMessageBoxAnswerer answer([&](const QString& text, unsigned, const QString&) {
        boxes.push_back(text);
        return platform::IDOK;
    });
    for (const QString& file : { u"docs/a.txt"_s, u"docs/e.gif"_s, u"docs/page.htm"_s, u"docs/s.insert"_s })
        WriteFile(Path(file), "x");
    CFolderTreeView view(u"Docs"_s);
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(view.Load(u"Docs"_s, QString(), Path(u"docs"_s), 0));
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 4; }));
    // A page goes to the browser script and a snippet to the active editor: without
    // either, nothing opens.
    for (const QString& label : { u"a"_s, u"e.gif"_s, u"page"_s, u"s"_s }) {
        // Enter acts on the current item, so each label is made current before the key is sent. Of
        // the four only a.txt and e.gif reach the frame, in that order.
        view.setCurrentIndex(ChildItem(root, label));
        QTest::keyClick(&view, Qt::Key_Return);
    }
    EXPECT_EQ(frame.opened, QStringList({ Path(u"docs/a.txt"_s), Path(u"docs/e.gif"_s) }));
    EXPECT_TRUE(boxes.empty());
}

// Enter on a script of a folder tab runs it as its double-click does, also
// for a script that came on disk after the tab was loaded.
TEST_F(WorkspacePanel, EnterRunsAScriptThatCameAfterTheTabWasLoaded)
{
    QStringList ran;
    const CDocumentLinks previous = DocumentLinks();
    CDocumentLinks links = previous;
    // The replaced link only notes the path, so no script dialog is really opened and the test
    // sees exactly which script was asked for and how often.
    links.openScriptDialog = [&ran](const QString& path) { ran << path; };
    SetDocumentLinks(links);
    // This file gives the first listing something to show. Waiting for that one item makes sure
    // the script written next arrives after the listing and not as a part of it.
    WriteFile(Path(u"tools/first.txt"_s), "x");
    CFolderTreeView view(u"Tools"_s);
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(view.Load(u"Tools"_s, u".dscript"_s, Path(u"tools"_s), 0));
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 1; }));
    WriteFile(Path(u"tools/late.dscript"_s), "<p>late</p>");
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 2; }));
    const QModelIndex late = ChildItem(root, u"late"_s);
    ASSERT_TRUE(late.isValid()) << ItemTexts(view, root).join(u',').toStdString();
    view.setFocus();
    view.setCurrentIndex(late);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(ran, QStringList({ Path(u"tools/late.dscript"_s) }));
    // Emits the view's signal for an activated item, which is what a double-click leads to. The
    // list grows from one entry to two, so both ways end in the same link.
    emit view.activated(late);
    EXPECT_EQ(ran.size(), 2) << "the double-click runs it the same way";
    SetDocumentLinks(previous);
}

// A folder never listed shows its button from its insertion on, also when
// the view lays its rows out before anything else reaches it.
TEST_F(WorkspacePanel, AFolderNeverListedShowsItsButtonFromItsInsertion)
{
    // No folder is loaded here: the items are inserted by hand with records of their own, so no
    // builder can touch the rows between the insertion and the picture taken of them.
    CFolderTreeView view(u"Folders"_s);
    view.resize(200, 300);
    view.show();
    // Makes a folder's record with a path that leads nowhere. Only the lazy flag differs: it marks
    // a folder whose content is still to be listed, which must show a button without having a
    // child.
    const auto folder = [](const QString& label, bool lazy) {
        auto record = std::make_shared<CTreeItemRecord>();
        record->label = label;
        record->path = u"/nowhere/"_s + label;
        record->isFolder = true;
        record->lazy = lazy;
        return record;
    };
    const TreeItemHandle root = view.InsertItem(NoTreeItem, InsertLast, u"root"_s, folder(u"root"_s, false));
    const TreeItemHandle listed = view.InsertItem(root, InsertLast, u"listed"_s, folder(u"listed"_s, false));
    // The child gives "listed" an ordinary button, the pattern that the lazy folder's is compared
    // with.
    view.InsertItem(listed, InsertLast, u"child"_s, folder(u"child"_s, false));
    const QPersistentModelIndex top = view.TreeModel().IndexOf(root);
    view.expand(top);
    // Lets the view lay out its rows before the lazy folder comes, so that the insertion meets a
    // view already in use. The second call lays out the new row before its picture is taken.
    QApplication::processEvents();
    view.InsertItem(root, InsertLast, u"lazy"_s, folder(u"lazy"_s, true));
    QApplication::processEvents();
    // The branch area of each row: the lazy folder's shows what the folder with a child shows.
    const auto branch = [&](const QString& label) {
        // visualRect starts where the item itself does, so the strip from 0 to its left edge holds
        // the indentation and the button but not the label, which differs between the two rows.
        const QRect item = view.visualRect(ChildItem(top, label));
        return view.viewport()->grab(QRect(0, item.top(), item.left(), item.height())).toImage();
    };
    ASSERT_EQ(ItemTexts(view, top), (QStringList { u"listed"_s, u"lazy"_s }));
    // Two null images compare equal, so without this check the comparison below would also pass if
    // nothing had been grabbed.
    EXPECT_FALSE(branch(u"lazy"_s).isNull());
    EXPECT_EQ(branch(u"lazy"_s), branch(u"listed"_s));
}

// Loading a folder that does not exist returns false and leaves one item in the tree, whose text
// is formed with the tab's own label.
TEST_F(WorkspacePanel, MissingFolderShowsThePlaceholder)
{
    CFolderTreeView view(u"Tools"_s);
    EXPECT_FALSE(view.Load(u"Tools"_s, QString(), Path(u"nothing here"_s), 0));
    view.show();
    ASSERT_EQ(ChildCount(view), 1);
    EXPECT_EQ(ItemText(TopItem(view)), u"Tools folder not found"_s);
}

// Adds a project with one package over a small source tree. Of its seven files four pass: a.htm,
// Main.htm, sub/c.htm and sub/deep/d.htm. The text and binary files fail the package's filter, and
// e.htm lies in a hidden folder.
class FilesTab : public WorkspacePanel {
protected:
    void SetUp() override
    {
        WorkspacePanel::SetUp();
        for (const QString& file : { u"src/a.htm"_s, u"src/Main.htm"_s, u"src/notes.txt"_s, u"src/x.bin"_s,
                 u"src/sub/c.htm"_s, u"src/sub/deep/d.htm"_s, u"src/.hidden/e.htm"_s })
            WriteFile(Path(file), "x");
        m_project = std::make_unique<CWorkspaceDoc>();
        m_project->SetPathName(Path(u"demo.pxv"_s));
        m_package = platform::DispatchRef<CXPackage>(new CXPackage(
            { u"HTML"_s, u".htm.html"_s, Path(u"src"_s), Path(u"out"_s), u"site"_s, QString() }));
        m_project->AddPackage(m_package.get());
    }
    void TearDown() override
    {
        // The project goes while the settings profile is still set, since the base class clears it
        // only after this. The package has the fixture's own reference and goes later with the
        // members.
        m_project.reset();
        WorkspacePanel::TearDown();
    }

    // What `find` lists of the package's sources, outside hidden folders, as the tab labels them.
    QStringList FindLabels() const
    {
        // The -prune branch takes names starting with a dot, files as well as folders, and they
        // are not printed. For the rest -xtype f accepts a file or a link to a file, while find
        // itself does not walk through links to folders.
        const std::optional<QByteArray> out = testsupport::RunTool(u"find"_s,
            { Path(u"src"_s), u"-name"_s, u".*"_s, u"-prune"_s, u"-o"_s, u"-xtype"_s, u"f"_s, u"-name"_s,
                u"*.htm"_s, u"-print"_s });
        EXPECT_TRUE(out.has_value());
        QStringList labels;
        for (const QString& path :
            QString::fromUtf8(out.value_or(QByteArray())).split(u'\n', Qt::SkipEmptyParts))
            labels << CFilesTreeBuilder::FileItemLabel(path, true);
        // Sorted as the tab must sort. Two labels equal but for case could come in either order
        // here, so files compared with this list as a whole should not give such a pair.
        std::sort(labels.begin(), labels.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return labels;
    }

    std::unique_ptr<CWorkspaceDoc> m_project;
    // The test's own reference keeps the package usable after the project has let go of it, as
    // when the view is told that it was removed.
    platform::DispatchRef<CXPackage> m_package;
};

TEST_F(FilesTab, ListsEveryPackageFileFlatAndFollowsChanges)
{
    CFilesTreeView view(u"Files"_s);
    view.show();
    ASSERT_EQ(ItemTexts(view), QStringList({ u"File view - no packages loaded"_s }));
    view.OnProjectOpened(*m_project);
    ASSERT_EQ(ChildCount(view), 1);
    const QPersistentModelIndex root = TopItem(view);
    EXPECT_EQ(ItemText(root), m_package->GetDisplayName());
    // The four files come from three folders but all stand directly below the root: this tab has
    // no folder items and tells the files apart by the folder in the label.
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 4; }));
    EXPECT_EQ(ItemTexts(view, root), FindLabels());
    // A label is the file's name, " - " and its folder with a slash at the end. Sorting by label
    // therefore sorts by name first and by folder after that.
    EXPECT_EQ(ItemTexts(view, root).first(), u"a.htm - "_s + Path(u"src/"_s));
    // A second package root for an equal package is refused.
    view.OnPackageAdded(*m_package);
    EXPECT_EQ(ChildCount(view), 1);
    // Changes on disk arrive while the builder runs.
    WriteFile(Path(u"src/sub/new.htm"_s), "x");
    QFile::remove(Path(u"src/a.htm"_s));
    QDir(Path(u"src/sub/deep"_s)).removeRecursively();
    // Asks find again on each try and waits for equal lists. One file came and two went, a.htm and
    // deep/d.htm, so three are left.
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(view, root) == FindLabels(); }));
    // A file that sorts between a removed one and those left takes its place.
    WriteFile(Path(u"src/b.htm"_s), "x");
    // Three items were left, so reaching four shows that b.htm has come. The order is checked
    // after that against a fresh listing.
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 4; }));
    EXPECT_EQ(ItemTexts(view, root), FindLabels());
    // The project closing takes its roots away; the placeholder returns.
    view.OnProjectClosing(*m_project);
    EXPECT_EQ(ItemTexts(view), QStringList({ u"File view - no packages loaded"_s }));
}

TEST_F(FilesTab, ABigTreeArrivesInBatchesSortedAsFindListsIt)
{
    // Enough files for a first batch and a later one that interleaves with it.
    for (int folder = 0; folder < 3; ++folder)
        for (int file = 0; file < 300; ++file)
            WriteFile(Path(u"src/m%1/File%2.htm"_s.arg(folder).arg(file)), "x");
    // A link to a file is listed; a link to a folder (here a loop) is not followed.
    ASSERT_TRUE(QFile::link(Path(u"src/Main.htm"_s), Path(u"src/sub/linked.htm"_s)));
    // The link leads back to the root of the sources. A walk that followed it would meet the same
    // files again under ever longer paths.
    ASSERT_TRUE(QFile::link(Path(u"src"_s), Path(u"src/sub/loop"_s)));
    CFilesTreeView view(u"Files"_s);
    view.show();
    view.OnProjectOpened(*m_project);
    const QPersistentModelIndex root = TopItem(view);
    const QStringList expected = FindLabels();
    // 3 folders of 300 files make 900, the fixture adds 4 and the link to Main.htm 1, so 905.
    // Checking the count first shows that find sees what the test meant to write before the tab is
    // held to it.
    ASSERT_EQ(expected.size(), 905);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == expected.size(); }));
    EXPECT_EQ(ItemTexts(view, root), expected);
}

// Files of one name in many folders are told apart by their folders below
// the package's; names holding " - " themselves, names that start another's,
// case and characters past ASCII still sort as the library compares.
TEST_F(FilesTab, FilesOfOneNameSortByTheirFoldersAsTheLibraryCompares)
{
    // A name with " - " in it moves the point where name and folder part. "X.htm - .htm" must
    // stand before a plain "x.htm": after the shared "x.htm - " the one goes on with "." and the
    // other with the "/" of its folder, and "." is the character just before "/".
    const QStringList names { u"x.htm"_s, u"x.htm - z.htm"_s, u"X.htm - .htm"_s, u"x - y.htm"_s,
        u"x.htm.htm"_s, u"\u00E9t\u00E9.htm"_s, u"Et\u00E9.htm"_s };
    for (const QString& folder : { u"deep/folder/a"_s, u"deep/folder/B"_s, u"deep/folder/c/d"_s, u"deep"_s })
        for (const QString& name : names)
            WriteFile(Path(u"src/"_s + folder + u'/' + name), "x");
    for (int folder = 0; folder < 3; ++folder)
        for (int file = 0; file < 150; ++file)
            WriteFile(Path(u"src/deep/folder/m%1/File%2.htm"_s.arg(folder).arg(file)), "x");
    CFilesTreeView view(u"Files"_s);
    view.show();
    view.OnProjectOpened(*m_project);
    const QPersistentModelIndex root = TopItem(view);
    const QStringList expected = FindLabels();
    // 4 files of the fixture, 4 folders with 7 names each, and 3 folders of 150, which makes 482.
    ASSERT_EQ(expected.size(), 4 + 4 * 7 + 450);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == expected.size(); }));
    EXPECT_EQ(ItemTexts(view, root), expected);
}

// A root named with a separator at its end, as a script may name it: a
// name that ends in " -" and the same name without it in a folder whose
// name starts with a character before "-" still sort as the library
// compares their labels.
TEST_F(FilesTab, NamesEndingInADashSortAsTheLibraryCompares)
{
    // The folders begin with "(", "+" and ",", which all come before "-" in ASCII. A comparison by
    // name first and folder second can then differ from that of the whole labels, where a name's
    // closing dash meets the separator.
    for (const QString& file : { u"tree/x.txt -"_s, u"tree/(old)/x.txt"_s, u"tree/+new/x.txt -"_s,
             u"tree/y.txt"_s, u"tree/,a/y.txt -"_s })
        WriteFile(Path(file), "x");
    CFilesTreeView view(u"Files"_s);
    view.show();
    ASSERT_TRUE(view.Load(u"Files"_s, u".*."_s, Path(u"tree"_s) + u'/', 0));
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 5; }));
    // The expected list is the shown one sorted again, so this checks the order alone. That no
    // file is missing rests on the count of five waited for above.
    QStringList expected = ItemTexts(view, root);
    std::sort(expected.begin(), expected.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(ItemTexts(view, root), expected) << ItemTexts(view, root).join(u'|').toStdString();
}

// What one list holds that the other lacks, for a failure's message.
QString Differences(QStringList shown, QStringList expected)
{
    // Both lists are taken by value, so sorting them leaves the caller's alone. Lists that differ
    // only in order become equal here and leave both parts of the message empty.
    shown.sort();
    expected.sort();
    return u"shown but not on disk: "_s + OnlyIn(shown, expected).join(u'|') + u"; on disk but not shown: "_s
        + OnlyIn(expected, shown).join(u'|');
}

// A folder's tab (its filter tested where the folders are read) lists again
// what the disk holds after each change: files seen again keep their records,
// files gone or moved away go, whatever the change did to their folders.
TEST_F(FilesTab, AFilteredFolderFollowsFilesAndFoldersChangedOnDisk)
{
    // 400 files keep the first walk busy long enough for a change to arrive while it still reads.
    for (int file = 0; file < 400; ++file)
        WriteFile(Path(u"src/big/F%1.htm"_s.arg(file)), "x");
    const auto rename
        = [this](const QString& from, const QString& to) { return QDir().rename(Path(from), Path(to)); };
    const auto remove = [this](const QString& path) { return QFile::remove(Path(path)); };
    // The steps run in this order on one tree, and each relies on what the earlier ones left: sub
    // must be back under its name before deep is removed from it, and the folder a.htm made by one
    // step is what the next one replaces by a file. A new step must leave the paths that later
    // steps use.
    const std::pair<const char*, std::function<bool()>> changes[] = {
        // A walk starts at once, and this change meets it while it reads.
        { "file added while the first walk reads",
            [&] { return WriteFile(Path(u"src/big/new.htm"_s), "x"); } },
        { "file deleted and written again",
            [&] { return remove(u"src/a.htm"_s) && WriteFile(Path(u"src/a.htm"_s), "y"); } },
        { "folder renamed", [&] { return rename(u"src/sub"_s, u"src/moved"_s); } },
        { "folder renamed back", [&] { return rename(u"src/moved"_s, u"src/sub"_s); } },
        { "folder removed", [&] { return QDir(Path(u"src/sub/deep"_s)).removeRecursively(); } },
        { "file renamed in case only", [&] { return rename(u"src/Main.htm"_s, u"src/main.htm"_s); } },
        { "file replaced by a folder of its name",
            [&] { return remove(u"src/a.htm"_s) && WriteFile(Path(u"src/a.htm/a.htm"_s), "x"); } },
        { "folder replaced by a file of its name",
            [&] {
                return QDir(Path(u"src/a.htm"_s)).removeRecursively() && WriteFile(Path(u"src/a.htm"_s), "x");
            } },
        { "file moved to a hidden folder",
            [&] { return rename(u"src/sub/c.htm"_s, u"src/.hidden/c.htm"_s); } },
        { "file renamed past the filter", [&] { return rename(u"src/big/F1.htm"_s, u"src/big/F1.txt"_s); } },
    };
    CFilesTreeView view(u"Files"_s);
    view.show();
    ASSERT_TRUE(view.Load(u"Files"_s, u".htm."_s, Path(u"src"_s), 0));
    const QPersistentModelIndex root = TopItem(view);
    // The record an untouched file's item shows.
    const QString untouched = CFilesTreeBuilder::FileItemLabel(Path(u"src/big/F0.htm"_s), true);
    // Looks the item up by its label each time, so it finds the record shown at that moment,
    // whichever row the file has moved to.
    const auto recordOf = [&] { return CProjectView::RecordOf(ChildItem(root, untouched)); };
    std::shared_ptr<CTreeItemRecord> kept;
    for (const auto& [change, apply] : changes) {
        ASSERT_TRUE(apply()) << change;
        QStringList expected;
        // The condition stores the latest find result in expected, so a failure's message compares
        // the tree with the listing of the last try. A step that fails does not stop the test, and
        // the later changes are still applied.
        EXPECT_TRUE(PumpUntil([&] { return ItemTexts(view, root) == (expected = FindLabels()); }))
            << change << ": " << Differences(ItemTexts(view, root), expected).toStdString();
        // Taken after the first change has settled. None of the steps touches F0.htm, so its item
        // must still have this same record object at the end and not merely one that looks the
        // same.
        if (!kept)
            kept = recordOf();
    }
    // Needed because two null pointers would also be equal in the next check.
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(recordOf(), kept);
}

TEST(FilesTabLabels, OrderIsTheLibrarysCaseInsensitiveCompare)
{
    // ASCII pairs, and characters that fold to ASCII or past it.
    const std::pair<QString, QString> pairs[] = { { u"a"_s, u"B"_s }, { u"B"_s, u"a"_s },
        { u"ab"_s, u"AB"_s }, { u"a"_s, u"ab"_s }, { u"Zeta"_s, u"alpha"_s }, { u"a_b"_s, u"aB"_s },
        { u"[x"_s, u"Zx"_s }, { u"K1"_s, u"\u212A2"_s }, { u"\u212A1"_s, u"k1"_s }, { u"s\u00E9"_s, u"SE"_s },
        { u"\u00C9t\u00E9"_s, u"\u00E9t\u00E9s"_s }, { u"x\U0001F600"_s, u"X\U0001F601"_s },
        { QString(), u"a"_s }, { u"a"_s, QString() },
        // Long shared starts, skipped as raw text up to a difference of case,
        // of length, of text, or inside a surrogate pair.
        { u"Source12.java - /tmp/tree/src/module007/"_s, u"Source12.java - /tmp/tree/src/module010/"_s },
        { u"Source12.java - /tmp/tree/src/Module007/"_s, u"Source12.java - /tmp/tree/src/module007/"_s },
        { u"Source12.java - /tmp/tree/src/module007/"_s, u"Source12.java - /tmp/tree/src/module007/x"_s },
        { u"abcdefgh_"_s, u"ABCDEFGHa"_s }, { u"abcdefghZ"_s, u"abcdefgh["_s },
        { u"\u00E9t\u00E9 x\U0001F600"_s, u"\u00E9t\u00E9 x\U0001F601"_s },
        { u"\u00E9t\u00E9 \u00C9t\u00E9"_s, u"\u00E9t\u00E9 \u00E9t\u00E9s"_s },
        { u"x\U00010400b"_s, u"x\U00010428a"_s }, { u"x\U00010428a"_s, u"x\U00010400b"_s } };
    // The library's own comparison is the standard here, not a table of results. The test is for
    // strictly less, so labels equal but for case, as "ab" and "AB", must give false.
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(CFilesTreeBuilder::LabelBefore(a, b), a.compare(b, Qt::CaseInsensitive) < 0)
            << a.toStdString() << " / " << b.toStdString();
}

TEST(FilesTabLabels, SortedAsTheLibrarysCaseInsensitiveCompare)
{
    // Labels that differ in their first characters, past them, in case
    // only, in length, and in characters beyond ASCII before, at and after
    // the first sixteen (some folding to ASCII).
    QStringList labels { u"a"_s, u"A"_s, u"ab"_s, u"ab\tc"_s, u"ab c"_s, u"[x"_s, u"Zx"_s, u"K1"_s,
        u"\u212A2"_s, u"\u212A1"_s, u"k1"_s, u"s\u00E9"_s, u"SE"_s, u"\u00C9t\u00E9"_s, u"\u00E9t\u00E9s"_s,
        QString(), u"abcdefghijklmno\u00E9"_s, u"ABCDEFGHIJKLMNOP"_s, u"abcdefghijklmnop"_s,
        u"abcdefghijklmnopq"_s, u"abcdefghijklmnoP\u00E9"_s, u"abcdefghijklmnoq"_s, u"abcdefghijklmn\u212A"_s,
        u"abcdefghijklmnk"_s, u"x\U0001F600"_s, u"X\U0001F601"_s };
    // Each file gives three names, two of which differ only in case, so their labels compare as
    // equal. The folder number is padded to three digits with zeros, as in Module007.
    const auto addFiles = [&labels](int folders, int files) {
        for (int folder = 0; folder < folders; ++folder)
            for (int file = 0; file < files; ++file)
                for (const QString& name :
                    { u"Source%1.java"_s, u"source%1.Java"_s, u"S\u00F6urce%1.java"_s })
                    labels << CFilesTreeBuilder::FileItemLabel(
                        u"/tmp/tree/src/Module%1/"_s.arg(folder, 3, 10, QChar(u'0')) + name.arg(file), true);
    };
    // A small batch, and one big enough to be merged from several runs,
    // taken in runs of a thousand as a walk hands files over.
    for (const auto& [folders, files] : { std::pair(6, 10), std::pair(30, 250) }) {
        // The labels add up over the two rounds: 26 and 180 make 206, and the second round brings
        // 22500 more, so 22706. The files of the first round come again in the second, so equal
        // labels are covered too.
        addFiles(folders, files);
        QStringList shuffled = labels;
        // A fixed seed gives the same shuffle on each run with the same library, so a failure can
        // be repeated.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        CLabelRuns runs(CFilesTreeBuilder::KeyedBefore);
        for (qsizetype i = 0; i < shuffled.size(); ++i) {
            auto record = std::make_shared<CTreeItemRecord>();
            record->label = shuffled[i];
            // The items of a braced list are evaluated from left to right, so the key is made from
            // the label before the record is moved away. Turning them round would read through an
            // empty pointer.
            runs.Add({ CLabelKey(record->label), std::move(record) });
            // The first round never reaches a thousand labels, so Take gets one run that was not
            // closed. The second closes 22 runs and leaves 706 labels in the last, so Take must
            // also include what came after the last CloseRun.
            if ((i + 1) % 1000 == 0)
                runs.CloseRun();
        }
        QStringList sorted;
        for (const CKeyedRecord& entry : runs.Take())
            sorted << entry.record->label;
        // Neighbours only have to be in order or equal, because the order of labels that differ in
        // case alone is not fixed. This step checks the order, and the sorted lists below check
        // that no label was lost or doubled.
        for (qsizetype i = 1; i < sorted.size(); ++i)
            ASSERT_LE(sorted[i - 1].compare(sorted[i], Qt::CaseInsensitive), 0)
                << sorted[i - 1].toStdString() << " / " << sorted[i].toStdString();
        QStringList expected = labels;
        expected.sort();
        sorted.sort();
        EXPECT_EQ(sorted, expected);
    }
}

TEST_F(WorkspacePanel, MergedItemsKeepTheOrderAndTheCurrentItem)
{
    CFilesTreeView view(u"Files"_s);
    view.show();
    const auto record = [](const QString& label) {
        auto made = std::make_shared<CTreeItemRecord>();
        made->label = label;
        return made;
    };
    const TreeItemHandle root = view.InsertItem(NoTreeItem, InsertLast, u"root"_s, record(u"root"_s));
    // A place says how many of the children present before the merge stand ahead of the new item.
    // Here there are none yet, so both places are 0 and the items keep the order in which they are
    // given.
    view.MergeItems(root, { record(u"b"_s), record(u"D"_s) }, { 0, 0 });
    // After the placeholder an empty tab shows.
    const QPersistentModelIndex rootItem
        = view.model()->match(TopItem(view), Qt::DisplayRole, u"root"_s, 1, Qt::MatchExactly).value(0);
    // When nothing matches, value(0) gives an invalid index and the test ends here instead of
    // working on the wrong item.
    ASSERT_TRUE(rootItem.isValid());
    view.setCurrentIndex(ChildAt(rootItem, 1));
    const std::vector<TreeItemHandle> made = view.MergeItems(
        root, { record(u"a"_s), record(u"c"_s), record(u"d"_s), record(u"e"_s) }, { 0, 1, 2, 2 });
    // The old children are b and D. Place 0 puts a before b, place 1 puts c between them, and
    // place 2 puts d and e after D, in the order given. The current item moves with D from row 1
    // to row 3.
    EXPECT_EQ(ItemTexts(view, rootItem), QStringList({ u"a"_s, u"b"_s, u"c"_s, u"D"_s, u"d"_s, u"e"_s }));
    EXPECT_EQ(ItemText(view.currentIndex()), u"D"_s);
    ASSERT_EQ(made.size(), 4u);
    // The handles come back in the order of the records passed in, so made[2] is the "d" just
    // added and not the older "D".
    EXPECT_EQ(view.Label(made[2]), u"d"_s);
    // Another tree ignores this one's handles; a deleted item's handle names nothing.
    CFilesTreeView other(u"Files"_s);
    EXPECT_EQ(other.Label(made[1]), QString());
    // The handle belongs to the other view, so nothing may be deleted in either tree: the final
    // list still has its c.
    other.DeleteItem(made[1]);
    view.DeleteItem(made[0]);
    EXPECT_EQ(view.Label(made[0]), QString());
    // Deleting by a handle whose item has already gone does nothing, and the remaining items are
    // checked below.
    view.DeleteItem(made[0]);
    EXPECT_EQ(ItemTexts(view, rootItem), QStringList({ u"b"_s, u"c"_s, u"D"_s, u"d"_s, u"e"_s }));
}

// After each merge every item shows its own record's label, the current
// and selected items stay with their records, and an item with children of
// its own stays the item it was.
TEST_F(WorkspacePanel, MergedItemsShowTheirRecordsAndTheSelectionFollowsIt)
{
    CFilesTreeView view(u"Files"_s);
    const auto record = [](const QString& label) {
        auto made = std::make_shared<CTreeItemRecord>();
        made->label = label;
        return made;
    };
    const TreeItemHandle root = view.InsertItem(NoTreeItem, InsertLast, u"root"_s, record(u"root"_s));
    view.show();
    const QPersistentModelIndex rootItem = TopItem(view);
    view.expand(rootItem);
    // Compares each item's text with the label of the record behind it. A merge that moved the
    // texts but not the records, or the other way round, would pass a check of the texts alone and
    // fail here.
    const auto shownAsRecorded = [&] {
        for (int i = 0; i < ChildCount(rootItem); ++i)
            if (!CProjectView::RecordOf(ChildAt(rootItem, i))
                || CProjectView::RecordOf(ChildAt(rootItem, i))->label != ItemText(ChildAt(rootItem, i)))
                return false;
        return true;
    };
    const auto selectedLabels = [&] {
        QStringList labels;
        for (const QModelIndex& item : view.selectionModel()->selectedIndexes())
            labels << ItemText(item);
        return labels;
    };
    view.MergeItems(root, { record(u"b"_s), record(u"d"_s), record(u"f"_s) }, { 0, 0, 0 });
    view.setCurrentIndex(ChildItem(rootItem, u"d"_s));
    ASSERT_EQ(selectedLabels(), QStringList({ u"d"_s }));
    // Counted only after "d" has been made current, so that selection is not included and what is
    // counted comes from the merges.
    int currentChanges = 0;
    QObject::connect(view.selectionModel(), &QItemSelectionModel::currentChanged, [&] { ++currentChanges; });

    // One merge: the new labels, the place of each among the children there before it, and the
    // full list expected afterwards.
    struct Merge {
        QStringList labels;
        std::vector<int> places;
        QStringList expected;
    };
    // The three merges put items between the old ones, after the last and before the first. In the
    // first, b, d and f stand at 0 to 2, so the places 0 to 3 are the gaps around them. In the
    // second, 7 is the number of children and so means the end.
    const Merge merges[] = {
        { { u"a"_s, u"c"_s, u"e"_s, u"g"_s }, { 0, 1, 2, 3 },
            { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s } },
        { { u"h"_s }, { 7 }, { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s } },
        { { u"0"_s, u"1"_s }, { 0, 0 },
            { u"0"_s, u"1"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s } },
    };
    for (const Merge& merge : merges) {
        std::vector<std::shared_ptr<CTreeItemRecord>> records;
        for (const QString& label : merge.labels)
            records.push_back(record(label));
        const std::vector<TreeItemHandle> made = view.MergeItems(root, records, merge.places);
        EXPECT_EQ(ItemTexts(view, rootItem), merge.expected);
        EXPECT_TRUE(shownAsRecorded());
        ASSERT_EQ(made.size(), records.size());
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(view.Record(made[i]), records[i]);
        EXPECT_EQ(ItemText(view.currentIndex()), u"d"_s);
        EXPECT_EQ(selectedLabels(), QStringList({ u"d"_s }));
    }
    // There are three merges, so at most one change of the current index may be reported for each,
    // however many rows it moves.
    EXPECT_LE(currentChanges, 3);

    // "c" gets a child: a merge passing over it keeps it the item it is.
    const QPersistentModelIndex withChild = ChildItem(rootItem, u"c"_s);
    view.InsertItem(CProjectView::ItemHandle(withChild), InsertLast, u"inner"_s, record(u"inner"_s));
    // 0, 1, a and b stand ahead, so place 4 lies between b and c. The new item pushes c from row 4
    // to row 5.
    view.MergeItems(root, { record(u"bb"_s) }, { 4 });
    EXPECT_EQ(ItemTexts(view, rootItem),
        QStringList(
            { u"0"_s, u"1"_s, u"a"_s, u"b"_s, u"bb"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s }));
    // The persistent index was taken before the merge. It must still lead to the item labelled
    // "c", and that item must still have its child, so the merge may not hand an item with
    // children over to another record.
    EXPECT_EQ(ChildItem(rootItem, u"c"_s), withChild);
    EXPECT_EQ(ItemTexts(view, withChild), QStringList({ u"inner"_s }));
    EXPECT_TRUE(shownAsRecorded());
    EXPECT_EQ(ItemText(view.currentIndex()), u"d"_s);
    EXPECT_EQ(selectedLabels(), QStringList({ u"d"_s }));
}

TEST_F(FilesTab, DoubleClickOpensTheFileAndRootsOnlyExpand)
{
    CFilesTreeView view(u"Files"_s);
    view.show();
    view.OnProjectOpened(*m_project);
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 4; }));
    view.setCurrentIndex(root);
    emit view.activated(root);
    EXPECT_TRUE(m_frame.opened.isEmpty());
    EXPECT_FALSE(view.isExpanded(root));
    const QModelIndex file = ChildAt(root, 0);
    view.setCurrentIndex(file);
    emit view.activated(file);
    // The file opened is named by its full path, although the item's label has the name and the
    // folder in another order.
    EXPECT_EQ(m_frame.opened, QStringList({ Path(u"src/a.htm"_s) }));
}

// Enter on an item is its double-click, also for a file that came on disk
// after the tab was loaded; on a root it only expands.
TEST_F(FilesTab, EnterActsAsADoubleClickOnItemsThatCameLater)
{
    CFilesTreeView view(u"Scripts"_s);
    view.resize(300, 400);
    view.show();
    // No file of the fixture ends in .script, so the root starts without children and the count of
    // one below can only come from the file written later.
    ASSERT_TRUE(view.Load(u"Scripts"_s, u".script."_s, Path(u"src"_s), 0));
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(root.isValid());
    WriteFile(Path(u"src/sub/late.script"_s), "x");
    view.Refresh();
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 1; }))
        << ItemTexts(view, root).join(u',').toStdString();
    const QModelIndex late = ChildAt(root, 0);
    view.setFocus();
    view.setCurrentIndex(late);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(m_frame.opened, QStringList({ Path(u"src/sub/late.script"_s) }));
    // Qt has separate key codes for the main Return key and the keypad's Enter, so each is tried.
    QTest::keyClick(&view, Qt::Key_Enter);
    EXPECT_EQ(m_frame.opened.size(), 2) << "the keypad's Enter too";
    // Emptied so that the next check sees only what the activation opens. The single entry it
    // leaves is also what the size of 1 after Enter on the root is measured against.
    m_frame.opened.clear();
    emit view.activated(late);
    EXPECT_EQ(m_frame.opened, QStringList({ Path(u"src/sub/late.script"_s) })) << "as the double-click";
    view.setCurrentIndex(root);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(m_frame.opened.size(), 1) << "a root opens nothing";
}

TEST_F(FilesTab, PackageTreeListsFoldersLazilyAndDeleteExcludes)
{
    CPackageTreeView view(u"Package"_s);
    view.show();
    view.OnProjectOpened(*m_project);
    ASSERT_EQ(ChildCount(view), 1);
    const QPersistentModelIndex root = TopItem(view);
    // Three items, not four: a.htm, Main.htm and the folder sub. The files below sub are not
    // counted here, since this tab shows folders as items of their own.
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 3; }));
    EXPECT_EQ(ItemTexts(view, root), QStringList({ u"a.htm"_s, u"Main.htm"_s, u"sub"_s }));
    view.setCurrentIndex(ChildAt(root, 0));
    // Sent straight to the view, so the key is handled before sendEvent returns and the exclusion
    // can be checked at once. The tree itself follows later and is waited for.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&view, &del);
    EXPECT_TRUE(m_package->ExcludedFiles().Contains(Path(u"src/a.htm"_s)));
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(view, root) == QStringList({ u"Main.htm"_s, u"sub"_s }); }));
    // Removing the package stops its builder and takes its root.
    m_project->RemovePackage(m_package.get());
    // No panel passes the news on here, so the view is told by hand. The package is still a valid
    // object, as the fixture has its own reference.
    view.OnPackageRemoved(*m_package);
    EXPECT_EQ(ItemTexts(view), QStringList({ u"Package view - no packages loaded"_s }));
}

TEST_F(FilesTab, ContextMenuOpensAFileAndThePackageTabsExcludesIt)
{
    // "Open" and "Exclude" as enabled for the item.
    const auto menuStates = [](CPackageRootsView& view, const QModelIndex& item) {
        QMenu menu;
        view.FillContextMenu(menu, item);
        QString states;
        for (const QString& id : { u"40139"_s, u"40141"_s }) {
            const QAction* action = menu.findChild<QAction*>(id);
            // A "-" marks an action that the menu does not have at all, so a missing command gives
            // a different string from a disabled one.
            states += action ? (action->isEnabled() ? u'1' : u'0') : u'-';
        }
        return states;
    };
    CFilesTreeView files(u"Files"_s);
    files.show();
    files.OnProjectOpened(*m_project);
    const QPersistentModelIndex filesRoot = TopItem(files);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(filesRoot) == 4; }));
    // The root has both commands, but neither is enabled: it is not a file to open, and this tab
    // excludes nothing.
    EXPECT_EQ(menuStates(files, filesRoot), u"00"_s);
    const QModelIndex main = ChildItem(filesRoot, u"Main.htm - "_s + Path(u"src/"_s));
    ASSERT_TRUE(main.isValid());
    EXPECT_EQ(menuStates(files, main), u"10"_s) << "the Files tab excludes nothing";
    QMenu menu;
    files.FillContextMenu(menu, main);
    menu.findChild<QAction*>(u"40139"_s)->trigger();
    EXPECT_EQ(m_frame.opened, QStringList({ Path(u"src/Main.htm"_s) }));

    CPackageTreeView package(u"Package"_s);
    package.show();
    package.OnProjectOpened(*m_project);
    const QPersistentModelIndex root = TopItem(package);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 3; }));
    EXPECT_EQ(menuStates(package, ChildItem(root, u"sub"_s)), u"00"_s);
    EXPECT_EQ(menuStates(package, ChildItem(root, u"Main.htm"_s)), u"11"_s);
    QMenu packageMenu;
    package.FillContextMenu(packageMenu, ChildItem(root, u"Main.htm"_s));
    // The menu command must end in the same list of excluded files that the Delete key fills, and
    // the item then leaves the tree while the file stays on disk.
    packageMenu.findChild<QAction*>(u"40141"_s)->trigger();
    EXPECT_TRUE(m_package->ExcludedFiles().Contains(Path(u"src/Main.htm"_s)));
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(package, root) == QStringList({ u"a.htm"_s, u"sub"_s }); }));
}

TEST_F(FilesTab, HiddenFoldersShowWhenTheSettingAsksForThemHiddenFilesNever)
{
    // Replaces one link for this test. The member keeps the links in force before the
    // constructor's body changes them, and the destructor puts them back after the views declared
    // later have gone.
    struct ShowHiddenFolders {
        CWorkspaceLinks previous = WorkspaceLinks();
        ShowHiddenFolders()
        {
            CWorkspaceLinks links = previous;
            links.ignoreHiddenFolders = [] { return false; };
            SetWorkspaceLinks(std::move(links));
        }
        ~ShowHiddenFolders() { SetWorkspaceLinks(previous); }
    } showHidden;
    WriteFile(Path(u"src/.hidden/.f.htm"_s), "x");
    WriteFile(Path(u"src/.g.htm"_s), "x");
    CFilesTreeView files(u"Files"_s);
    files.show();
    files.OnProjectOpened(*m_project);
    const QPersistentModelIndex filesRoot = TopItem(files);
    // The usual four files and e.htm from the hidden folder make five. The two files whose own
    // names start with a dot stay out, in the hidden folder and outside it.
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(filesRoot) == 5; }));
    EXPECT_TRUE(ItemTexts(files, filesRoot).contains(u"e.htm - "_s + Path(u"src/.hidden/"_s)))
        << ItemTexts(files, filesRoot).join(u", ").toStdString();

    CPackageTreeView package(u"Package"_s);
    package.show();
    package.OnProjectOpened(*m_project);
    const QPersistentModelIndex root = TopItem(package);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 4; }));
    // The hidden folder shows among the folders, which follow the files, and .g.htm is missing
    // here too.
    EXPECT_EQ(ItemTexts(package, root), QStringList({ u"a.htm"_s, u"Main.htm"_s, u".hidden"_s, u"sub"_s }));
}

TEST_F(FilesTab, PackageTabShowsAFolderOnlyWithAShownFileBelowItUnlessThePreferenceAsks)
{
    // Three cases for the rule: empty holds nothing but another folder, binaries only a file that
    // fails the package's filter, and far a fitting file three levels down. Only far may show at
    // first.
    ASSERT_TRUE(QDir().mkpath(Path(u"src/empty/inner"_s)));
    WriteFile(Path(u"src/binaries/y.bin"_s), "x");
    WriteFile(Path(u"src/far/away/down/f.htm"_s), "x");
    CPackageTreeView view(u"Package"_s);
    view.show();
    view.OnProjectOpened(*m_project);
    const QPersistentModelIndex root = TopItem(view);
    const QStringList withContent { u"a.htm"_s, u"Main.htm"_s, u"far"_s, u"sub"_s };
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(view, root) == withContent; }))
        << ItemTexts(view, root).join(u", ").toStdString();
    // Each level on the way down to the shown file shows.
    QPersistentModelIndex level = ChildItem(root, u"far"_s);
    for (const QString& name : { u"away"_s, u"down"_s }) {
        // Each level is opened and its listing waited for before going on, since the next folder's
        // item does not exist until then.
        view.expand(level);
        ASSERT_TRUE(PumpUntil([&] { return ChildItem(level, name).isValid(); })) << name.toStdString();
        level = ChildItem(level, name);
    }
    {
        // The preference holds until the end of this block. The view is asked to look again by
        // hand, both here and after the block, where the old value is back.
        ScopedPreference include(u"Include empty folders in project views"_s, true, false);
        view.RecheckFolders();
        EXPECT_TRUE(PumpUntil([&] {
            return ItemTexts(view, root)
                == QStringList { u"a.htm"_s, u"Main.htm"_s, u"binaries"_s, u"empty"_s, u"far"_s, u"sub"_s };
        })) << ItemTexts(view, root).join(u", ").toStdString();
    }
    // Turned off again, the folders it let in go.
    view.RecheckFolders();
    EXPECT_TRUE(PumpUntil([&] { return ItemTexts(view, root) == withContent; }))
        << ItemTexts(view, root).join(u", ").toStdString();
    // A shown file arriving deep in an empty folder brings the folder in.
    WriteFile(Path(u"src/empty/inner/g.htm"_s), "x");
    // Only empty comes in, since g.htm now lies below it. The folder binaries still has no file
    // that passes the filter and stays away.
    EXPECT_TRUE(PumpUntil([&] {
        return ItemTexts(view, root)
            == QStringList { u"a.htm"_s, u"Main.htm"_s, u"empty"_s, u"far"_s, u"sub"_s };
    })) << ItemTexts(view, root).join(u", ").toStdString();

    // The folder tabs list every folder.
    CFolderTreeView folders(u"Sources"_s);
    folders.show();
    ASSERT_TRUE(folders.Load(u"Sources"_s, QString(), Path(u"src"_s), 0));
    const QPersistentModelIndex folderRoot = TopItem(folders);
    EXPECT_TRUE(PumpUntil([&] { return ChildItem(folderRoot, u"binaries"_s).isValid(); }))
        << ItemTexts(folders, folderRoot).join(u", ").toStdString();
}

// Changes behind a link are seen under the paths of the folder it leads to.
TEST_F(FilesTab, AFolderBehindALinkShowsOnceAShownFileArrivesInIt)
{
    QTemporaryDir elsewhere;
    // The folder behind the link starts with one fitting file, so the link itself shows, and with
    // a subfolder that is empty and so must not show yet.
    WriteFile(elsewhere.filePath(u"x.htm"_s), "x");
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(u"sub"_s)));
    ASSERT_TRUE(QFile::link(elsewhere.path(), Path(u"src/link"_s)));
    ScopedPreference watch(u"Watch shortcut folders for changes"_s, true, true);
    CPackageTreeView view(u"Package"_s);
    view.show();
    view.OnProjectOpened(*m_project);
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildItem(root, u"link"_s).isValid(); }));
    const QPersistentModelIndex link = ChildItem(root, u"link"_s);
    view.expand(link);
    // The whole list is compared: besides x.htm there must be no sub, or the later check would
    // prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(view, link) == QStringList { u"x.htm"_s }; }))
        << ItemTexts(view, link).join(u", ").toStdString();
    // Written by the folder's real path and not through the link, so the view has to carry the
    // change over to the items below the link.
    WriteFile(elsewhere.filePath(u"sub/y.htm"_s), "x");
    EXPECT_TRUE(PumpUntil([&] {
        return ItemTexts(view, link) == QStringList { u"x.htm"_s, u"sub"_s };
    })) << ItemTexts(view, link).join(u", ").toStdString();
}

// The Preferences command writes the map and loads it again; the open tabs follow.
TEST_F(FilesTab, ThePreferenceChangedInTheSettingsReachesTheOpenTabs)
{
    ASSERT_TRUE(QDir().mkpath(Path(u"src/empty"_s)));
    ASSERT_TRUE(QDir().mkpath(Path(u"data"_s)));
    const CFolderLayout previous = CFolderLayout::Current();
    CFolderLayout layout = previous;
    // The data folder is moved into the temporary folder before the preferences are loaded, so the
    // test does not work on the data folder that was set before.
    layout.data = Path(u"data"_s);
    CFolderLayout::Publish(layout);
    CMainFrameStandIn frame;
    // Puts the global state back however the test ends: the preference maps are freed first and
    // the former folders published after that.
    struct Restore {
        CFolderLayout layout;
        ~Restore()
        {
            CPreferenceMaps::Free();
            CFolderLayout::Publish(layout);
        }
    } restore { previous };
    LoadPreferences();
    const std::shared_ptr<CMapFile> map = CPreferenceMaps::Preferences();
    ASSERT_TRUE(map);

    auto bar = MakeBar();
    bar->CreateStandardTabs(Options());
    bar->show();
    bar->OnProjectOpened(*m_project);
    std::vector<QTreeView*> trees;
    for (const QString& name : { u"Package"_s, u"Class"_s }) {
        const int index = bar->FindTabIndexByName(name);
        ASSERT_GE(index, 0);
        bar->SelectTab(index);
        // The tab gives a plain widget; the cast yields null if it is not a tree, which the next
        // line catches before it is used.
        trees.push_back(qobject_cast<QTreeView*>(bar->Tab(index)->Widget()));
        ASSERT_NE(trees.back(), nullptr);
    }
    // The folder sub always has fitting files, so its item tells a tree that has been listed from
    // one that is still empty.
    const auto shows = [&](QTreeView* tree) { return ChildItem(TopItem(*tree), u"sub"_s).isValid(); };
    const auto showsEmpty = [&](QTreeView* tree) { return ChildItem(TopItem(*tree), u"empty"_s).isValid(); };
    for (QTreeView* tree : trees) {
        ASSERT_TRUE(PumpUntil([&] { return shows(tree); }));
        EXPECT_FALSE(showsEmpty(tree));
    }
    // Changed on and then off again, so the trees must both gain and lose the empty folder. The
    // condition also asks for sub, or a tree that had merely lost its items would pass for the
    // second round.
    for (const bool include : { true, false }) {
        map->SetBool(u"Include empty folders in project views"_s, include);
        // The map is changed and loaded as one step, and no view is told about it here: the open
        // tabs have to learn of the change through the loading itself.
        LoadPreferences();
        for (QTreeView* tree : trees)
            EXPECT_TRUE(PumpUntil([&] { return showsEmpty(tree) == include && shows(tree); }))
                << tree->objectName().toStdString() << " " << include;
    }
    // The panel ends here, before the restore object frees the preference maps.
    bar.reset();
}

// The panel going (as at the program's end), and the project closing before
// it, while every project tree still fills and changes arrive: each builder
// ends before its tree goes, so nothing hangs and no builder reaches a tree
// or item that went (the sanitizer build checks the second).
TEST_F(FilesTab, ThePanelAndTheProjectCanGoWhileTheirTreesFill)
{
    // 20 folders of 100 files, so 2000, to have the builders still at work when the panel is taken
    // away.
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 100; ++file)
            WriteFile(Path(u"src/m%1/File%2.htm"_s.arg(folder).arg(file)), "x");
    // The rounds differ in when things go. In round 0 the panel goes at once, in round 1 after the
    // first items have come and the project has closed, and in round 2 after the first items with
    // the project still open.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto bar = MakeBar();
        bar->CreateStandardTabs(Options());
        bar->show();
        bar->OnProjectOpened(*m_project);
        QTreeView* files = nullptr;
        // Each tab is brought to the front so that all three trees are in use. The Files tab must
        // come last, as the pointer kept after the loop is taken to be its tree.
        for (const QString& name : { u"Class"_s, u"Package"_s, u"Files"_s }) {
            const int index = bar->FindTabIndexByName(name);
            ASSERT_GE(index, 0);
            bar->SelectTab(index);
            files = qobject_cast<QTreeView*>(bar->Tab(index)->Widget());
        }
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(ChildCount(*files), 1);
        WriteFile(Path(u"src/m%1/late.htm"_s.arg(round)), "x");
        if (round > 0) {
            const QPersistentModelIndex root = TopItem(*files);
            // Waits for the first items only, not for all of them, so that the rest may still be
            // on the way when the panel goes.
            ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) > 0; }));
        }
        if (round == 1)
            bar->OnProjectClosing(*m_project);
        bar.reset();
        // The global pointer to the panel must be cleared when the panel goes, or the next round
        // would start with one that leads to a destroyed object.
        EXPECT_EQ(g_workspaceBar, nullptr);
    }
}

TEST_F(WorkspacePanel, ScriptTabsByKindAndTheTwentyTabLimit)
{
    QDir().mkpath(Path(u"extra"_s));
    auto bar = MakeBar();
    bar->CreateStandardTabs(Options());
    const int standard = bar->TabCount();
    bar->SelectTab(2);
    // The last field is the tab's kind, and the folder it names was created above.
    CWorkspaceTabDefinition definition { u"Extra"_s, QString(), Path(u"extra"_s), QString(), 0, 2 };
    ASSERT_TRUE(bar->AddTab(definition));
    EXPECT_EQ(bar->TabCount(), standard + 1);
    EXPECT_EQ(bar->CurrentTab(), 2); // the front tab stays in front
    EXPECT_EQ(bar->FindTabIndexByName(u"extra"_s), standard);
    // Only the first part of the path picks the tab; "whatever" does not exist, and the tab's tree
    // is found all the same.
    EXPECT_NE(bar->FindTabTreeByPath(u"Extra/whatever"_s), nullptr);
    definition.kind = 7;
    // A kind that the panel cannot make is refused and adds no tab.
    EXPECT_FALSE(bar->AddTab(definition));
    definition.kind = 0;
    // The same definition is used again and again, so tabs may share a label. Only the limit ends
    // the adding, and one more is then refused.
    while (bar->TabCount() < CWorkspaceBar::MaxTabs)
        ASSERT_TRUE(bar->AddTab(definition));
    EXPECT_FALSE(bar->AddTab(definition));
    bar->CloseTab(standard);
    EXPECT_EQ(bar->TabCount(), CWorkspaceBar::MaxTabs - 1);
    // The menu has one action for each tab, here one below the limit, and the separator with the
    // two FTP commands, which make the 3. Closing a tab must therefore take its action away too.
    EXPECT_EQ(bar->TabMenu()->actions().size(), CWorkspaceBar::MaxTabs - 1 + 3);
}

// The way other parts add tabs: a registered kind and the Info tab.
class StubTab final : public IWorkspaceTab {
public:
    // The widget is a member of the tab, so the pointer is good for as long as the tab lives and
    // whoever receives it must not delete it.
    QWidget* Widget() override { return &m_widget; }
    // Keeps the name of the pane last asked for, so the test can see what part of a path reached
    // the tab.
    void SelectPane(const QString& name) override { pane = name; }
    QString pane;

private:
    QWidget m_widget;
};

TEST_F(WorkspacePanel, RegisteredTabsTakeTheirPlaces)
{
    StubTab* info = nullptr;
    // The function is called when the standard tabs are made, so it must be registered before
    // that. It hands the tab over to the bar, and info is only a borrowed pointer that is good
    // while the bar lives.
    RegisterInfoTab([&info] {
        auto tab = std::make_unique<StubTab>();
        info = tab.get();
        return tab;
    });
    RegisterWorkspaceTabKind(4, [](const CWorkspaceTabDefinition&) { return std::make_unique<StubTab>(); });
    auto bar = MakeBar();
    bar->CreateStandardTabs(Options());
    EXPECT_EQ(bar->TabLabel(0), u"Info"_s);
    // Brings another tab to the front first, so that the next line has to switch back to the Info
    // tab by itself.
    bar->SelectTab(1);
    bar->ActivateTabByPath(u"Info/Index"_s);
    EXPECT_EQ(bar->CurrentTab(), 0);
    ASSERT_NE(info, nullptr);
    // "Info/Index" splits in two: the first part finds the tab and the rest is passed to it as the
    // name of the pane.
    EXPECT_EQ(info->pane, u"Index"_s);
    EXPECT_EQ(bar->FindTabTreeByPath(u"Info/Contents"_s), info);
    EXPECT_TRUE(bar->AddTab(CWorkspaceTabDefinition { u"FTP"_s, u"site"_s, QString(), QString(), 0, 4 }));
    // Both registrations outlive the fixture, so empty functions take their place. Otherwise later
    // tests in the same process would find an Info tab in front and their tab indexes would be off
    // by one.
    RegisterInfoTab({});
    RegisterWorkspaceTabKind(4, {});
}

} // namespace
