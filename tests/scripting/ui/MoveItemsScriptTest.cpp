// The Move Items dialog as a script shows it, driven through its buttons.

#include "ScriptUiTestSupport.h"
#include "controls/DualListDialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs a real script that opens the Move Items dialog twice and works the widgets of both as a
// user would. The answers are queued before the script starts, because each dialog is answered
// while the script is still running. They are taken in order: the first moves rows and accepts,
// the second changes the lists and rejects.
class ScriptMoveItems : public ScriptUiFixture { };

QStringList Rows(const QListWidget& list)
{
    QStringList rows;
    for (int row = 0; row < list.count(); ++row)
        rows << list.item(row)->text();
    return rows;
}

} // namespace

TEST_F(ScriptMoveItems, MovedItemsComeBackSortedByTheirTextsAndCancelKeepsTheLists)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            auto& moves = dynamic_cast<CDualListDialog&>(dialog);
            EXPECT_EQ(dialog.windowTitle(), u"Fruit"_s);
            EXPECT_EQ(
                Rows(*moves.AvailableList()), (QStringList { u"APPLE"_s, u"APPLE"_s, u"FIG"_s, u"PEAR"_s }));
            EXPECT_EQ(Rows(*moves.ChosenList()), QStringList { u"KIWI"_s });
            // Both apples and the pear go across.
            moves.AvailableList()->clearSelection();
            // Rows 0 and 1 have equal texts but are separate entries; with row 3 gone too, only
            // FIG stays behind.
            for (int row : { 0, 1, 3 })
                moves.AvailableList()->item(row)->setSelected(true);
            QTest::mouseClick(dialog.findChild<QPushButton*>(u"Add"_s), Qt::LeftButton);
            EXPECT_EQ(
                Rows(*moves.ChosenList()), (QStringList { u"APPLE"_s, u"APPLE"_s, u"KIWI"_s, u"PEAR"_s }));
            dialog.accept();
        },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Move Items"_s);
            // Changing the lists before the reject gives the check its meaning: the log's third
            // line must still read fig | apple,apple,kiwi,pear.
            QTest::mouseClick(dialog.findChild<QPushButton*>(u"RemoveAll"_s), Qt::LeftButton);
            dialog.reject();
        },
    });
    auto site = Run(u"MoveItems.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(TakeLog(),
        u"true\n"
        "fig | apple,apple,kiwi,pear\n"
        "false fig | apple,apple,kiwi,pear\n"
        "Invalid parameter 5 in call to showMoveListItemsDialog(). Expected List object.\n"_s);
}
