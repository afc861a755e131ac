// The dual-list chooser on real list boxes and buttons: the moves of its
// Part's cases, with the invariants checked after every step.

#include "controls/DualListHelper.h"

#include "support/QtPrinters.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Member order matters here. The dialog is declared first and owns the lists and buttons as their
// parent; the helper is declared last, so it is destroyed first, while the widgets it was attached
// to still exist.
class DualList : public ::testing::Test {
protected:
    // Five available items a..e, chosen ones given; extended selection in
    // both lists, in array order (no sorting).
    void Build(int chosenCount = 0, bool sorted = false)
    {
        // Ids 1 to 5 get the texts a to e, so id 2 is "b". Chosen items count from 10, which keeps
        // the two sets of ids apart.
        for (CDualListHelper::Id id = 1; id <= 5; ++id)
            helper.AddAvailable(id, QString(QChar(u'a' + id - 1)));
        for (int i = 0; i < chosenCount; ++i)
            helper.AddChosen(CDualListHelper::Id(10 + i), u"c%1"_s.arg(i));
        for (QListWidget* list : { available, chosen }) {
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list->setSortingEnabled(sorted);
        }
        helper.Attach(available, chosen, { add, addAll, remove, removeAll, up, down });
        ASSERT_TRUE(helper.check());
    }

    // Returns its argument so that it can serve in the member initializers. At x 0 and 200 with a
    // width of 180 the lists don't overlap, so a click on one can't land on the other.
    static QListWidget* Placed(QListWidget* list, int x)
    {
        list->setGeometry(x, 0, 180, 200);
        return list;
    }

    QStringList Texts(const QListWidget* list) const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
    // Walks the rows from the top, so the result is ascending whatever the order of selecting.
    QList<int> Selected(const QListWidget* list) const
    {
        QList<int> rows;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected())
                rows << row;
        }
        return rows;
    }
    // Clearing first makes the given rows the whole selection. Each row must exist, because item()
    // gives null for one out of range.
    void Select(QListWidget* list, QList<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }

    QDialog dialog;
    QListWidget* available = Placed(new QListWidget(&dialog), 0);
    QListWidget* chosen = Placed(new QListWidget(&dialog), 200);
    QPushButton* add = new QPushButton(u"Add >>"_s, &dialog);
    QPushButton* addAll = new QPushButton(u"Add All"_s, &dialog);
    QPushButton* remove = new QPushButton(u"<< Remove"_s, &dialog);
    QPushButton* removeAll = new QPushButton(u"Remove All"_s, &dialog);
    QPushButton* up = new QPushButton(u"Move Up"_s, &dialog);
    QPushButton* down = new QPushButton(u"Move Down"_s, &dialog);
    CDualListHelper helper;
};

} // namespace

TEST_F(DualList, AddAppendsTheSelectedRowsAndSelectsThemOnBothSides)
{
    Build(1);
    // Rows 1, 2 and 4 are b, c and e, with ids 2, 3 and 5. They land behind c0 as chosen rows 1 to
    // 3. Of the a and d left behind, d now stands at row 1, where the first moved row was, and
    // takes the selection.
    Select(available, { 1, 2, 4 });
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(helper.check());
    EXPECT_EQ(Texts(chosen), (QStringList { u"c0"_s, u"b"_s, u"c"_s, u"e"_s }));
    EXPECT_EQ(Selected(chosen), (QList<int> { 1, 2, 3 }));
    EXPECT_EQ(Texts(available), (QStringList { u"a"_s, u"d"_s }));
    EXPECT_EQ(Selected(available), (QList<int> { 1 })) << "the row now at the index of the first moved one";
    EXPECT_EQ(helper.Chosen(), (std::vector<CDualListHelper::Id> { 10, 2, 3, 5 }));
}

TEST_F(DualList, RemovingTheLastChosenRowDisablesTheChosenSideButtons)
{
    Build(1);
    Select(chosen, { 0 });
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(helper.check());
    EXPECT_EQ(chosen->count(), 0);
    for (QPushButton* button : { remove, removeAll, up, down })
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(addAll->isEnabled());
    // The removed c0 is available again, so all six items move. Afterwards only row 0 is selected,
    // whereas Add selects every row it moved.
    QTest::mouseClick(addAll, Qt::LeftButton);
    ASSERT_TRUE(helper.check());
    EXPECT_EQ(available->count(), 0);
    EXPECT_EQ(chosen->count(), 6);
    EXPECT_EQ(Selected(chosen), (QList<int> { 0 }));
    EXPECT_FALSE(addAll->isEnabled());
}

TEST_F(DualList, MoveUpSwapsOnlyRowsNotPackedAtTheTop)
{
    Build(5);
    Select(chosen, { 0, 2 });
    helper.UpdateButtons();
    EXPECT_TRUE(up->isEnabled());
    // Row 0 has nowhere to go and stays. Row 2 swaps with the unselected row 1, which puts c2
    // before c1 and leaves rows 0 and 1 selected.
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(helper.check());
    EXPECT_EQ(Texts(chosen), (QStringList { u"c0"_s, u"c2"_s, u"c1"_s, u"c3"_s, u"c4"_s }));
    EXPECT_EQ(Selected(chosen), (QList<int> { 0, 1 }));
    EXPECT_FALSE(up->isEnabled()) << "rows 0 and 1 are packed at the top";
    Select(chosen, { 3, 4 });
    helper.UpdateButtons();
    EXPECT_FALSE(down->isEnabled());
    // Called directly because a click on the disabled button would do nothing. Rows 3 and 4
    // already fill the bottom, so the order must hold.
    helper.MoveDown();
    EXPECT_EQ(Texts(chosen), (QStringList { u"c0"_s, u"c2"_s, u"c1"_s, u"c3"_s, u"c4"_s }))
        << "nothing changes";
    // Row 1 is c2, so one step down swaps it with c1 and brings back the starting order, with the
    // selection following to row 2.
    Select(chosen, { 1 });
    helper.MoveDown();
    EXPECT_EQ(Texts(chosen), (QStringList { u"c0"_s, u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s }));
    EXPECT_EQ(Selected(chosen), (QList<int> { 2 }));
}

TEST_F(DualList, DoubleClicksMoveAndSortedListsKeepTextOrder)
{
    // This test skips Build and attaches its own helper to the fixture's lists. Sorting is on
    // before Attach fills them.
    for (QListWidget* list : { available, chosen }) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSortingEnabled(true);
    }
    dialog.show();
    CDualListHelper sorted;
    sorted.AddAvailable(1, u"pear"_s);
    sorted.AddAvailable(2, u"apple"_s);
    sorted.AddAvailable(3, u"apple"_s);
    sorted.Attach(available, chosen, {});
    ASSERT_TRUE(sorted.check());
    EXPECT_EQ(Texts(available), (QStringList { u"apple"_s, u"apple"_s, u"pear"_s }));
    Select(available, { 1 });
    // Two items read "apple", so only the id tells which one was clicked. It is read before the
    // move, while the item is still at row 1.
    const CDualListHelper::Id second = available->item(1)->data(Qt::UserRole).toUInt();
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the list.
    const QRect row = available->visualItemRect(available->item(1));
    // A user's double click: a click, then the double click.
    QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(available->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(sorted.check());
    EXPECT_EQ(sorted.Chosen(), (std::vector<CDualListHelper::Id> { second }));
    EXPECT_EQ(Texts(available), (QStringList { u"apple"_s, u"pear"_s }));
}
