// The Property List dialog as a script shows it, edited through its widgets.

#include "ScriptUiTestSupport.h"
#include "controls/PropertyControls.h"
#include "controls/PropertyListDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the property list dialog that a script opens, using synthesized clicks and key presses,
// and then compares what the script logged. The helpers turn the generic dialog into a
// CPropertyListDialog, open the in-place editor of a row and press its tool buttons by object
// name. The answers have to be queued before the script runs, because they are given while the
// script waits for its modal dialog.
class ScriptProperties : public ScriptUiFixture { };

CPropertyListDialog& PropertyDialog(QDialog& dialog)
{
    return dynamic_cast<CPropertyListDialog&>(dialog);
}

// A user's click on the value of a row, and the editor it opens.
CPropertyEdit* ClickValue(QDialog& dialog, int row)
{
    CPropertyListCtrl* list = PropertyDialog(dialog).List();
    // Column 1 holds the values and column 0 the names. The rectangle is in viewport coordinates,
    // so the click goes to the viewport and not to the list itself.
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    return PropertyDialog(dialog).Editor();
}

void Type(CPropertyEdit* edit, const QString& text)
{
    // With the old value selected, the typed keys replace it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void ClickTool(QDialog& dialog, const QString& name)
{
    auto* button = dialog.findChild<QToolButton*>(name);
    // A failed assertion leaves only this helper; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(button && button->isVisible()) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST_F(ScriptProperties, TheUserEditsValuesInPlaceWithChoicesAndActions)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Page"_s);
            CPropertyListCtrl* list = PropertyDialog(dialog).List();
            ASSERT_EQ(list->topLevelItemCount(), 4);
            EXPECT_EQ(list->topLevelItem(3)->text(1), u"12"_s);
            // The names have column 0 to themselves; a viewport 400 pixels wide asks for at least
            // 400 / 3 - 1 = 132 pixels here.
            EXPECT_EQ(list->headerItem()->text(0), u"Name"_s);
            // The columns share the width the list has once shown: a third for the names.
            EXPECT_GE(list->columnWidth(0), list->viewport()->width() / 3 - 1);
            EXPECT_GE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width() - 1);

            Type(ClickValue(dialog, 0), u"About"_s);
            EXPECT_EQ(PropertyDialog(dialog).EditRow(), 0);
            EXPECT_FALSE(dialog.findChild<QToolButton*>(u"PropertyAction"_s)->isVisible());
            // Another row: the first keeps its text.
            ClickValue(dialog, 1);
            EXPECT_EQ(list->topLevelItem(0)->text(1), u"About"_s);
            ClickTool(dialog, u"PropertyDrop"_s);
            auto* choices = dialog.findChild<CPropertyDropList*>();
            ASSERT_TRUE(choices->isVisible());
            ASSERT_EQ(choices->count(), 2);
            EXPECT_EQ(choices->item(1)->text(), u"Dark blue"_s);
            choices->setCurrentRow(1);
            QTest::mouseClick(
                choices->viewport(), Qt::LeftButton, {}, choices->visualItemRect(choices->item(1)).center());
            EXPECT_FALSE(choices->isVisible());
            // The drop list shows a readable name, but the editor takes the value behind it: "Dark
            // blue" becomes #000080.
            EXPECT_EQ(PropertyDialog(dialog).Editor()->text(), u"#000080"_s);

            ClickValue(dialog, 2);
            ClickTool(dialog, u"PropertyAction"_s);
            EXPECT_EQ(PropertyDialog(dialog).Editor()->text(), u"/tmp/Folder"_s);
            ClickValue(dialog, 3);
            ClickTool(dialog, u"PropertyAction"_s);
            // The action of this row leaves 12, the text the row had when the dialog opened.
            EXPECT_EQ(PropertyDialog(dialog).Editor()->text(), u"12"_s);
            // A click below the rows ends the edit.
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
            // A row of -1 means that no editor is open.
            EXPECT_EQ(PropertyDialog(dialog).EditRow(), -1);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        },
        [](QDialog& dialog) {
            // This text is cancelled with the dialog, so the script still logs "About", the value
            // accepted in the first dialog.
            Type(ClickValue(dialog, 0), u"Lost"_s);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        },
    });
    auto site = Run(u"Properties.script"_s);
    // Zero shows that both dialogs came; the call with the bad parameter has no answer queued for
    // it.
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(TakeLog(),
        u"true\n"
        "string:About string:#000080 string:/tmp/Folder string:12\n"
        "false About\n"
        "Invalid parameter 6 in call to editProperties(). Expected List object.\n"_s);
}
