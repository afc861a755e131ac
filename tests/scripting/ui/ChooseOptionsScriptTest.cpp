// The Choose Options dialog as scripts of both engines show it, answered
// through its widgets.

#include "ScriptUiTestSupport.h"
#include "controls/PropertyControls.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the check list dialog from two scripts, toggling rows by keyboard and using its buttons,
// then compares the log each script leaves. Options finds the list in the dialog, and States and
// Toggle read and change its rows through it. Answers are queued before the script runs, one for
// each dialog in order.
class ScriptChooseOptions : public ScriptUiFixture { };

CNotifyCheckListBox* Options(QDialog& dialog)
{
    return dialog.findChild<CNotifyCheckListBox*>(u"Options"_s);
}

std::vector<bool> States(QDialog& dialog)
{
    std::vector<bool> states;
    for (int row = 0; row < Options(dialog)->count(); ++row)
        states.push_back(Options(dialog)->IsChecked(row));
    return states;
}

void Toggle(QDialog& dialog, int row)
{
    // The space key acts on the current row, so the row is made current first.
    Options(dialog)->setCurrentRow(row);
    QTest::keyClick(Options(dialog), Qt::Key_Space);
}

} // namespace

TEST_F(ScriptChooseOptions, OneAtATimeHandlersRenameTheirRowsAndCheckAllIgnoresTheRule)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Options"_s);
            EXPECT_EQ(Options(dialog)->item(2)->text(), u"gamma"_s);
            EXPECT_EQ(States(dialog), (std::vector<bool> { true, false, false }))
                << "a check that is no boolean";
            QPushButton* aux = dialog.findChild<QPushButton*>(u"Aux"_s);
            EXPECT_TRUE(aux->isVisible());
            EXPECT_EQ(aux->text(), u"More"_s);
            ClickButton(dialog, u"Aux"_s);
            Toggle(dialog, 2);
            EXPECT_EQ(States(dialog), (std::vector<bool> { false, false, true })) << "one at a time";
            Toggle(dialog, 0);
            EXPECT_EQ(Options(dialog)->item(0)->text(), u"alpha!"_s) << "row 0's handler renamed it";
            EXPECT_EQ(States(dialog), (std::vector<bool> { false, false, false }));
            // Every row is off at this point, so this leaves only row 1 checked, which the log
            // shows as "false true false".
            Toggle(dialog, 1);
            QTest::mouseClick(
                dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Choose Options"_s);
            EXPECT_FALSE(dialog.findChild<QPushButton*>(u"Aux"_s)->isVisible());
            // Three checks at once, which toggling under the one at a time rule would not allow.
            ClickButton(dialog, u"CheckAll"_s);
            EXPECT_EQ(States(dialog), (std::vector<bool> { true, true, true }));
            dialog.reject();
        },
    });
    auto site = Run(u"ChooseOptions.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(TakeLog(),
        u"aux\n"
        "false true false \n"
        "alpha! beta gamma \n"
        "empty\n"
        "Invalid parameter 3 in call to chooseOptions(). Expected List object.\n"_s);
}

TEST_F(ScriptChooseOptions, VbScriptGetsOneBooleanPerRow)
{
    AnswerDialogs({ [](QDialog& dialog) {
        ClickButton(dialog, u"CheckAll"_s);
        // Toggle flips a row, so the rows must be off first; after CheckAll alone the two toggles
        // would turn them off. Here both stay on, as the logged "True True" shows.
        ClickButton(dialog, u"ClearAll"_s);
        Toggle(dialog, 0);
        Toggle(dialog, 1);
        dialog.accept();
    } });
    auto site = Run(u"ChooseOptionsVb.script"_s);
    EXPECT_EQ(TakeLog(), u"True True 2"_s);
}
