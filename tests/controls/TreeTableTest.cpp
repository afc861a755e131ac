// The tree table and its nodes through their script members and their
// window: column layout, rows taken out of the view and put back, node
// lifetimes and deleted nodes, lazy children, and a table of 10^5 rows.

#include "controls/TreeTable.h"

#include "ControlsTestSupport.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/ScriptCallback.h"
#include "controls/TreeItem.h"
#include "controls/TreeNode.h"
#include "controls/TreeTableModel.h"
#include "controls/TreeTableView.h"
#include "platform/MessageHub.h"
#include "platform/automation/Dispatch.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A script function for the tests: records the arguments of each call and
// runs what the test wants done with them.
class CRecordingFunction final : public ScriptObjectDispatch {
public:
    using Body = std::function<void(const Variant& argument)>;
    explicit CRecordingFunction(Body body = {})
        : m_body(std::move(body))
    {
    }
    // The call is counted first, so a call without arguments counts too, but the body runs only
    // when there is both a body and a first argument. The result is set to an empty value so that
    // the caller does not read what the variable held before.
    HResult Call(std::span<const Variant> arguments, const Variant&, Variant* result, ExcepInfo*) override
    {
        ++calls;
        if (m_body && !arguments.empty())
            m_body(arguments[0]);
        if (result)
            *result = Variant();
        return S_OK;
    }
    int calls = 0;

private:
    Body m_body;
};

// Stands in as the main window: records the output lines and runs posted
// script callbacks, as the real one does.
class FrameDouble final : public CMainFrameRequests {
public:
    FrameDouble()
        : m_registration(&m_anchor, *this)
    {
    }
    void WriteOutput(bool, const COutputTextRecord& record) override { outputs << record.text; }
    void InvokeScriptCallback(const CScriptCallbackRecord& record) override { RunScriptCallback(record); }
    QStringList outputs;

private:
    // Members are built in the order of declaration, and the registration receives this object's
    // address. The anchor has to come first so that it exists before the registration and is
    // destroyed after it.
    QObject m_anchor;
    CMainFrameRegistration m_registration;
};

// Calls a script member by name as a method. A failed call is noted as a test failure but does not
// stop the test, and the outcome's value is returned in either case.
Variant Call(Dispatch& object, QStringView member, std::vector<Variant> arguments = {})
{
    const InvokeOutcome outcome = InvokeMember(object, member, DISPATCH_METHOD, std::move(arguments));
    EXPECT_TRUE(outcome.Succeeded()) << member.toString().toStdString();
    return outcome.value;
}

// Reads a property by name. Unlike Call it does not look at whether the read succeeded, so a
// failure shows only in the value that the test compares.
Variant Get(Dispatch& object, QStringView member)
{
    return InvokeMember(object, member, DISPATCH_PROPERTYGET).value;
}

// Turns a returned value into a typed reference to the node. The cast gives null when the value
// holds no object or one of another class, so a test that goes on to use the node can check the
// reference first.
DispatchRef<CXTreeNode> NodeOf(const Variant& value)
{
    return DispatchRef<CXTreeNode>(dynamic_cast<CXTreeNode*>(value.DispatchValue()));
}

// Gives each test a table with a view in a window that is already on the screen. The window must
// be exposed before the test starts, because some tests depend on rows really being drawn.
class TreeTable : public ::testing::Test {
protected:
    TreeTable()
        : table(new CXTreeTable)
    {
        window.resize(400, 300);
        view = table->CreateView(&window);
        view->setGeometry(0, 0, 400, 300);
        table->SetStyles(47, 0xA200000);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Makes the view's client width exactly `width`.
    void SetClientWidth(int width)
    {
        // The part of the view that is not viewport, such as its frame, is added to the wanted
        // width. With a view of 400 and a viewport of 396, asking for 300 resizes the view to 304.
        // This holds as long as that difference stays the same across the resize.
        view->resize(width + (view->width() - view->viewport()->width()), view->height());
    }
    // Without a parent the node goes to the top level, and without a node to follow it goes after
    // its siblings. The caller has to keep the returned reference, because a node that nobody
    // holds leaves the table together with its subtree.
    DispatchRef<CXTreeNode> Insert(const QString& text, const Variant& parent = {}, const Variant& after = {})
    {
        return NodeOf(Call(*table, u"insertNode", { Variant(text), parent, after }));
    }
    static Variant Value(const DispatchRef<CXTreeNode>& node) { return Variant(DispatchPtr(node)); }
    // Collects the first column of the direct children of one row, or of the top level by default.
    // It reads through the model, so rows taken out of the view are missing even when their nodes
    // still exist.
    QStringList ShownLabels(const QModelIndex& parent = {}) const
    {
        QStringList labels;
        const CTreeTableModel& model = table->Model();
        for (int row = 0; row < model.rowCount(parent); ++row)
            labels << model.index(row, 0, parent).data().toString();
        return labels;
    }
    QModelIndex IndexOf(const DispatchRef<CXTreeNode>& node) const
    {
        return table->Model().IndexOf(node->Item());
    }

    FrameDouble frame;
    QWidget window;
    DispatchRef<CXTreeTable> table;
    CTreeTableView* view = nullptr;
};

} // namespace

TEST_F(TreeTable, ColumnsFillTheClientWidthAndFollowResizesAndDividerDrags)
{
    SetClientWidth(300);
    EXPECT_EQ(Call(*table, u"addColumn", { Variant(u"Name"_s) }).IntValue(), 1);
    EXPECT_EQ(view->columnWidth(0), 299) << "one column fills the width less one, as several do";
    SetClientWidth(400);
    EXPECT_EQ(view->columnWidth(0), 399) << "and follows a resize";
    SetClientWidth(300);
    // The second argument is the alignment: 1 gives a right-aligned column and 0 a centred one, as
    // the header checks below show. The call answers 1 for the first column and 2 for the second.
    EXPECT_EQ(Call(*table, u"addColumn", { Variant(u"Value"_s), Variant(1) }).IntValue(), 2);
    // Scaled widths are rounded to whole pixels, so the sum may be one off.
    EXPECT_NEAR(view->columnWidth(0) + view->columnWidth(1), 299, 1)
        << "both scaled to fill the width less one";
    EXPECT_GT(view->columnWidth(0), view->columnWidth(1));
    Call(*table, u"addColumn", { Variant(u"Centred"_s), Variant(0), Variant(100) });
    const CTreeTableModel& model = table->Model();
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
        Qt::AlignHCenter);

    // The widths fill 299 pixels before the resize and 599 after it, a factor of about 2.003
    // rather than 2. Together with rounding this needs the tolerance of 3.
    const int before0 = view->columnWidth(0);
    SetClientWidth(600);
    EXPECT_NEAR(view->columnWidth(0), before0 * 2, 3) << "a resize rescales in proportion";
    EXPECT_NEAR(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), 599, 2);

    // The pressed button is what makes the next width change count as a divider drag. While it is
    // held the columns fill all 600 pixels; the release brings back the usual 599. The section is
    // resized by a direct call, since the press at (5, 5) does not drag anything itself.
    QTest::mousePress(view->header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    view->header()->resizeSection(0, 100);
    EXPECT_EQ(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), 600)
        << "after a divider drag the last column takes the rest";
    QTest::mouseRelease(view->header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NEAR(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), 599, 2);
}

TEST_F(TreeTable, DeletedRowsLeaveTheirNodesAndAttachingShowsADetachedTreeAgain)
{
    Call(*table, u"addColumn", { Variant(u"Name"_s) });
    const DispatchRef<CXTreeNode> a = Insert(u"a"_s);
    const DispatchRef<CXTreeNode> a1 = Insert(u"a1"_s, Value(a));
    const DispatchRef<CXTreeNode> a2 = Insert(u"a2"_s, Value(a));
    const DispatchRef<CXTreeNode> b = Insert(u"b"_s);
    // With an empty parent and a as the node to follow, the new row lands at the top level between
    // a and b, although b was inserted earlier.
    const DispatchRef<CXTreeNode> between = Insert(u"between"_s, {}, Value(a));
    EXPECT_EQ(ShownLabels(), (QStringList { u"a"_s, u"between"_s, u"b"_s }));
    EXPECT_EQ(ShownLabels(IndexOf(a)), (QStringList { u"a1"_s, u"a2"_s }));

    // Deleting takes the row and the rows below it out of the view only. The node objects stay
    // linked, so a still finds a1 as its first child. An argument that is not a node is answered
    // with false and changes nothing.
    EXPECT_TRUE(Call(*table, u"deleteNode", { Value(a) }).BoolValue());
    EXPECT_EQ(ShownLabels(), (QStringList { u"between"_s, u"b"_s }));
    EXPECT_EQ(Call(*a, u"getFirstChild").DispatchValue(), a1.get()) << "the nodes stay in the tree";
    EXPECT_FALSE(Call(*table, u"deleteNode", { Variant(u"text"_s) }).BoolValue());

    // A node moves when inserted again.
    EXPECT_EQ(Call(*table, u"insertNode", { Value(b), Value(between) }).DispatchValue(), b.get());
    // insertNode also takes an existing node in place of a text. b leaves the top level, becomes a
    // child of between, and the call hands back the same object instead of a new one.
    EXPECT_EQ(ShownLabels(), (QStringList { u"between"_s }));
    EXPECT_EQ(ShownLabels(IndexOf(between)), (QStringList { u"b"_s }));

    // The root has to be held in a variable while it is detached: the reference keeps the whole
    // tree alive when the table no longer shows it.
    const DispatchRef<CXTreeNode> root = NodeOf(Call(*table, u"detachRootNode"));
    ASSERT_TRUE(root);
    EXPECT_EQ(Get(*root, u"type").StringValue(), u"TreeNode"_s);
    EXPECT_TRUE(ShownLabels().isEmpty());
    EXPECT_EQ(Call(*between, u"getText", { Variant(0) }).StringValue(), u"between"_s)
        << "the detached root keeps its items";
    // The answer is true even though a2 is no root and nothing is attached, so the return value
    // alone does not tell whether a tree is shown; the empty label list does.
    EXPECT_TRUE(Call(*table, u"attachRootNode", { Value(a2) }).BoolValue()) << "a plain node does nothing";
    EXPECT_TRUE(ShownLabels().isEmpty());
    EXPECT_TRUE(Call(*table, u"attachRootNode", { Value(root) }).BoolValue());
    // Row a was deleted from the view before the root was detached, yet it is back. Attaching
    // builds the view from the nodes and does not remember which rows had been taken out.
    EXPECT_EQ(ShownLabels(), (QStringList { u"a"_s, u"between"_s })) << "attaching shows every node again";
    EXPECT_EQ(ShownLabels(IndexOf(between)), (QStringList { u"b"_s }));
    EXPECT_EQ(Call(*between, u"getParentNode").DispatchValue(), root.get());
    EXPECT_EQ(Call(*between, u"getTreeTable").DispatchValue(), table.get());
}

TEST_F(TreeTable, ANodeTheScriptLetsGoTakesItsSubtreeAndHeldChildrenBecomeDeleted)
{
    Call(*table, u"addColumn", { Variant(u"Name"_s) });
    DispatchRef<CXTreeNode> parent = Insert(u"parent"_s);
    const DispatchRef<CXTreeNode> child = Insert(u"child"_s, Value(parent));
    const DispatchRef<CXTreeNode> kept = Insert(u"kept"_s);
    // This gives up the last reference to the parent, whose row goes at once with everything below
    // it. The test still holds the child, so that object lives on, but only as a deleted node.
    parent.Reset();
    EXPECT_EQ(ShownLabels(), (QStringList { u"kept"_s }));
    EXPECT_TRUE(Call(*child, u"getText", { Variant(0) }).StringValue().isEmpty());
    // The release and the read of the text have together written exactly one line. Calls on a
    // deleted node do not fail: they give an empty text, false or an empty value.
    EXPECT_EQ(frame.outputs, (QStringList { u"TreeNode has been deleted.\r\n"_s }));
    EXPECT_FALSE(Call(*child, u"setText", { Variant(u"x"_s), Variant(0) }).BoolValue());
    EXPECT_EQ(Call(*child, u"getParentNode").Type(), VT_EMPTY);

    // Column 0 is the only column here, and the items go with it. Holding a reference does not
    // protect a node from this: kept is still a valid object afterwards but counts as deleted.
    Call(*table, u"deleteColumn", { Variant(0) });
    EXPECT_EQ(table->Model().columnCount(), 0);
    EXPECT_EQ(table->Model().rowCount(), 0);
    EXPECT_TRUE(kept->IsDeleted()) << "every item went with column 0";
}

TEST_F(TreeTable, NodesKeepPropertiesAndCellTexts)
{
    Call(*table, u"addColumn", { Variant(u"Name"_s) });
    Call(*table, u"addColumn", { Variant(u"Type"_s) });
    Call(*table, u"addColumn", { Variant(u"Value"_s) });
    const DispatchRef<CXTreeNode> node = Insert(u"x"_s);
    EXPECT_TRUE(Call(*node, u"setProperty", { Variant(u"size"_s), Variant(12) }).BoolValue());
    // A property needs a name, so an empty one is refused with false.
    EXPECT_FALSE(Call(*node, u"setProperty", { Variant(QString()), Variant(1) }).BoolValue());
    EXPECT_EQ(Call(*node, u"getProperty", { Variant(u"size"_s) }).IntValue(), 12);
    EXPECT_EQ(
        Call(*node, u"getProperty", { Variant(u"missing"_s), Variant(u"dflt"_s) }).StringValue(), u"dflt"_s);
    EXPECT_EQ(Call(*node, u"getProperty", { Variant(u"missing"_s) }).Type(), VT_EMPTY);
    // Removing a property returns the value it had. The second removal finds nothing and gives an
    // empty value, as does reading a missing property without a default.
    EXPECT_EQ(Call(*node, u"removeProperty", { Variant(u"size"_s) }).IntValue(), 12);
    EXPECT_EQ(Call(*node, u"removeProperty", { Variant(u"size"_s) }).Type(), VT_EMPTY);

    // The arguments are the text, the column and whether the cell can be edited. The false that
    // comes back is no sign of failure: "42" is in column 2 right afterwards.
    EXPECT_FALSE(Call(*node, u"setText", { Variant(u"int"_s), Variant(1), Variant(true) }).BoolValue());
    EXPECT_FALSE(Call(*node, u"setText", { Variant(u"42"_s), Variant(2) }).BoolValue());
    const CTreeTableModel& model = table->Model();
    EXPECT_EQ(model.index(0, 2).data().toString(), u"42"_s);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable) << "editable given: it stays editable";
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable) << "no editable given: not editable";
    EXPECT_EQ(Call(*node, u"getText", { Variant(2) }).StringValue(), u"42"_s);
    // The table has columns 0 to 2, and asking for column 7 gives an empty text instead of an
    // error.
    EXPECT_EQ(Call(*node, u"getText", { Variant(7) }).StringValue(), QString());
    EXPECT_TRUE(Get(*table, u"enable").BoolValue());
    EXPECT_TRUE(PutProperty(*table, u"enable", Variant(false)).Succeeded());
    EXPECT_FALSE(view->isEnabled());
}

TEST_F(TreeTable, APlaceholderIsDefinedOnceWhenItsRowIsFirstDrawn)
{
    Call(*table, u"addColumn", { Variant(u"Name"_s) });
    const DispatchRef<CXTreeNode> withHandler = Insert(u"with handler"_s);
    const DispatchRef<CXTreeNode> without = Insert(u"without"_s);
    // Holds the nodes that the handler inserts. If the handler dropped its reference, the new row
    // would vanish again before the labels are compared.
    std::vector<DispatchRef<CXTreeNode>> kept;
    DispatchRef<CRecordingFunction> define(new CRecordingFunction([&](const Variant& placeholder) {
        const DispatchRef<CXTreeNode> node = NodeOf(placeholder);
        Call(*node, u"setText", { Variant(u"defined"_s), Variant(0) });
        kept.push_back(Insert(u"more"_s, Value(withHandler)));
    }));
    const DispatchRef<CXTreeNode> placeholder = Insert(u"..."_s, Value(withHandler));
    EXPECT_TRUE(PutProperty(*placeholder, u"needsDefining", Variant(true)).Succeeded());
    EXPECT_TRUE(PutProperty(*placeholder, u"functionHandler", Variant(DispatchPtr(define))).Succeeded());
    // Neither child of this parent has a handler and only the first is marked as needing one. Once
    // the marked row is drawn, both siblings are expected to read "Data not available", so the
    // effect is not limited to the marked node.
    const DispatchRef<CXTreeNode> empty1 = Insert(u"..."_s, Value(without));
    const DispatchRef<CXTreeNode> empty2 = Insert(u"later"_s, Value(without));
    EXPECT_TRUE(PutProperty(*empty1, u"needsDefining", Variant(true)).Succeeded());

    view->repaint();
    QApplication::processEvents();
    EXPECT_EQ(define->calls, 0) << "a collapsed parent draws no placeholder";
    view->expand(IndexOf(withHandler));
    view->expand(IndexOf(without));
    view->repaint();
    // Drawing a row only queues its script callback, so the handler runs while events are
    // processed. The second round takes care of work that the first one may have queued.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(define->calls, 1);
    EXPECT_EQ(ShownLabels(IndexOf(withHandler)), (QStringList { u"defined"_s, u"more"_s }));
    EXPECT_EQ(
        ShownLabels(IndexOf(without)), (QStringList { u"Data not available"_s, u"Data not available"_s }));
    // Collapsing and expanding makes the row be drawn a second time. The count must stay at 1, so
    // a placeholder stops asking once it has been defined.
    view->collapse(IndexOf(withHandler));
    view->expand(IndexOf(withHandler));
    view->repaint();
    QApplication::processEvents();
    EXPECT_EQ(define->calls, 1) << "drawn again, defined once";
}

TEST(ListTable, RowsInsertInOrderAndDeletedItemsSaySo)
{
    FrameDouble frame;
    DispatchRef<CXListTable> table(new CXListTable);
    QWidget window;
    table->CreateView(&window);
    table->SetStyles(40, 0xA200000);
    Call(*table, u"addColumn", { Variant(u"Name"_s) });
    EXPECT_EQ(Get(*table, u"type").StringValue(), u"ListTable"_s);
    // The list's insertItem takes only a text and the item to follow, with no parent. Adding c
    // after a gives the order a, c, b, which the model and the neighbour calls below have to agree
    // on.
    const DispatchRef<CXTreeNode> a = NodeOf(Call(*table, u"insertItem", { Variant(u"a"_s) }));
    const DispatchRef<CXTreeNode> b = NodeOf(Call(*table, u"insertItem", { Variant(u"b"_s) }));
    const DispatchRef<CXTreeNode> c
        = NodeOf(Call(*table, u"insertItem", { Variant(u"c"_s), Variant(DispatchPtr(a)) }));
    const CTreeTableModel& model = table->Model();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1, 0).data().toString(), u"c"_s);
    EXPECT_EQ(Get(*a, u"type").StringValue(), u"ListItem"_s);
    // The first item has no previous and the last no next, and both calls answer with an empty
    // value.
    EXPECT_EQ(Call(*a, u"getPreviousItem").Type(), VT_EMPTY);
    EXPECT_EQ(Call(*b, u"getNextItem").Type(), VT_EMPTY);
    EXPECT_EQ(Call(*a, u"getNextItem").DispatchValue(), c.get());
    EXPECT_EQ(Call(*a, u"getListTable").DispatchValue(), table.get());
    EXPECT_EQ(Get(*Call(*a, u"getParentNode").DispatchValue(), u"type").StringValue(), u"TreeNode"_s);
    EXPECT_FALSE(Call(*table, u"deleteItem", { Variant(u"a"_s) }).BoolValue());
    // This goes further than deleteNode on a tree table: the item itself is deleted, not just its
    // row. Its text then reads as empty and the read writes the message, while the refused call
    // with a plain text before it has written nothing.
    EXPECT_TRUE(Call(*table, u"deleteItem", { Variant(DispatchPtr(a)) }).BoolValue());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(Call(*a, u"getText", { Variant(0) }).StringValue().isEmpty());
    EXPECT_EQ(frame.outputs, (QStringList { u"TreeNode has been deleted.\r\n"_s }));
}

TEST_F(TreeTable, TenThousandsOfRowsAreDefinedOnlyWhereTheyAreDrawn)
{
    Call(*table, u"addColumn", { Variant(u"Name"_s) });
    int defined = 0;
    DispatchRef<CRecordingFunction> define(new CRecordingFunction([&](const Variant&) { ++defined; }));
    // Each row lives only as long as its reference, so all of them are kept here until the end of
    // the test.
    std::vector<DispatchRef<CXTreeNode>> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        rows.push_back(Insert(u"row %1"_s.arg(i)));
        rows.back()->SetNeedsDefining(true);
        rows.back()->SetFunctionHandler(DispatchPtr(define));
    }
    EXPECT_EQ(table->Model().rowCount(), 100000);
    view->repaint();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(defined, 0);
    // The view is 300 pixels high, so only a small part of the 100000 rows is drawn and the
    // handler runs fewer than 100 times.
    EXPECT_LT(defined, 100) << "only the rows on the screen";
    view->scrollToBottom();
    view->repaint();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(rows.back()->GetNeedsDefining()) << "the last row was drawn";
    // scrollToBottom goes straight to the end, so the rows in the middle are passed without being
    // drawn and still wait for their definition.
    EXPECT_TRUE(rows[50000]->GetNeedsDefining()) << "a row never drawn is never defined";
    // Taking the tree away and back keeps every row.
    const DispatchRef<CXTreeNode> root = NodeOf(Call(*table, u"detachRootNode"));
    EXPECT_TRUE(Call(*table, u"attachRootNode", { Value(root) }).BoolValue());
    EXPECT_EQ(table->Model().rowCount(), 100000);
}

// The item list under random insertions, removals, hiding and showing,
// against a plain list of (label, hidden) pairs, the invariants checked after
// each step.
TEST(CTreeItem, RandomEditsKeepTheLinksAndTheShownRows)
{
    // The fixed seed gives the same edits on every run, so a failure reported for a step can be
    // repeated.
    QRandomGenerator random(4711);
    CTreeItem parent;
    std::vector<std::pair<QString, bool>> plain;
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
        const int count = int(plain.size());
        // 0 and 1 insert, 2 takes the first item, 3 takes the last, 4 hides and 5 shows an item.
        // An empty list always gets an insertion, since the other choices need an item.
        const int choice = random.bounded(6);
        if (count == 0 || choice <= 1) {
            // The position runs from 0 to count, so the end is included. Position 0 has no
            // predecessor and is marked by the last argument of Insert. For position 2 the walk
            // starts at the first child and moves once, so the new item follows the second child
            // and gets index 2.
            const int at = count == 0 ? 0 : int(random.bounded(count + 1));
            CTreeItem* after = at == 0 ? nullptr : parent.FirstChild();
            for (int i = 1; i < at; ++i)
                after = after->NextSibling();
            const QString label = QString::number(next++);
            parent.Insert(std::make_unique<CTreeItem>(label), after, at == 0);
            plain.insert(plain.begin() + at, { label, false });
        } else {
            const int at = int(random.bounded(count));
            CTreeItem* item = parent.FirstChild();
            for (int i = 0; i < at; ++i)
                item = item->NextSibling();
            if (choice == 2 || choice == 3) {
                // The ends, where tables of many rows are emptied.
                CTreeItem* end = choice == 2 ? parent.FirstChild() : parent.LastChild();
                // The plain list drops the same end that was just picked. Take gives the ownership
                // back, and the reset below destroys the item at once.
                plain.erase(choice == 2 ? plain.begin() : plain.end() - 1);
                parent.Take(end).reset();
            } else {
                const bool hidden = choice == 4;
                item->SetHidden(hidden);
                plain[size_t(at)].second = hidden;
            }
        }
        ASSERT_TRUE(parent.check()) << "step " << step;
        // The links are checked after each step, but the shown rows are read only on every
        // seventh. Several edits can therefore pile up in between, and the rows must still come
        // out right.
        if (step % 7 == 0) {
            QStringList expected;
            for (const auto& [label, hidden] : plain) {
                if (!hidden)
                    expected << label;
            }
            QStringList shown;
            for (const CTreeItem* item : parent.ShownChildren())
                shown << item->Text(0);
            // The row numbers checked next count shown items only: of three items with the second
            // hidden, the third has row 1.
            ASSERT_EQ(shown, expected) << "step " << step;
            for (int row = 0; row < int(parent.ShownChildren().size()); ++row)
                ASSERT_EQ(parent.ShownChildren()[size_t(row)]->ShownRow(), row);
        }
    }
}
