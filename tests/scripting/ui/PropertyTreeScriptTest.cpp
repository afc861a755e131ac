// Property trees built by scripts, kept in map files and read back.

#include "ScriptUiTestSupport.h"
#include "scripting/objects/MapFile.h"
#include "scripting/objects/MapFileStore.h"
#include "scripting/ui/PropertyTree.h"
#include "scripting/ui/ScriptUiMembers.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using platform::DispatchRef;

namespace {

class ScriptPropertyTree : public ScriptUiFixture { };

} // namespace

TEST_F(ScriptPropertyTree, ChildrenKeepTheirOrderAndRemovingAnItemRemovesItsSubtree)
{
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
    TakeLog();
    const QString path = CXMapFile::FullPathForName(u"settings.map.prop"_s);
    {
        DispatchRef<CXMapFile> map = GetMapFile(false, u"settings.map.prop"_s, false);
        ASSERT_TRUE(map);
        CXPropertyTree tree;
        tree.AttachValues(map);
        tree.Item(u"a"_s)->SetExpansionBits(0x5);
        ASSERT_TRUE(map->Save());
    }
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    DispatchRef<CXMapFile> reread(new CXMapFile);
    ASSERT_TRUE(reread->OpenExisting(path)) << reread->LoadError().toStdString();
    CXPropertyTree tree;
    tree.AttachValues(reread);
    const DispatchRef<CXPropertyTreeItem> a = tree.Item(u"a"_s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetLabel(), u"Editing again"_s);
    EXPECT_EQ(a->GetInfo(), u"changed"_s);
    EXPECT_EQ(a->GetChildKeypath(), u"a/b"_s);
    EXPECT_EQ(a->ItemKind(), CXPropertyTreeItem::Label);
    EXPECT_EQ(a->ExpansionBits(), 0x5u);
    const DispatchRef<CXPropertyTreeItem> wrap = tree.Item(u"a/b"_s);
    EXPECT_EQ(wrap->ItemKind(), CXPropertyTreeItem::CheckBox);
    EXPECT_EQ(wrap->GetInfo(), u"wrap long lines"_s);
    EXPECT_FALSE(wrap->Checked()) << "checks are not stored";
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
    for (const auto& [name, file] : { std::pair { u"options"_s, u"options.map.prop"_s },
             std::pair { u"x.map"_s, u"x.map"_s }, std::pair { u"x.txt"_s, u"x.txt.map"_s } }) {
        EXPECT_FALSE(members.GetPropertyTree(platform::Variant(name)).IsEmpty());
        EXPECT_TRUE(QFileInfo::exists(CXMapFile::FullPathForName(file))) << file.toStdString();
    }
}

TEST(PropertyTreeChains, AChainThatLoopsBackEndsInsteadOfRunningForever)
{
    CXPropertyTree tree;
    tree.AddLabelItem(u"a"_s, u"A"_s, {}, {}, {});
    tree.AddLabelItem(u"b"_s, u"B"_s, {}, {}, {});
    // A damaged file: the last sibling names the first again.
    tree.Item(u"b"_s)->SetNextKeypath(u"a"_s);
    EXPECT_FALSE(tree.AddLabelItem(u"c"_s, u"C"_s, {}, {}, {}).IsEmpty());
    tree.Remove(u"c"_s);
    tree.RemoveAll();
    EXPECT_FALSE(tree.Item(u"a"_s));
}
