// The item model of the workspace trees: handles that name nothing once
// their item went (even when its slot holds a newer item, or in another
// tree), a fixed-seed run of random edits checked against a plain tree with
// Qt's model tester and a view attached, batches that reach the views as
// one insertion, and the busy state apart from the label.

#include "workspace/tree/WorkspaceTreeModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Only the label is filled in; every other field of the record stays as make_shared
// value-initialises it.
std::shared_ptr<CTreeItemRecord> Recorded(const QString& label)
{
    auto record = std::make_shared<CTreeItemRecord>();
    record->label = label;
    return record;
}

// Appends as the last child of parent, giving item and record the same label. The result is passed
// straight through, so a parent that names nothing shows up as NoTreeItem.
TreeItemHandle Add(CWorkspaceTreeModel& model, TreeItemHandle parent, const QString& label)
{
    return model.Insert(parent, InsertLast, label, QIcon(), Recorded(label));
}

// Frees two slots, refills them, then puts every query and edit to handles that should name
// nothing, both in their own tree and in a second one.
TEST(CWorkspaceTreeModel, AStaleHandleNamesNothingOnceItsSlotHoldsANewerItem)
{
    CWorkspaceTreeModel model;
    const TreeItemHandle folder = Add(model, NoTreeItem, u"folder"_s);
    const TreeItemHandle inner = Add(model, folder, u"inner"_s);
    const TreeItemHandle kept = Add(model, NoTreeItem, u"kept"_s);
    // This takes inner along with its folder, so two slots come free, while kept stays so the tree
    // is not simply empty again.
    model.Remove(folder);
    ASSERT_TRUE(model.Check());
    // The new items take the freed slots.
    const TreeItemHandle first = Add(model, NoTreeItem, u"first"_s);
    const TreeItemHandle second = Add(model, first, u"second"_s);
    ASSERT_TRUE(model.Check());
    // Both sides are sorted because the test only requires that the two freed slots are reused,
    // not in which order they are handed out.
    std::vector<std::uint32_t> reused { first.index, second.index };
    std::sort(reused.begin(), reused.end());
    std::vector<std::uint32_t> freed { folder.index, inner.index };
    std::sort(freed.begin(), freed.end());
    ASSERT_EQ(reused, freed);

    CWorkspaceTreeModel other;
    const TreeItemHandle otherItem = Add(other, NoTreeItem, u"other"_s);
    // first and second now fill the slots of folder and inner, so one of them has the same slot
    // index as otherItem. Telling trees apart by slot alone would therefore fail below.
    ASSERT_EQ(otherItem.index, folder.index < inner.index ? folder.index : inner.index)
        << "the other tree's first item takes the slot a stale handle names";

    // Whatever a stale handle (or one of another tree) is asked or told,
    // no item answers or changes.
    for (const auto& [stale, tree] : { std::pair(folder, &model), std::pair(inner, &model),
             std::pair(kept, &other), std::pair(first, &other) }) {
        // The first two pairs are removed items asked of their own tree; the last two are live
        // items of model asked of a tree they do not belong to.
        CWorkspaceTreeModel& target = *tree;
        EXPECT_FALSE(target.Names(stale));
        EXPECT_FALSE(target.IndexOf(stale).isValid());
        EXPECT_EQ(target.Record(stale), nullptr);
        EXPECT_EQ(target.Label(stale), QString());
        EXPECT_TRUE(target.Children(stale).empty());
        EXPECT_EQ(Add(target, stale, u"below"_s), NoTreeItem);
        // Merge answers with one handle per record even when the parent names nothing, so a single
        // record gives a vector holding one NoTreeItem.
        EXPECT_EQ(target.Merge(stale, { Recorded(u"merged"_s) }, { 0 }, {}), std::vector { NoTreeItem });
        // The spy starts after the refused Add and Merge, so the count covers just the four
        // setters that follow.
        QSignalSpy changed(&target, &QAbstractItemModel::dataChanged);
        target.SetLabel(stale, u"renamed"_s);
        target.SetBusy(stale, true);
        target.SetBold(stale, true);
        target.SetHasChildrenButton(stale, true);
        EXPECT_EQ(changed.count(), 0);
        // Called without a parent, rowCount counts top-level rows only; the Check below looks at
        // the table as a whole.
        const int count = target.rowCount();
        target.Remove(stale);
        EXPECT_EQ(target.rowCount(), count);
        EXPECT_TRUE(target.Check());
    }
    EXPECT_EQ(model.Label(first), u"first"_s);
    EXPECT_EQ(model.Label(second), u"second"_s);
    EXPECT_EQ(model.Children(first), std::vector { second });
    EXPECT_EQ(other.Label(otherItem), u"other"_s);
}

// A plain tree beside the model: each item's label and children by handle.
struct PlainItem {
    QString label;
    // Kept in row order: the position in this vector is the row the model must report.
    std::vector<TreeItemHandle> children;
};

// Every item's children, read through the model's own interface as a view reads them.
bool SameAsPlain(const CWorkspaceTreeModel& model, const std::map<TreeItemHandle, PlainItem>& plain,
    TreeItemHandle parent, const QModelIndex& index)
{
    // Comparing the counts first keeps the row subscript below within the plain children.
    if (model.rowCount(index) != int(plain.at(parent).children.size()))
        return false;
    for (int row = 0; row < model.rowCount(index); ++row) {
        const QModelIndex child = model.index(row, 0, index);
        const TreeItemHandle handle = plain.at(parent).children[std::size_t(row)];
        // The parent must lead back to the index the child was asked from, which for top-level
        // items is the invalid index. The recursion comes last, so a subtree is walked only once
        // its own item matches.
        if (model.HandleOf(child) != handle || model.parent(child) != index
            || child.data().toString() != plain.at(handle).label || !SameAsPlain(model, plain, handle, child))
            return false;
    }
    return true;
}

// Each step makes the same random edit in the model and in the plain tree, then compares the two
// in full. Handles of live and removed items, a persistent index and the view's current item are
// checked at every step too.
TEST(CWorkspaceTreeModel, RandomEditsKeepTheTableWholeAndTheViewsInStep)
{
    CWorkspaceTreeModel model;
    // In Warning mode a violated model rule is only logged, so the test has to gather the messages
    // itself to fail on them.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Static because the handler must convert to a plain function pointer and so cannot capture a
    // local. It outlives the test, hence the clear for a repeated run in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
              if (QByteArrayView(context.category) == "qt.modeltest")
                  warnings << message;
          });
    QTreeView view;
    view.setModel(&model);
    view.resize(200, 300);
    view.show();

    // The NoTreeItem entry stands for the invisible root, and its children are the top-level
    // items.
    std::map<TreeItemHandle, PlainItem> plain { { NoTreeItem, {} } };
    std::vector<TreeItemHandle> live;
    // Handles collect here for the whole run, so each one is tested again after its slot may have
    // been refilled many times.
    std::vector<TreeItemHandle> removed;
    std::mt19937 random(23);
    // The lower bound of 1 avoids a modulo by zero: pick(0) gives 0, which is a valid subscript
    // only if the caller knows the list is not empty.
    const auto pick
        = [&](std::size_t count) { return std::size_t(random() % std::max<std::size_t>(count, 1)); };
    // Roughly one pick in three goes to the top level, as does every pick while the tree is empty.
    const auto anyParent
        = [&] { return live.empty() || random() % 3 == 0 ? NoTreeItem : live[pick(live.size())]; };
    int labelNumber = 0;
    const auto newLabel = [&] { return u"item %1"_s.arg(labelNumber++); };
    // Mirrors Remove: the item leaves its parent's list, then its whole subtree moves from plain
    // and live to removed. All entries are searched because a plain item does not know its parent.
    const auto erase = [&](TreeItemHandle item) {
        // Children go before their parent's entry, since the loop reads that entry's list. Erasing
        // other entries of a std::map leaves the reference to it valid.
        std::function<void(TreeItemHandle)> drop = [&](TreeItemHandle gone) {
            for (const TreeItemHandle child : plain.at(gone).children)
                drop(child);
            plain.erase(gone);
            std::erase(live, gone);
            removed.push_back(gone);
        };
        for (auto& [handle, entry] : plain)
            std::erase(entry.children, item);
        drop(item);
    };
    // A persistent index follows one item through every edit until it goes.
    TreeItemHandle followed = NoTreeItem;
    QPersistentModelIndex follower;

    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const unsigned operation = random() % 10;
        // Fewer than four live items forces an insertion, so the later branches have a live item
        // to pick.
        if (operation < 3 || live.size() < 4) {
            const TreeItemHandle parent = anyParent();
            std::vector<TreeItemHandle>& siblings = plain.at(parent).children;
            // The range is 0 to size + 1: 0 means first, size + 1 means last, and anything between
            // means after siblings[where - 1]. With three siblings, where = 2 goes after
            // siblings[1] and lands in row 2, while where = 4 means last and lands in row 3.
            const std::size_t where = pick(siblings.size() + 2);
            const TreeItemHandle after = where == 0 ? InsertFirst
                : where > siblings.size()           ? InsertLast
                                                    : siblings[where - 1];
            const QString label = newLabel();
            const TreeItemHandle item = model.Insert(parent, after, label, QIcon(), Recorded(label));
            const std::size_t row = after == InsertFirst ? 0 : after == InsertLast ? siblings.size() : where;
            siblings.insert(siblings.begin() + qsizetype(row), item);
            plain[item] = { label, {} };
            live.push_back(item);
        } else if (operation < 5) {
            const TreeItemHandle parent = anyParent();
            const std::size_t count = plain.at(parent).children.size();
            std::vector<std::shared_ptr<CTreeItemRecord>> records;
            std::vector<int> places;
            for (std::size_t i = 1 + pick(12); i > 0; --i) {
                records.push_back(Recorded(newLabel()));
                // A place counts the old children that come before the record, from 0 (before them
                // all) to count (after them all).
                places.push_back(int(pick(count + 1)));
            }
            // The expected order is built in one forward pass over the old children, which works
            // only with ascending places.
            std::sort(places.begin(), places.end());
            const std::vector<TreeItemHandle> items = model.Merge(parent, records, places, {});
            ASSERT_EQ(items.size(), records.size());
            std::vector<TreeItemHandle> merged;
            const std::vector<TreeItemHandle>& old = plain.at(parent).children;
            std::size_t next = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                // Copies the old children due before this record. With old children A B C and
                // places 0, 2, 2 the result is r0 A B r1 r2 C, so records sharing a place keep
                // their order.
                while (next < std::size_t(places[i]))
                    merged.push_back(old[next++]);
                merged.push_back(items[i]);
                plain[items[i]] = { records[i]->label, {} };
                live.push_back(items[i]);
            }
            // Old children behind the last place follow at the end. old still refers to the list
            // being replaced, so the result is built apart and moved in afterwards.
            merged.insert(merged.end(), old.begin() + qsizetype(next), old.end());
            plain.at(parent).children = std::move(merged);
        } else if (operation < 8) {
            const TreeItemHandle item = live[pick(live.size())];
            model.Remove(item);
            erase(item);
        } else if (operation < 9) {
            const TreeItemHandle item = live[pick(live.size())];
            const QString label = newLabel();
            model.SetLabel(item, label);
            plain.at(item).label = label;
        } else {
            // Switches the persistent index and the view's current item to another live item,
            // which the checks below track from then on.
            followed = live[pick(live.size())];
            follower = model.IndexOf(followed);
            view.setCurrentIndex(follower);
        }
        ASSERT_TRUE(model.Check());
        ASSERT_TRUE(SameAsPlain(model, plain, NoTreeItem, {}));
        for (const TreeItemHandle item : live)
            ASSERT_EQ(model.HandleOf(model.IndexOf(item)), item);
        for (const TreeItemHandle gone : removed)
            ASSERT_FALSE(model.Names(gone));
        if (followed != NoTreeItem) {
            // The persistent index must turn invalid exactly when its item goes, including when an
            // ancestor was removed. The view is compared only while the item exists, as it picks
            // another current item afterwards.
            ASSERT_EQ(follower.isValid(), model.Names(followed));
            if (follower.isValid()) {
                ASSERT_EQ(model.HandleOf(follower), followed);
                ASSERT_EQ(model.HandleOf(view.currentIndex()), followed)
                    << "the view's current item follows it";
            }
        }
        // repaint paints at once, without an event loop, so the view really lays out and reads the
        // model between edits.
        if (step % 50 == 0)
            view.viewport()->repaint();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// However a batch interleaves with the children, the views hear of it as
// one insertion and at most one reordering, and their current item stays
// on its item.
TEST(CWorkspaceTreeModel, ABatchReachesTheViewsAsOneInsertion)
{
    CWorkspaceTreeModel model;
    const TreeItemHandle root = Add(model, NoTreeItem, u"root"_s);
    std::vector<std::shared_ptr<CTreeItemRecord>> records;
    std::vector<int> places;
    for (int i = 0; i < 1000; ++i)
        records.push_back(Recorded(u"odd %1"_s.arg(i)));
    // All records share place 0 under a childless root, so they keep their order and row 500 holds
    // "odd 500", the label checked after each batch.
    places.assign(records.size(), 0);
    model.Merge(root, records, places, {});
    QTreeView view;
    view.setModel(&model);
    const QModelIndex rootIndex = model.IndexOf(root);
    view.expand(rootIndex);
    view.setCurrentIndex(model.index(500, 0, rootIndex));

    struct Batch {
        const char* what;
        int place; // < 0: every other child
        // How many layoutChanged signals the batch is expected to cause.
        int layoutChanges;
    };
    // Appending needs no reordering, hence 0. Its place, 1 << 30, lies far beyond the child count
    // and so means the end.
    for (const Batch& batch : { Batch { "interleaved", -1, 1 }, Batch { "at the end", 1 << 30, 0 } }) {
        SCOPED_TRACE(batch.what);
        const int count = model.rowCount(rootIndex);
        records.clear();
        places.clear();
        for (int i = 0; i < 1000; ++i) {
            records.push_back(Recorded(u"%1 %2"_s.arg(QLatin1StringView(batch.what)).arg(i)));
            // With 1000 children, records 0 to 499 go before children 0, 2, 4 and so on; from
            // record 500 on, the place is 1000 or more and they land at the end.
            places.push_back(batch.place < 0 ? 2 * i : batch.place);
        }
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reordered(&model, &QAbstractItemModel::layoutChanged);
        model.Merge(root, records, places, {});
        EXPECT_EQ(inserted.count(), 1);
        EXPECT_EQ(reordered.count(), batch.layoutChanges);
        EXPECT_EQ(model.rowCount(rootIndex), count + 1000);
        // The interleaved batch puts records 0 to 250 ahead of "odd 500", moving it from row 500
        // to row 751; the current item has to move along.
        EXPECT_EQ(view.currentIndex().data().toString(), u"odd 500"_s);
        EXPECT_TRUE(model.Check());
    }
    // Record i went before child 2i: two children between each pair of records.
    QStringList first;
    for (int row = 0; row < 4; ++row)
        first << model.index(row, 0, rootIndex).data().toString();
    EXPECT_EQ(first, QStringList({ u"interleaved 0"_s, u"odd 0"_s, u"odd 1"_s, u"interleaved 1"_s }));
}

// The busy state shows after the label and leaves the label alone, even a
// label that ends in the suffix's own text.
TEST(CWorkspaceTreeModel, BusyItemsShowTheSuffixAfterTheirLabel)
{
    CWorkspaceTreeModel model;
    model.SetBusySuffix(u" [Parsing...]"_s);
    // The label itself ends in the suffix, so telling the busy state from the displayed text would
    // go wrong here.
    const QString label = u"Sub [Parsing...]"_s;
    const TreeItemHandle item = Add(model, NoTreeItem, label);
    const QModelIndex index = model.IndexOf(item);
    EXPECT_FALSE(model.hasChildren(index));
    // The button makes hasChildren true although no child row has been added.
    model.SetHasChildrenButton(item, true);
    EXPECT_TRUE(model.hasChildren(index)) << "a folder never listed shows its button";
    model.SetBusy(item, true);
    EXPECT_TRUE(model.IsBusy(item));
    // The suffix now appears twice: "Sub [Parsing...] [Parsing...]".
    EXPECT_EQ(index.data().toString(), label + u" [Parsing...]"_s);
    EXPECT_EQ(model.Label(item), label);
    model.SetBusy(item, false);
    // Only the added suffix goes; stripping the suffix text from the label would leave "Sub".
    EXPECT_EQ(index.data().toString(), label);
    model.SetBold(item, true);
    EXPECT_TRUE(index.data(Qt::FontRole).value<QFont>().bold());
}

} // namespace
