// Property trees built by scripts, kept in map files and read back.

#include "ScriptUiTestSupport.h"
#include "base/ScriptArguments.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/PropertyTree.h"
#include "scripting/ui/PropertyTreeDialog.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QFileInfo>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using platform::DispatchRef;

namespace {

// Checks property trees on three levels: as scripts build them, as map files store them, and as
// the user edits them in the tree dialog. Items are reached by keypath, and their order lives in
// links, a parent naming its first child and each item its next sibling. The tests read these
// links back after a script run, after a save and reload, and after a chain has been bent into a
// loop. The dialog test also follows the expansion bits, where each view uses one bit of an item's
// mask.
class ScriptPropertyTree : public ScriptUiFixture { };

} // namespace

TEST_F(ScriptPropertyTree, ChildrenKeepTheirOrderAndRemovingAnItemRemovesItsSubtree)
{
    // One script run covers the whole life of a tree, and each step writes to the log, so a change
    // in the order of children, in an error text or in the removal of a subtree shows up as a
    // differing line.
    auto site = Run(u"PropertyTree.script"_s);
    EXPECT_EQ(TakeLog(),
        u"true true\n"
        "a,z a/b,a/c a/c/spaces,a/c/tabs\n"
        "a|Editing|How the editor behaves|z|a/b\n"
        "Editing true false true\n"
        "true false Wrap lines\n"
        "The parent keypath \"x\" for the child keypath \"x/y\" does not exist. The parent keypath must "
        "be defined before you can insert a child item into the PropertyTree.\n"
        "true\n"
        "a/c\n"
        "z true true\n"
        "z,a changed\n"
        "Private true\n"_s);
}

TEST_F(ScriptPropertyTree, ASavedTreeComesBackWithItsLinksKindsAndExpansionButNoChecks)
{
    auto site = Run(u"PropertyTree.script"_s);
    // The log is of no interest here; taking it only clears the global.
    TakeLog();
    const QString path = CMapFile::FullPathForName(u"settings.map.prop"_s);
    {
        // The tree the script built is reached again through its map file, by name, without
        // needing the script's own object.
        std::shared_ptr<CMapFile> map = GetMapFile(false, u"settings.map.prop"_s, false);
        ASSERT_TRUE(map);
        CXPropertyTree tree;
        tree.AttachValues(map);
        // 0x5 sets bits 0 and 2 (1 + 4), a pattern that is neither all clear nor all set, so a
        // default value could not pass for it after the reload.
        tree.Item(u"a"_s)->SetExpansionBits(0x5);
        ASSERT_TRUE(map->Save());
    }
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // A separate CMapFile is opened from the path, so the values below come from the saved file
    // and not from the map used for saving.
    auto reread = std::make_shared<CMapFile>();
    ASSERT_TRUE(reread->OpenExisting(path)) << reread->LoadError().toStdString();
    CXPropertyTree tree;
    tree.AttachValues(reread);
    const DispatchRef<CXPropertyTreeItem> a = tree.Item(u"a"_s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetLabel(), u"Editing again"_s);
    EXPECT_EQ(a->GetInfo(), u"changed"_s);
    EXPECT_EQ(a->GetChildKeypath(), u"a/b"_s);
    // The group item comes back as a label and its child as a check box, so the kind of an item is
    // stored along with its texts.
    EXPECT_EQ(a->ItemKind(), CXPropertyTreeItem::Label);
    EXPECT_EQ(a->ExpansionBits(), 0x5u);
    const DispatchRef<CXPropertyTreeItem> wrap = tree.Item(u"a/b"_s);
    EXPECT_EQ(wrap->ItemKind(), CXPropertyTreeItem::CheckBox);
    EXPECT_EQ(wrap->GetInfo(), u"wrap long lines"_s);
    EXPECT_FALSE(wrap->Checked()) << "checks are not stored";
    // The "$$rootkey" item heads the top level: its child link names the first item, z, whose next
    // link names a. That is the order "z,a" the script logged.
    EXPECT_EQ(tree.Item(u"$$rootkey"_s)->GetChildKeypath(), u"z"_s);
    EXPECT_EQ(tree.Item(u"z"_s)->GetNextKeypath(), u"a"_s);
}

TEST_F(ScriptPropertyTree, VbScriptBuildsAPrivateTree)
{
    auto site = Run(u"PropertyTreeVb.script"_s);
    EXPECT_EQ(TakeLog(), u"a/b True a/b"_s);
}

TEST_F(ScriptPropertyTree, TheNameChoosesTheMapFile)
{
    CScriptUiMembers members;
    // The three names cover the three cases: a bare name gets ".map.prop", a name ending in ".map"
    // stays as it is, and another extension is kept with ".map" added, so x.txt becomes x.txt.map.
    for (const auto& [name, file] : { std::pair { u"options"_s, u"options.map.prop"_s },
             std::pair { u"x.map"_s, u"x.map"_s }, std::pair { u"x.txt"_s, u"x.txt.map"_s } }) {
        EXPECT_FALSE(members.GetPropertyTree(platform::Variant(name)).IsEmpty());
        // The file has to exist as soon as the tree has been asked for, although no item was
        // added.
        EXPECT_TRUE(QFileInfo::exists(CMapFile::FullPathForName(file))) << file.toStdString();
    }
}

TEST(PropertyTreeChains, AChainThatLoopsBackEndsInsteadOfRunningForever)
{
    // This tree has no map file attached and needs no script or main window, so the test does
    // without the fixture.
    CXPropertyTree tree;
    tree.AddLabelItem(u"a"_s, u"A"_s, {}, {}, {});
    tree.AddLabelItem(u"b"_s, u"B"_s, {}, {}, {});
    // A damaged file: the last sibling names the first again.
    tree.Item(u"b"_s)->SetNextKeypath(u"a"_s);
    // Now a leads to b and b back to a, so the chain has no last item. Adding, removing and
    // clearing all have to return in spite of that.
    EXPECT_FALSE(tree.AddLabelItem(u"c"_s, u"C"_s, {}, {}, {}).IsEmpty());
    tree.Remove(u"c"_s);
    tree.RemoveAll();
    EXPECT_FALSE(tree.Item(u"a"_s));
}

namespace {

QTreeWidgetItem* Row(QTreeWidget& tree, const QString& label)
{
    // Without MatchRecursive only the top-level rows would be searched. The first match wins, so
    // the labels have to be unique in the dialogs; a label that is not there gives null, which the
    // second answer below relies on.
    const QList<QTreeWidgetItem*> found = tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

TEST_F(ScriptPropertyTree, TheUserTicksOptionsAndEachViewKeepsItsOwnExpansion)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            auto& properties = dynamic_cast<CPropertyTreeDialog&>(dialog);
            QTreeWidget& tree = *properties.Tree();
            EXPECT_EQ(dialog.windowTitle(), u"Options"_s);
            // The bit tells the views apart: this one works with bit 0 (value 1), the one opened
            // on a subtree with bit 2 (value 4).
            EXPECT_EQ(properties.LevelBit(), 1u);
            ASSERT_EQ(tree.topLevelItemCount(), 1);
            EXPECT_EQ(tree.topLevelItem(0)->text(0), u"Options"_s);
            EXPECT_EQ(tree.topLevelItem(0)->toolTip(0), u"Pick what you like"_s);
            EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
            EXPECT_EQ(Row(tree, u"Editor"_s)->toolTip(0), u"How the editor behaves"_s);
            EXPECT_TRUE(Row(tree, u"Editor"_s)->isExpanded());
            EXPECT_FALSE(Row(tree, u"Indent with"_s)->flags() & Qt::ItemIsUserCheckable)
                << "a group is a plain row";
            EXPECT_EQ(Row(tree, u"Wrap lines"_s)->checkState(0), Qt::Checked);
            Row(tree, u"Wrap lines"_s)->setCheckState(0, Qt::Unchecked);
            // Ticking one radio button has to untick its neighbour by itself; the test never
            // touches Spaces.
            Row(tree, u"Tabs"_s)->setCheckState(0, Qt::Checked);
            EXPECT_EQ(Row(tree, u"Spaces"_s)->checkState(0), Qt::Unchecked) << "one radio button at a time";
            // Collapsing this row clears bit 0 in the item's mask, which is checked once the
            // script has ended.
            Row(tree, u"Other"_s)->setExpanded(false);
            dialog.accept();
        },
        [](QDialog& dialog) {
            auto& properties = dynamic_cast<CPropertyTreeDialog&>(dialog);
            EXPECT_EQ(properties.LevelBit(), 4u);
            QTreeWidget& tree = *properties.Tree();
            EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1) << "only the subtree of the start item";
            EXPECT_EQ(Row(tree, u"Editor"_s), nullptr);
            // The same kind of change in the other view, so that it must land in bit 2 and leave
            // bit 0 alone.
            Row(tree, u"Indent with"_s)->setExpanded(false);
            dialog.accept();
        },
        [](QDialog& dialog) {
            // A tick made before a reject; the script logs just "false" for this dialog.
            Row(*dynamic_cast<CPropertyTreeDialog&>(dialog).Tree(), u"Beep"_s)->setCheckState(0, Qt::Checked);
            dialog.reject();
        },
    });
    auto site = Run(u"PropertyTreeDialog.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(TakeLog(),
        u"Wrap lines=false\nSpaces=false\nTabs=true\nBeep=false\ntrue\n"
        "true false\n"
        "Spaces=true\nTabs=false\ntrue\n"
        "false\n"
        "Invalid parameter 3 in call to showPropertyTreeDialog. Expected PropertyTree object.\n"
        "The parent keypath \"x\" for the child keypath \"x/y\" does not exist. The parent keypath must be "
        "defined before you can insert a child item into the PropertyTree.\n"_s);
    // The script leaves its tree in the global "tree", so the masks can be read after the dialogs
    // are gone.
    auto* tree = VariantToObjectOf<CXPropertyTree>(
        GetScriptGlobal(u"tree"_s).value_or(platform::Variant()), CXPropertyTree::classCXPropertyTree);
    ASSERT_NE(tree, nullptr);
    // All 32 bits set means expanded in every view; taking away bit 0 leaves 0xFFFFFFFE, and
    // taking away bit 2 leaves 0xFFFFFFFB.
    EXPECT_EQ(tree->Item(u"other"_s)->ExpansionBits(), 0xFFFFFFFEu);
    EXPECT_EQ(tree->Item(u"editor/indent"_s)->ExpansionBits(), 0xFFFFFFFBu)
        << "the subtree's view has a bit of its own";
    // Nobody collapsed this row, so its mask is still full.
    EXPECT_EQ(tree->Item(u"editor"_s)->ExpansionBits(), 0xFFFFFFFFu);
}
