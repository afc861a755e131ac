// The Edit Menus and Menu Item dialogs as scripts of both engines show them,
// answered through their widgets.

#include "ScriptUiTestSupport.h"
#include "controls/MenuItemDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = CMenuItemDialog::Kind;

// Scripts open the Edit Menus dialog here, and queued answers edit the menus through the chooser,
// the item list and the nested Menu Item dialog. The outer answers run during Run, in the order of
// the script's calls; a nested answer runs inside an outer one, while the click that opened its
// dialog is being handled. The log then shows the edited menus beside the script's own, which must
// not have changed. One last test builds the favorites item dialog directly, without a script.
class ScriptEditMenus : public ScriptUiFixture { };

// Reads the chooser from top to bottom. A nested menu shows as its whole path, such as
// "Mine:Tools:Deep", so the lines also tell how the menus are nested.
QStringList MenuLines(QDialog& dialog)
{
    auto* menus = dialog.findChild<QComboBox*>(u"Menus"_s);
    QStringList lines;
    for (int line = 0; line < menus->count(); ++line)
        lines << menus->itemText(line);
    return lines;
}

QListWidget* Items(QDialog& dialog)
{
    return dialog.findChild<QListWidget*>(u"Items"_s);
}

QStringList ItemLines(QDialog& dialog)
{
    return RowTexts(Items(dialog));
}

CMenuItemDialog& ItemDialog(QDialog& dialog)
{
    // The cast to a reference throws when another kind of dialog has opened, so a wrong dialog
    // cannot be worked on by mistake.
    return dynamic_cast<CMenuItemDialog&>(dialog);
}

// Adds an entry through "Add" and the Menu Item dialog.
void AddEntry(QDialog& dialog, Kind kind, const QString& label, const QString& path, bool runAsync)
{
    // The click on "Add" is handed over as the second function, so that the answer is ready before
    // the nested dialog opens. A false result means the dialog was not answered.
    EXPECT_TRUE(AnswerNestedDialog(
        [&](QDialog& nested) {
            CMenuItemDialog& item = ItemDialog(nested);
            EXPECT_FALSE(OkButton(item)->isEnabled()) << "no label yet";
            EXPECT_FALSE(item.KindButton(Kind::Item)->isChecked()) << "no kind chosen";
            QTest::mouseClick(item.KindButton(kind), Qt::LeftButton);
            item.LabelField()->setText(label);
            // Only an item has a script path and the async choice; for a folder or separator the
            // path and runAsync arguments are ignored.
            if (kind == Kind::Item) {
                item.ScriptPathField()->setText(path);
                item.RunAsyncBox()->setChecked(runAsync);
            } else {
                EXPECT_FALSE(item.ScriptPathField()->isEnabled());
            }
            // A separator gets here with an empty label, so for that kind the choice of the kind
            // alone must enable OK.
            EXPECT_TRUE(OkButton(item)->isEnabled());
            QTest::mouseClick(OkButton(item), Qt::LeftButton);
        },
        [&] { ClickButton(dialog, u"Add"_s); }));
}

} // namespace

TEST_F(ScriptEditMenus, EditsAWorkingCopyThroughTheMenuChooserAndTheItemDialog)
{
    // A separator's row in the item list is a line of 115 dashes.
    const QString dashes(115, u'-');
    AnswerDialogs({
        [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Edit Menus"_s);
            EXPECT_EQ(MenuLines(dialog), (QStringList { u"Mine"_s, u"Mine:Tools"_s, u"Mine:Tools:Deep"_s }));
            EXPECT_EQ(ItemLines(dialog), (QStringList { u"Open\\tCtrl+O"_s, dashes, u"Tools"_s }))
                << "a tab shows as backslash t, the element that is no association is left out";
            EXPECT_FALSE(dialog.findChild<QPushButton*>(u"Remove"_s)->isEnabled());

            // An item kept as it was keeps its tab; its description changes.
            EXPECT_TRUE(AnswerNestedDialog(
                [](QDialog& nested) {
                    CMenuItemDialog& item = ItemDialog(nested);
                    EXPECT_EQ(item.LabelField()->text(), u"Open\\tCtrl+O"_s);
                    EXPECT_TRUE(item.KindButton(Kind::Item)->isChecked());
                    EXPECT_FALSE(item.KindButton(Kind::Folder)->isEnabled()) << "the kind stays";
                    EXPECT_TRUE(item.RunAsyncBox()->isChecked());
                    item.DescriptionField()->setText(u"Opens a file"_s);
                    QTest::mouseClick(OkButton(item), Qt::LeftButton);
                },
                [&] { DoubleClickRow(Items(dialog), 0); }));
            // The separator's dialog is cancelled, so its row must come through unchanged.
            EXPECT_TRUE(AnswerNestedDialog(
                [](QDialog& nested) {
                    CMenuItemDialog& item = ItemDialog(nested);
                    EXPECT_TRUE(item.KindButton(Kind::Separator)->isChecked());
                    EXPECT_FALSE(item.LabelField()->isEnabled());
                    nested.reject();
                },
                [&] { DoubleClickRow(Items(dialog), 1); }));

            // Row 2 is "Tools"; moving it up puts it before the dashes, and the selection follows
            // it to row 1.
            Items(dialog)->setCurrentRow(2);
            ClickButton(dialog, u"MoveUp"_s);
            EXPECT_EQ(ItemLines(dialog), (QStringList { u"Open\\tCtrl+O"_s, u"Tools"_s, dashes }));
            EXPECT_EQ(Items(dialog)->currentRow(), 1);
            // The label is typed with a backslash and a t, and the log shows a real tab in
            // "Notes<tab>F2". Both new entries go to the end of the menu, although row 1 was the
            // selected one.
            AddEntry(dialog, Kind::Item, u"Notes\\tF2"_s, u"notes.txt"_s, true);
            AddEntry(dialog, Kind::Folder, u"More"_s, QString(), false);
            EXPECT_EQ(MenuLines(dialog),
                (QStringList { u"Mine"_s, u"Mine:Tools"_s, u"Mine:Tools:Deep"_s, u"Mine:More"_s }));
            EXPECT_EQ(Items(dialog)->currentItem()->text(), u"More"_s) << "the added line is selected";

            // Row 1 is the folder "Tools". A double-click on a folder enters it by switching the
            // chooser, where one on an item or separator opens the Menu Item dialog.
            DoubleClickRow(Items(dialog), 1);
            EXPECT_EQ(dialog.findChild<QComboBox*>(u"Menus"_s)->currentText(), u"Mine:Tools"_s);
            EXPECT_EQ(ItemLines(dialog), (QStringList { u"Deep"_s, u"Run"_s }));
            Items(dialog)->setCurrentRow(0);
            ClickButton(dialog, u"Remove"_s);
            EXPECT_EQ(MenuLines(dialog), (QStringList { u"Mine"_s, u"Mine:Tools"_s, u"Mine:More"_s }))
                << "the removed folder's line goes at once";
            // The chooser still stands on "Mine:Tools", so this separator ends up inside that
            // folder, after "Run".
            AddEntry(dialog, Kind::Separator, QString(), QString(), false);
            QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(MenuLines(dialog).front(), u"Favorites"_s);
            dialog.reject();
        },
    });
    auto site = Run(u"EditMenus.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    // The first block is the edited result, the second the script's own menus: there "Deep" is
    // still present, the description is still "Opens" and the separator still comes before
    // "Tools". "empty" stands for the cancelled second dialog.
    EXPECT_EQ(TakeLog().toStdString(),
        u"Open<tab>Ctrl+O Tool.script Opens a file true\n"
        "[Tools]\n"
        "  Run Click.script Runs true\n"
        "  -\n"
        "-\n"
        "Notes<tab>F2 notes.txt  false\n"
        "[More]\n"
        "\n"
        "Open<tab>Ctrl+O Tool.script Opens true\n"
        "-\n"
        "[Tools]\n"
        "  [Deep]\n"
        "    Leaf RunMe.script Leaf file false\n"
        "  Run Click.script Runs true\n"
        "\n"
        "empty\n"
        "Invalid parameter 1 in call to modifyMenus(). Expected List object.\n"_s.toStdString());
}

TEST_F(ScriptEditMenus, VbScriptGetsASeparateCopy)
{
    AnswerDialogs({ [](QDialog& dialog) { dialog.accept(); } });
    auto site = Run(u"EditMenusVb.script"_s);
    EXPECT_EQ(TakeLog(), u"1 One Tool.script"_s);
}

TEST(EditFavoritesItemDialog, GivesBackTheEditedLabelAndTarget)
{
    // The dialog is never shown; its fields are filled as soon as it is built.
    CEditFavoritesItemDialog dialog(nullptr, u"Home"_s, u"https://example.org/"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Edit Favorites Item"_s);
    auto* label = dialog.findChild<QLineEdit*>(u"Label"_s);
    EXPECT_EQ(label->text(), u"Home"_s);
    label->setText(u"Start"_s);
    // Label() follows the field's present text without the dialog being accepted, while the
    // untouched target comes back as it was passed in.
    EXPECT_EQ(dialog.Label(), u"Start"_s);
    EXPECT_EQ(dialog.Target(), u"https://example.org/"_s);
}
