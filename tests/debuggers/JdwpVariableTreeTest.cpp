// The variables tree a JDWP session builds at each stop, against a real
// Java VM: a method's tree is made the first time one of its frames is shown
// and kept, so that the rows a user expanded stay expanded while stepping
// and show the values of each new stop, variables out of scope grey out, and
// another method has a tree of its own.

#include "JdwpTestSupport.h"
#include "controls/TreeItem.h"
#include "controls/TreeNode.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "platform/automation/DispatchRef.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace Qt::StringLiterals;
using platform::DispatchRef;

namespace {

const QString WalkSource = uR"java(public class Walk {
    int count;
    String label;
    Walk(int count, String label) { this.count = count; this.label = label; }
    int show(int times) {
        int shown = count * times;
        return shown;
    }
    public static void main(String[] args) {
        Walk walk = new Walk(1, "one");
        Object thing = walk;
        walk.count = 2;
        int later = walk.count * 10;
        walk = new Walk(3, "three");
        thing = new int[] { 7, 8 };
        int shown = walk.show(2);
        System.out.println(walk.label + later + shown + thing);
    }
}
)java"_s;

// Shows a variables tree at every stop, as the shipped scripts' debugger
// does, and keeps each tree it was given.
class CTreeShowingDebugger : public jdwptest::CRecordingDebugger {
public:
    bool ShowsVariables() const override { return true; }
    void FireContext(const QStringList& frames, CXRootTreeNode* variables) override
    {
        {
            std::lock_guard lock(m_treesLock);
            m_trees.push_back(DispatchRef<CXRootTreeNode>(variables));
        }
        CRecordingDebugger::FireContext(frames, variables);
    }
    DispatchRef<CXRootTreeNode> LastTree() const
    {
        std::lock_guard lock(m_treesLock);
        return m_trees.empty() ? DispatchRef<CXRootTreeNode>() : m_trees.back();
    }

private:
    mutable std::mutex m_treesLock;
    std::vector<DispatchRef<CXRootTreeNode>> m_trees; // guarded by m_treesLock
};

class JdwpVariableTree : public jdwptest::CDebuggeeSessionTest {
protected:
    JdwpVariableTree()
        : CDebuggeeSessionTest({ { u"Walk.java"_s, WalkSource } }, {}, u"Walk"_s)
    {
        auto debugger = std::make_unique<CTreeShowingDebugger>();
        m_debugger = debugger.get();
        m_session.UseDebugger(std::move(debugger));
    }

    // Stops after the commands and gives the tree the stop's frames came with.
    CTreeItem* StopAndShow(const QStringList& commands, const QString& stop)
    {
        ExpectStop(commands, stop);
        if (HasFatalFailure())
            return nullptr;
        Frames();
        const DispatchRef<CXRootTreeNode> tree = m_debugger->LastTree();
        return tree ? tree->Item() : nullptr;
    }

    // The row of that name under the item.
    static CTreeItem* Row(CTreeItem* parent, const QString& name)
    {
        for (CTreeItem* item = parent ? parent->FirstChild() : nullptr; item; item = item->NextSibling()) {
            if (item->Text(0) == name)
                return item;
        }
        return nullptr;
    }
    // "name=value:type" a row, "(grey)" after a greyed one.
    static QString Rows(const CTreeItem* parent)
    {
        QStringList rows;
        for (CTreeItem* item = parent ? parent->FirstChild() : nullptr; item; item = item->NextSibling())
            rows << item->Text(0) + u'=' + item->Text(1) + u':' + item->Text(2)
                    + (item->IsDisabled() ? u" (grey)"_s : QString());
        return rows.join(u'\n');
    }
    static QStringList Names(const CTreeItem* parent)
    {
        QStringList names;
        for (CTreeItem* item = parent ? parent->FirstChild() : nullptr; item; item = item->NextSibling())
            names << item->Text(0) + (item->IsDisabled() ? u" (grey)"_s : QString());
        return names;
    }
    // Expands the row as the user does: its placeholder is drawn, which
    // has the row's children made.
    static bool Expand(CTreeItem* row)
    {
        CXTreeNode* placeholder = row ? CTreeItem::NodeOf(row->FirstChild()) : nullptr;
        if (!placeholder || !placeholder->GetNeedsDefining())
            return false;
        row->SetExpanded(true);
        return placeholder->DefineOnExpand();
    }
    static bool WaitForRows(const CTreeItem* parent, const QString& rows)
    {
        return testsupport::PumpUntil([&] { return Rows(parent) == rows; }, 60000);
    }

    CTreeShowingDebugger* m_debugger; // owned by the session
};

} // namespace

TEST_F(JdwpVariableTree, AMethodKeepsItsTreeWhileSteppingAndEveryRowShowsTheNewStopsValue)
{
    m_session.Send({ u"stop at Walk:12"_s });
    CTreeItem* main = StopAndShow({ u"run"_s }, u"Walk:12"_s);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(
        Names(main), QStringList({ u"args"_s, u"walk"_s, u"thing"_s, u"later (grey)"_s, u"shown (grey)"_s }));
    CTreeItem* walk = Row(main, u"walk"_s);
    CTreeItem* thing = Row(main, u"thing"_s);
    ASSERT_TRUE(Expand(walk));
    ASSERT_TRUE(Expand(thing));
    const QString firstWalk = u"Superclass={...} - no fields:java.lang.Object\n"
                              "count=1:int\n"
                              "label=one:java.lang.String"_s;
    ASSERT_TRUE(WaitForRows(walk, firstWalk)) << Rows(walk).toStdString();
    ASSERT_TRUE(WaitForRows(thing, firstWalk)) << Rows(thing).toStdString();
    CTreeItem* count = Row(walk, u"count"_s);

    // A step shows the same tree: the expanded rows are the same rows, with
    // the values of the new stop.
    EXPECT_EQ(StopAndShow({ u"next"_s }, u"Walk:13"_s), main);
    EXPECT_EQ(Row(walk, u"count"_s), count);
    EXPECT_EQ(count->Text(1), u"2"_s);
    EXPECT_EQ(Row(thing, u"count"_s)->Text(1), u"2"_s) << "the same object";
    EXPECT_TRUE(walk->IsExpanded());

    // A variable whose scope has begun is no longer grey.
    EXPECT_EQ(StopAndShow({ u"next"_s }, u"Walk:14"_s), main);
    EXPECT_EQ(Row(main, u"later"_s)->Text(1), u"20"_s);
    EXPECT_FALSE(Row(main, u"later"_s)->IsDisabled());
    EXPECT_TRUE(Row(main, u"shown"_s)->IsDisabled());

    // Another object of the same class fills the same rows.
    EXPECT_EQ(StopAndShow({ u"next"_s }, u"Walk:15"_s), main);
    EXPECT_EQ(Row(walk, u"count"_s), count);
    EXPECT_EQ(Rows(walk),
        u"Superclass={...} - no fields:java.lang.Object\n"
        "count=3:int\n"
        "label=three:java.lang.String"_s);
    EXPECT_EQ(Row(thing, u"count"_s)->Text(1), u"2"_s) << "still the first object";

    // An array in place of the object: its elements are the rows now.
    EXPECT_EQ(StopAndShow({ u"next"_s }, u"Walk:16"_s), main);
    EXPECT_EQ(thing->Text(1), u"[...] - length: 2"_s);
    EXPECT_EQ(Names(thing), QStringList({ u"thing[0]"_s, u"thing[1]"_s }));
    EXPECT_TRUE(Row(thing, u"thing[1]"_s)->Text(1).endsWith(u"8"_s)) << Rows(thing).toStdString();

    // Another method has a tree of its own; back in the first one, its
    // tree comes back as the user left it.
    CTreeItem* show = StopAndShow({ u"step"_s }, u"Walk:6"_s);
    ASSERT_NE(show, nullptr);
    EXPECT_NE(show, main);
    EXPECT_EQ(Names(show), QStringList({ u"this"_s, u"times"_s, u"shown (grey)"_s }));
    EXPECT_EQ(StopAndShow({ u"step up"_s }, u"Walk:16"_s), main);
    EXPECT_EQ(Row(walk, u"count"_s), count);
    EXPECT_EQ(count->Text(1), u"3"_s);
    EXPECT_TRUE(Row(main, u"shown"_s)->IsDisabled()) << "not stored yet";

    // The trees go with the session, their rows on this thread: it is
    // served while the session ends.
    m_session.Send({ u"cont"_s });
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return m_session.Connection().WaitFinished(std::chrono::milliseconds(0)); }, 60000));
}
