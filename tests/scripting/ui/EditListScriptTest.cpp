// The List Manager as scripts of both engines show it, answered through its
// widgets.

#include "ScriptUiTestSupport.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The tests queue answers with AnswerDialogs and then Run a script, whose dialogs those answers
// work through their widgets. An answer is used up by one dialog, so the answers must be queued
// before Run and stand in the order in which the script opens its dialogs. Checks inside an answer
// cover what the dialog shows; the log taken afterwards covers what the script got back.
class ScriptEditList : public ScriptUiFixture { };

QListWidget* EntryRows(QDialog& dialog)
{
    // Gives null when the dialog has no such list; the callers use the result unchecked.
    return dialog.findChild<QListWidget*>(u"Rows"_s);
}

QPushButton* Button(QDialog& dialog, const QString& name)
{
    return dialog.findChild<QPushButton*>(name);
}

} // namespace

TEST_F(ScriptEditList, HandlersAddAndReplaceRowsReorderKeepsValuesAndTheScriptsListStays)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Edit"_s);
            EXPECT_EQ(RowTexts(EntryRows(dialog)), (QStringList { u"3"_s, u"a"_s, u"b"_s }))
                << "sorted, empty text dropped";
            EXPECT_FALSE(Button(dialog, u"MoveUp"_s)->isVisible()) << "no moving in a sorted list";
            EXPECT_FALSE(Button(dialog, u"Remove"_s)->isEnabled()) << "no current row";
            EXPECT_EQ(Button(dialog, u"Special1"_s)->text(), u"More..."_s);
            ClickButton(dialog, u"Add"_s);
            EXPECT_EQ(RowTexts(EntryRows(dialog)), (QStringList { u"3"_s, u"a"_s, u"b"_s, u"new"_s }));
            // Row 1 is "a"; the handler's answer "a2" takes over that row instead of becoming a
            // fifth one.
            DoubleClickRow(EntryRows(dialog), 1);
            EXPECT_EQ(RowTexts(EntryRows(dialog)), (QStringList { u"3"_s, u"a2"_s, u"b"_s, u"new"_s }))
                << "replaced in place";
            DoubleClickRow(EntryRows(dialog), 2);
            EXPECT_EQ(EntryRows(dialog)->count(), 4) << "a handler answering null changes nothing";
            ClickButton(dialog, u"Special1"_s);
            EXPECT_EQ(RowTexts(EntryRows(dialog)),
                (QStringList { u"3"_s, u"a2"_s, u"b"_s, u"new"_s, u"x"_s, u"y"_s }))
                << "a list answer adds its items";
            ClickButton(dialog, u"Special2"_s);
            EXPECT_EQ(EntryRows(dialog)->count(), 6) << "a handler that throws adds nothing";
            // Row 2 is "b", so the list given back is 3, a2, new, x, y, as the second line of the
            // log has it.
            EntryRows(dialog)->setCurrentRow(2);
            ClickButton(dialog, u"Remove"_s);
            ClickButton(dialog, u"Help"_s);
            ClickOk(dialog);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(RowTexts(EntryRows(dialog)), (QStringList { u"n1"_s, u"n2"_s, u"n3"_s }))
                << "kept in list order";
            EXPECT_FALSE(Button(dialog, u"Remove"_s)->isVisible());
            EXPECT_FALSE(Button(dialog, u"RemoveAll"_s)->isVisible());
            EXPECT_FALSE(Button(dialog, u"Add"_s)->isVisible());
            EXPECT_FALSE(Button(dialog, u"MoveDown"_s)->isEnabled());
            EntryRows(dialog)->setCurrentRow(0);
            EXPECT_FALSE(Button(dialog, u"MoveUp"_s)->isEnabled()) << "the first row cannot go up";
            ClickButton(dialog, u"MoveDown"_s);
            EXPECT_EQ(RowTexts(EntryRows(dialog)), (QStringList { u"n2"_s, u"n1"_s, u"n3"_s }));
            EntryRows(dialog)->setCurrentRow(2);
            EXPECT_FALSE(Button(dialog, u"MoveDown"_s)->isEnabled()) << "the last row cannot go down";
            // n3 rises over n1 and leaves n2, n3, n1. The script logs this as 2 3 1 and finds
            // numbers, not the row texts.
            ClickButton(dialog, u"MoveUp"_s);
            EXPECT_EQ(EntryRows(dialog)->currentRow(), 1) << "the moved row stays current";
            ClickOk(dialog);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"List Manager"_s);
            dialog.reject();
        },
    });
    auto site = Run(u"EditList.script"_s);
    // The checks of an answer that never ran would be skipped silently, so none may be left over.
    EXPECT_EQ(PendingAnswers(), 0);
    // "help" comes first because its handler logs while the dialog is still open. The third line
    // is the script's own list, still unsorted and with its empty text, and "empty" is the
    // cancelled third dialog.
    EXPECT_EQ(TakeLog(),
        u"help\n"
        "3 a2 new x y string\n"
        "3 b a  \n"
        "2 3 1 number\n"
        "empty\n"
        "Invalid parameter 3 in call to editList(). Expected List object.\n"_s);
}

TEST_F(ScriptEditList, VbScriptRemovesEverythingAndAdds)
{
    AnswerDialogs({ [](QDialog& dialog) {
        ClickButton(dialog, u"RemoveAll"_s);
        EXPECT_EQ(EntryRows(dialog)->count(), 0);
        ClickButton(dialog, u"Add"_s);
        // Closes the dialog without a click on OK; the added entry still reaches the script.
        dialog.accept();
    } });
    auto site = Run(u"EditListVb.script"_s);
    EXPECT_EQ(TakeLog(), u"1 fresh 2"_s);
}
