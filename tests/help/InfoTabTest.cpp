// The info tab driven through its widgets: the keyword list before and after
// the index loads, typing, keys and opening entries, subsets, the search
// pane's worker and results, and the contents tree.

#include "help/InfoTab.h"

#include "HelpIndexFixture.h"
#include "base/ScriptArguments.h"
#include "help/ContentsPane.h"
#include "help/FavoritesPane.h"
#include "help/HelpEngineMap.h"
#include "help/HelpIndexLoader.h"
#include "help/HistoryComboBox.h"
#include "help/IndexList.h"
#include "help/IndexPane.h"
#include "help/SearchPane.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Fixture that drives the info tab through its panes. The tab exists before the index is loaded,
// so a test can look at both states; Load runs the loader and waits for it. Opening an entry in
// any pane ends in the target-list script, which leaves a line in the script global "shown", and
// TakeShown collects it. Keywords, items and help paths are written in the constructor, and a test
// may replace them before it calls Load.
class InfoTab : public ::testing::Test, public HelpIndexFixture {
protected:
    InfoTab()
    {
        const Variant labels = StringArray({ u"Guide"_s });
        // "cherry" shares item 1 with "banana", so opening it shows "Banana page" at /help/b.html.
        // In "Content", "Book" lists items 0 and 1, while "Empty book" is paired with a number
        // instead of a list and therefore has nothing to expand.
        WriteIndex(u"A.index"_s, u"Alpha"_s, { u"apple"_s, u"banana"_s, u"cherry"_s },
            {
                { u"Labels"_s, labels },
                { u"Files"_s, StringArray({ u"/a.html"_s, u"/b.html"_s }) },
                { u"Items"_s,
                    ArrayOf({ Pair(Variant(u"Apple page"_s), Variant(u"0"_s)),
                        Pair(Variant(u"Banana page"_s), Variant(u"1"_s)) }) },
                { u"Keywords"_s,
                    MapOf({ { u"apple"_s, IntList({ 0 }) }, { u"banana"_s, IntList({ 1 }) },
                        { u"cherry"_s, IntList({ 1 }) } }) },
                { u"Content"_s,
                    IntListOf({ Pair(Variant(u"Book"_s), IntList({ 0, 1 })),
                        Pair(Variant(u"Empty book"_s), Variant(7)) }) },
            });
        // Beta has a keyword but no items and no contents, which gives the tests an index whose
        // branch of the contents tree stays empty.
        WriteIndex(u"B.index"_s, u"Beta"_s, { u"date"_s });
        const std::shared_ptr<CMapFile> paths = GetMapFile(false, u"HelpPaths.map"_s, true);
        paths->Add(u"Alpha"_s, Variant(u"/help"_s));
        // The value "undefined" turns Beta's addresses into the sentence "Help path for Beta is
        // undefined".
        paths->Add(u"Beta"_s, Variant(u"undefined"_s));
        // Records the text, the number of targets and the first address, as in
        // "apple:1:/help/a.html". It returns nothing; the test of the history installs a script
        // that returns the target.
        WriteTargetListScript(u"!!script\n"
                              u"function OnEvent(list, text) {\n"
                              u"  setGlobal('shown', text + ':' + list.count + ':' + list.item(0).value);\n"
                              u"}\n"
                              u"!!/script\n"_s);
    }

    void Load()
    {
        // The spy is set up before the start, and wait() runs the event loop until a further
        // signal arrives, so Loaded has to come after Start returns. A failed assertion leaves
        // only this helper, not the calling test.
        QSignalSpy loaded(&m_loader, &CHelpIndexLoader::Loaded);
        m_loader.Start(0);
        ASSERT_TRUE(loaded.wait(20000));
    }

    // Reads the global and removes it, so each call reports only what was shown since the last
    // one. An empty text means that the script has not run.
    static QString TakeShown()
    {
        const QString shown = GetScriptGlobal(u"shown"_s).value_or(Variant()).ToText().ValueOr(QString());
        RemoveScriptGlobal(u"shown"_s);
        return shown;
    }

    // Despite its name it takes values of any kind: the contents list in the constructor is made
    // of pairs.
    static Variant IntListOf(std::vector<Variant> values)
    {
        DispatchRef<CXList> list(new CXList);
        for (const Variant& value : values)
            list->AddTailVariant(value);
        return Variant(DispatchPtr(list.get()));
    }

    QStringList ResultLines() const
    {
        QStringList lines;
        for (int i = 0; i < m_tab->SearchPane().Results().count(); ++i)
            lines.append(m_tab->SearchPane().Results().item(i)->text());
        return lines;
    }

    // The method is a row of the method box: the tests use row 0 with wild cards and row 2 with
    // expressions. The search finishes later, on a signal, so the results may be read only after
    // SearchDone.
    void RunSearch(const QString& text, int method)
    {
        m_tab->SearchPane().MethodBox().setCurrentIndex(method);
        m_tab->SearchPane().SearchBox().setEditText(text);
        QSignalSpy done(&m_tab->SearchPane(), &CInfoTabSearchPane::SearchDone);
        m_tab->SearchPane().Search();
        ASSERT_TRUE(done.wait(10000));
    }

    // Counts the stored list, which can differ from what a pane's widget shows.
    static int HelpEngineListCount(const QString& key) { return HelpEngineList(key)->GetCount(); }

    // Declared before the tab, which is constructed with it: members are created in this order and
    // destroyed in reverse, so the loader outlives the tab.
    CHelpIndexLoader m_loader;
    std::unique_ptr<CInfoTab> m_tab = std::make_unique<CInfoTab>(m_loader, nullptr);
};

TEST_F(InfoTab, TheKeywordListFollowsTypingAndOpensEntries)
{
    CIndexList& list = m_tab->IndexPane().List();
    // Until the index is loaded the list and the word box are disabled.
    EXPECT_FALSE(list.isEnabled());
    EXPECT_FALSE(m_tab->IndexPane().KeywordBox().isEnabled());
    Load();
    m_tab->resize(300, 400);
    // The view needs a real size: the row count, the End key and the mouse positions below all
    // depend on it.
    m_tab->show();
    m_tab->SelectPaneByName(u"index"_s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_tab.get()));
    QApplication::processEvents();
    // The view has to hold more than the four entries, so that the last one can be selected
    // without scrolling and there is empty space below it to click on.
    ASSERT_GT(list.Rows(), 5);
    EXPECT_TRUE(list.isEnabled());
    QStringList subsets;
    for (int i = 0; i < m_tab->SubsetBox().count(); ++i)
        subsets.append(m_tab->SubsetBox().itemText(i));
    EXPECT_EQ(subsets, (QStringList { u"[Entire Collection]"_s, u"Alpha"_s, u"Beta"_s }));

    m_tab->IndexPane().KeywordBox().setEditText(u"ch"_s);
    // Entries count from 1: apple, banana, cherry, date. Typing moves to the first entry that does
    // not sort before the text, so "ch" gives 3, "zzz" gives 5, one past the last entry, and an
    // empty box goes back to 1.
    EXPECT_EQ(list.Top(), 3);
    m_tab->IndexPane().KeywordBox().setEditText(u"zzz"_s);
    EXPECT_EQ(list.Top(), 5);
    m_tab->IndexPane().KeywordBox().setEditText(QString());
    EXPECT_EQ(list.Top(), 1);

    // Coming back to the pane, typing replaces the word looked up last.
    m_tab->IndexPane().KeywordBox().setEditText(u"banana"_s);
    m_tab->SelectPaneByName(u"Search"_s);
    m_tab->SelectPaneByName(u"Index"_s);
    QApplication::processEvents();
    QTest::keyClicks(m_tab->IndexPane().KeywordBox().lineEdit(), u"ch"_s);
    // Had the old word not been selected on the return to the pane, the box would now hold
    // "banana" with the new letters added.
    EXPECT_EQ(m_tab->IndexPane().KeywordBox().currentText(), u"ch"_s);
    m_tab->IndexPane().KeywordBox().setEditText(QString());

    // End in a window taller than the view selects the last entry and keeps the first on top.
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.Selected(), 4);
    EXPECT_EQ(list.Top(), 1);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.Selected(), 3);
    QTest::keyClick(&list, Qt::Key_Return);
    // The script gets the keyword as its text, here "cherry", and the address of the item it
    // shares with "banana".
    EXPECT_EQ(TakeShown(), u"cherry:1:/help/b.html"_s);

    // A click below the last line selects nothing; a double-click on the first opens it.
    QSignalSpy clicked(&list, &CIndexList::Clicked);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 2));
    EXPECT_EQ(clicked.count(), 0);
    // Aims at the middle of the first row, 3 pixels plus half a line below the top edge.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 3 + list.LineHeight() / 2));
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(TakeShown(), u"apple:1:/help/a.html"_s);
}

TEST_F(InfoTab, ASubsetShowsTheEntriesOfOneIndex)
{
    Load();
    m_tab->SubsetBox().setCurrentIndex(2);
    // Setting the index from code does not emit activated, which QComboBox keeps for choices by
    // the user, so the test emits it itself.
    emit m_tab->SubsetBox().activated(2);
    EXPECT_EQ(m_loader.Index().ActiveSubset(), 2);
    // Beta alone has one keyword; the whole collection, subset 0, has Alpha's three and this one.
    EXPECT_EQ(m_loader.Index().ViewCount(), 1);
    m_tab->SelectSubset(0);
    EXPECT_EQ(m_loader.Index().ViewCount(), 4);
}

TEST_F(InfoTab, SearchesListTheirTargets)
{
    EXPECT_EQ(ResultLines(), (QStringList { u"No search performed!"_s }));
    Load();
    RunSearch(u"*an*"_s, 0);
    EXPECT_EQ(ResultLines(), (QStringList { u"Banana page - /help/b.html"_s }));
    RunSearch(u"nothing"_s, 0);
    EXPECT_EQ(ResultLines(), (QStringList { u"No items found!"_s }));
    // The expression matches "apple" and "cherry", but the lines are targets, not keywords, so the
    // second one reads "Banana page".
    RunSearch(u"^[ac]"_s, 2);
    EXPECT_EQ(
        ResultLines(), (QStringList { u"Apple page - /help/a.html"_s, u"Banana page - /help/b.html"_s }));

    m_tab->SearchPane().Results().setCurrentRow(1);
    EXPECT_TRUE(m_tab->SearchPane().DisplayButton().isEnabled());
    m_tab->SearchPane().Display();
    // A target opened from the results has no keyword behind it, so the script receives its
    // address as the text.
    EXPECT_EQ(TakeShown(), u"/help/b.html:1:/help/b.html"_s);

    // The history keeps the newest first; the method is stored.
    const std::shared_ptr<CMapFile> map = GetMapFile(false, u"HelpEngine.map"_s, false);
    ASSERT_TRUE(map);
    // The stored value is the row of the method box used by the last search.
    EXPECT_EQ(map->Lookup(u"SearchCurrentMethod"_s).value_or(Variant()).IntValue(), 2);
    auto* history = VariantToObjectOf<CXList>(
        map->Lookup(u"SearchHistoryList"_s).value_or(Variant()), CXList::classCXList);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->GetStrings(), (QStringList { u"^[ac]"_s, u"nothing"_s, u"*an*"_s }));
}

TEST_F(InfoTab, AnUndefinedHelpPathIsExplainedNotShown)
{
    // Replaces the Beta file from the constructor with one that has an item. This has to come
    // before Load, which reads the files.
    WriteIndex(u"B.index"_s, u"Beta"_s, { u"date"_s },
        { { u"Labels"_s, StringArray({}) }, { u"Files"_s, StringArray({ u"/d.html"_s }) },
            { u"Items"_s, ArrayOf({ Pair(Variant(u"Date page"_s), Variant(u"0"_s)) }) },
            { u"Keywords"_s, MapOf({ { u"date"_s, IntList({ 0 }) } }) } });
    Load();
    RunSearch(u"date"_s, 0);
    EXPECT_EQ(ResultLines(), (QStringList { u"Date page - Help path for Beta is undefined"_s }));
    m_tab->SearchPane().Results().setCurrentRow(0);
    m_tab->SearchPane().Display();
    // The empty text shows that the script was not run; the message box checked next appears
    // instead.
    EXPECT_EQ(TakeShown(), QString());
    EXPECT_TRUE(MessageBoxes().join(u'\n').contains(u"See View/Edit Help Paths..."_s));
}

TEST_F(InfoTab, TheContentsTreeFillsBooksWhenOpened)
{
    QTreeWidget& tree = m_tab->ContentsPane().Tree();
    // A placeholder fills the tree until the index is loaded; then one top-level item for each
    // index takes its place.
    EXPECT_EQ(tree.topLevelItem(0)->text(0), u"Preparing Content..."_s);
    Load();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* alpha = tree.topLevelItem(0);
    // The children are created by the expansion, so they can be counted only after it.
    alpha->setExpanded(true);
    ASSERT_EQ(alpha->childCount(), 2);
    QTreeWidgetItem* book = alpha->child(0);
    EXPECT_EQ(book->text(0), u"Book"_s);
    // A book cannot be opened as a page; OpenItem returns false and the script does not run.
    EXPECT_FALSE(m_tab->ContentsPane().OpenItem(book));
    book->setExpanded(true);
    ASSERT_EQ(book->childCount(), 2);
    EXPECT_TRUE(m_tab->ContentsPane().OpenItem(book->child(1)));
    // From the contents tree the script receives the label of the item as its text, not a keyword
    // or an address.
    EXPECT_EQ(TakeShown(), u"Banana page:1:/help/b.html"_s);
    // A book without a list and an index without contents expand to nothing.
    alpha->child(1)->setExpanded(true);
    EXPECT_EQ(alpha->child(1)->childCount(), 0);
    tree.topLevelItem(1)->setExpanded(true);
    EXPECT_EQ(tree.topLevelItem(1)->childCount(), 0);
}

// Scripts reach the contents by path through the tab: books on the way are
// filled as the path is walked, and a part that names nothing gives 0.
TEST_F(InfoTab, ContentsItemsAreReachedByPath)
{
    Load();
    // The part is matched without regard to case. "Index" has no tree of its own to offer, so the
    // tab itself is returned for it.
    IWorkspaceTab* contents = m_tab->TreeForPath({ u"contents"_s });
    ASSERT_EQ(contents, static_cast<IWorkspaceTab*>(&m_tab->ContentsPane()));
    EXPECT_EQ(m_tab->TreeForPath({ u"Index"_s }), static_cast<IWorkspaceTab*>(m_tab.get()));
    QTreeWidget& tree = m_tab->ContentsPane().Tree();

    // No book has been expanded yet, so this works only because the walk fills each level before
    // it looks for the next part. Case is ignored in every part.
    EXPECT_EQ(contents->SelectItemByPath(u"alpha/book/BANANA page"_s), 1);
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem()->text(0), u"Banana page"_s);
    EXPECT_TRUE(tree.topLevelItem(0)->child(0)->isExpanded()) << "the way to the item is opened";

    EXPECT_EQ(contents->CloseItemByPath(u"Alpha/Book"_s), 1);
    EXPECT_FALSE(tree.topLevelItem(0)->child(0)->isExpanded());
    // Opening a page also expands the book that was closed just before.
    EXPECT_EQ(contents->OpenItemByPath(u"Alpha/Book/Apple page"_s), 1);
    EXPECT_TRUE(tree.topLevelItem(0)->child(0)->isExpanded());
    // The four failures are an unknown page in a known book, an unknown index, a part below a
    // page, and an empty path.
    for (const QString& missing :
        { u"Alpha/Book/Cherry page"_s, u"Gamma"_s, u"Alpha/Book/Apple page/x"_s, QString() })
        EXPECT_EQ(contents->SelectItemByPath(missing), 0) << missing.toStdString();
}

// While a pane's word box has the focus it takes the main window's edit
// commands, and the editor's commands are greyed.
TEST_F(InfoTab, AWordBoxTakesTheEditCommandsWhileItHasTheFocus)
{
    CHistoryComboBox& box = m_tab->SearchPane().SearchBox();
    // The focus events are sent by hand, since the tab is not shown in this test and gets no real
    // focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box.lineEdit(), &focusIn);
    EXPECT_EQ(FocusedCommandTarget(), static_cast<IFocusedCommandTarget*>(&box));

    box.setEditText(u"banana split"_s);
    box.lineEdit()->deselect();
    // The answer has three states: true for enabled, false for a command the box claims but greys,
    // and no value for one it leaves to others.
    EXPECT_EQ(box.CommandEnabled(editcmd::Copy), false) << "nothing selected";
    EXPECT_TRUE(box.RunCommand(editcmd::SelectAll));
    EXPECT_EQ(box.CommandEnabled(editcmd::Copy), true);
    EXPECT_TRUE(box.RunCommand(editcmd::Cut));
    // Cut has to fill the clipboard and empty the box, because the paste below brings the same
    // text back from there.
    EXPECT_EQ(QApplication::clipboard()->text(), u"banana split"_s);
    EXPECT_EQ(box.currentText(), QString());
    EXPECT_TRUE(box.RunCommand(editcmd::Paste));
    EXPECT_EQ(box.currentText(), u"banana split"_s);
    for (const int greyed : { 57636, 40066, 57643, 32840 })
        EXPECT_EQ(box.CommandEnabled(greyed), false) << greyed;
    EXPECT_EQ(box.CommandEnabled(57607), std::nullopt) << "printing is not the box's";

    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box.lineEdit(), &focusOut);
    // The target has to be cleared when the focus leaves, or commands would still go to the box.
    EXPECT_EQ(FocusedCommandTarget(), nullptr);
}

// Answers the next modal dialog: its line edits get the texts, then OK.
void AnswerDialog(const QStringList& texts)
{
    // Must be called before the action that opens the dialog: that call blocks in the dialog's own
    // event loop, and the timer fires there. The texts are captured by value because this function
    // has returned by then.
    QTimer::singleShot(0, [texts] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        // Texts go to the line edits in the order found; surplus edits keep their contents.
        for (int i = 0; i < edits.size() && i < texts.size(); ++i)
            edits[i]->setText(texts[i]);
        // Calling the slot by name works without knowing the class of the dialog.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(InfoTab, ShownTargetsGoToTheHistoryAndBecomeFavorites)
{
    // This script returns the target it was given, and that return value is what enters the
    // history.
    WriteTargetListScript(u"!!script\n"
                          u"function OnEvent(list, text) {\n"
                          u"  setGlobal('shown', text);\n"
                          u"  return list.item(0);\n"
                          u"}\n"
                          u"!!/script\n"_s);
    Load();
    m_tab->ShowEntry(CHelpIndex::MakeWord(1, 1));
    CInfoTabFavoritesPane& favorites = m_tab->FavoritesPane();
    EXPECT_EQ(favorites.History().currentText(), u"Banana page - /help/b.html"_s);
    EXPECT_EQ(TakeShown(), u"banana"_s);

    AnswerDialog({ u"My banana"_s, u"/help/b.html"_s });
    favorites.Add();
    ASSERT_EQ(favorites.Favorites().count(), 1);
    EXPECT_EQ(favorites.Favorites().item(0)->text(), u"My banana"_s);
    favorites.Favorites().setCurrentRow(0);
    AnswerDialog({ u"Renamed"_s, u"/help/a.html"_s });
    favorites.Edit();
    // Still one entry: editing changes the favorite in place instead of adding another.
    ASSERT_EQ(favorites.Favorites().count(), 1);
    EXPECT_EQ(favorites.Favorites().item(0)->text(), u"Renamed"_s);
    favorites.Display();
    // The address comes from the edited favorite, so the second dialog changed the target as well
    // as its name.
    EXPECT_EQ(TakeShown(), u"/help/a.html"_s);
    favorites.Remove();
    EXPECT_EQ(favorites.Favorites().count(), 0);
    // Removal has to reach the stored list too, not just the widget.
    EXPECT_EQ(HelpEngineListCount(u"FavoritesList"_s), 0);

    // The stored history keeps the 30 newest.
    for (int i = 0; i < 31; ++i) {
        DispatchRef<CXAssociation> target(new CXAssociation(Variant(u"t%1"_s.arg(i)), Variant(u"/p"_s)));
        favorites.AddToTargetHistory(*target);
    }
    EXPECT_EQ(HelpEngineListCount(u"FavoritesHistoryList"_s), 30);
    // The box is not trimmed like the stored list: it holds the banana page from above and the 31
    // targets added here.
    EXPECT_EQ(favorites.History().count(), 32);
}

} // namespace
