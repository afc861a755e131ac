// The Choose List dialogs as scripts of both engines show them, answered
// through their widgets.

#include "ScriptUiTestSupport.h"
#include "controls/ChooseListDialog.h"
#include "scripting/objects/values/ScriptGlobals.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class ScriptChooseList : public ScriptUiFixture { };

QListWidget* Choices(QDialog& dialog)
{
    return dialog.findChild<QListWidget*>(u"ChooseListRows"_s);
}

QStringList ChoiceTexts(QDialog& dialog)
{
    return RowTexts(Choices(dialog));
}

} // namespace

TEST_F(ScriptChooseList, EachFormShowsItsRowsAndAnswersWhatTheUserChose)
{
    QStringList seen;
    AnswerDialogs({
        // Several, sorted without regard to case: Select All, then OK.
        [&](QDialog& dialog) {
            seen << ChoiceTexts(dialog).join(u","_s) << dialog.windowTitle();
            EXPECT_EQ(Choices(dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);
            EXPECT_TRUE(Choices(dialog)->selectedItems().isEmpty());
            QTest::mouseClick(dialog.findChild<QPushButton*>(u"SelectAll"_s), Qt::LeftButton);
            ClickOk(dialog);
        },
        // The simple form: texts from the display function, the empty one
        // left out, the first row current; Down and Enter choose the next.
        [&](QDialog& dialog) {
            seen << ChoiceTexts(dialog).join(u","_s);
            EXPECT_EQ(Choices(dialog)->currentRow(), 0);
            EXPECT_FALSE(dialog.findChild<QPushButton*>(u"SelectAll"_s)->isVisible());
            QTest::keyClick(Choices(dialog), Qt::Key_Down);
            QTest::keyClick(Choices(dialog), Qt::Key_Return);
        },
        // One in list order, nothing chosen: OK answers empty.
        [&](QDialog& dialog) {
            seen << ChoiceTexts(dialog).join(u","_s);
            ClickOk(dialog);
        },
        // chooseItem's initial row counts in the sorted display; a double
        // click on it confirms.
        [&](QDialog& dialog) {
            seen << dialog.windowTitle();
            QListWidget* rows = Choices(dialog);
            EXPECT_EQ(rows->currentRow(), 2);
            DoubleClick(rows->viewport(), rows->visualItemRect(rows->item(2)).center());
        },
        [&](QDialog& dialog) { ClickOk(dialog); },
        [&](QDialog& dialog) { dialog.reject(); },
    });
    auto site = Run(u"ChooseList.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(seen,
        (QStringList { u"apple,Banana,pear,skip"_s, u"Choose List"_s, u"APPLE,BANANA,PEAR"_s,
            u"pear,apple,skip,Banana"_s, u"Pick"_s }));
    EXPECT_EQ(TakeLog(),
        u"list 4: apple Banana pear skip \n"
        "Banana\n"
        "empty\n"
        "pear\n"
        "empty\n"
        "empty\n"
        "Invalid parameter 2 in call to Host.chooseFromList(). Expected List object.\n"
        "4\n"_s);
}

TEST_F(ScriptChooseList, VbScriptChoosesAnItemInListOrderAndThePlacementIsKept)
{
    AnswerDialogs({ [](QDialog& dialog) {
        EXPECT_EQ(ChoiceTexts(dialog), (QStringList { u"one"_s, u"two"_s, u"three"_s }));
        EXPECT_EQ(Choices(dialog)->currentRow(), 1);
        dialog.resize(500, 420);
        ClickOk(dialog);
    } });
    auto site = Run(u"ChooseListVb.script"_s);
    EXPECT_EQ(TakeLog(), u"two"_s);
    EXPECT_FALSE(m_profile.GetString(u"Dialog:ChooseListNumbers"_s, u"WindowPlacement"_s).isEmpty())
        << "OK keeps the placement under the caption";
}
