// Tab Options through its controls, with the effect on a real editor, and
// the current tab settings in the settings profile.

#include "settings/TabOptions.h"

#include "SettingsFixture.h"
#include "settings/TabOptionsDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

class TabOptions : public SettingsTest { };

// Finds the tab size field by its id; the result is null if the dialog has no such field.
QLineEdit* TabSize(QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(u"1060"_s);
}
QLineEdit* IndentSize(QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(u"1371"_s);
}

} // namespace

TEST_F(TabOptions, OkGivesTheActiveKindAndItsEditorsTheValuesAndLeavesTheCurrentSettings)
{
    CSourceDoc* document = OpenFile(u"tabs.txt"_s, "\tx\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    CEditorMultiDocTemplate* kind = view->EditorTemplate();
    // The starting width has to be 4, or finding 8 later would not prove that the dialog reached
    // the editor.
    ASSERT_EQ(view->TabWidth(), 4);
    // Kept to show that editing a kind leaves the current settings alone, although the dialog
    // works on those same settings while it is open.
    const CTemplateTabSettings current = GlobalTabSettings();

    QString caption;
    EXPECT_TRUE(EditTabOptions(kind, nullptr, Playing([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        // Both sizes are set to 8 because an indent size that differs from the tab size would also
        // force the spaces box on.
        TabSize(dialog)->setText(u"8"_s);
        IndentSize(dialog)->setText(u"8"_s);
        Control<QCheckBox>(dialog, 1157)->setChecked(true); // spaces to tabs on open
    })));
    EXPECT_EQ(caption, u"Tab Options for "_s + kind->KindName());
    EXPECT_EQ(view->TabWidth(), 8);
    EXPECT_EQ(kind->TabSettings().tabWidth, 8);
    EXPECT_EQ(kind->TabSettings().indentWidth, 8);
    EXPECT_TRUE(kind->TabSettingsChanged());
    EXPECT_EQ(GlobalTabSettings(), current) << "the current tab settings are restored";
    EXPECT_TRUE(DocumentSettings().openConversion) << "the conversions are the application's";

    // Cancel stores nothing.
    EXPECT_FALSE(EditTabOptions(
        kind, nullptr, Playing([](QDialog& dialog) { TabSize(dialog)->setText(u"2"_s); }, Ending::Cancel)));
    // The editor and its kind still hold the 8 from the first run and not the 2 typed before
    // Cancel.
    EXPECT_EQ(view->TabWidth(), 8);
    EXPECT_EQ(kind->TabSettings().tabWidth, 8);
}

TEST_F(TabOptions, SizesOutsideOneToThirtySixOrNoNumberBecomeFour)
{
    // The limits 1 and 36 are kept, and their neighbours 0 and 37 become 4. Text, an empty field
    // and a negative number become 4 as well, while " 12 " is read as 12 despite its spaces.
    const struct {
        QString typed;
        int stored;
    } cases[] = { { u"0"_s, 4 }, { u"37"_s, 4 }, { u"x"_s, 4 }, { QString(), 4 }, { u"-3"_s, 4 },
        { u" 12 "_s, 12 }, { u"1"_s, 1 }, { u"36"_s, 36 } };
    for (const auto& each : cases) {
        // Each round starts from 6, a value that no case expects. A result of 4 therefore has to
        // come from the dialog and cannot be left over from the round before.
        DocumentSettings().tabSize = 6;
        // Without a kind the dialog edits the current settings, so the result is read from
        // DocumentSettings.
        EditTabOptions(
            nullptr, nullptr, Playing([&](QDialog& dialog) { TabSize(dialog)->setText(each.typed); }));
        EXPECT_EQ(DocumentSettings().tabSize, each.stored) << each.typed.toStdString();
    }
}

TEST_F(TabOptions, AnIndentSizeOtherThanTheTabSizeIsAlwaysMadeOfSpaces)
{
    DocumentSettings().spacesForIndent = false;
    CTabOptionsDialog dialog;
    QCheckBox* spaces = Control<QCheckBox>(dialog, 1370);
    EXPECT_TRUE(spaces->isEnabled());
    EXPECT_FALSE(spaces->isChecked());
    // The indent size is still 4, so a tab size of 8 makes the two differ: the box is checked and
    // locked at once, while the user types.
    TabSize(dialog)->setText(u"8"_s);
    EXPECT_TRUE(spaces->isChecked());
    EXPECT_FALSE(spaces->isEnabled());
    // With 4 and 4 the sizes agree again and the choice goes back to the user.
    TabSize(dialog)->setText(u"4"_s);
    EXPECT_TRUE(spaces->isEnabled());
    spaces->setChecked(false);
    dialog.accept();
    EXPECT_FALSE(DocumentSettings().spacesForIndent);
}

TEST_F(TabOptions, TheIndentBoxesFollowTheAutoIndentModeAndAKindWithoutOneKeepsIt)
{
    DocumentSettings().autoIndentOption = 2;
    {
        CTabOptionsDialog dialog;
        // With mode 2 the open brace box is available. Simple switches it off, and the absolute
        // smart mode, stored as 3, switches it on again.
        QCheckBox* openBrace = Control<QCheckBox>(dialog, 1051);
        EXPECT_TRUE(openBrace->isEnabled());
        Control<QRadioButton>(dialog, 1054)->click(); // Simple
        EXPECT_FALSE(openBrace->isEnabled());
        Control<QRadioButton>(dialog, 1056)->click(); // Smart (absolute)
        EXPECT_TRUE(openBrace->isEnabled());
        dialog.accept();
        EXPECT_EQ(DocumentSettings().autoIndentOption, 3);
    }
    // A mode of -1 stands for a kind without auto-indent: the four mode buttons are disabled, and
    // OK has to write -1 back instead of turning it into one of the modes.
    DocumentSettings().autoIndentOption = -1;
    CTabOptionsDialog dialog;
    for (int id : { 1053, 1054, 1055, 1056 })
        EXPECT_FALSE(Control<QRadioButton>(dialog, id)->isEnabled()) << id;
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1058)->isEnabled());
    dialog.accept();
    EXPECT_EQ(DocumentSettings().autoIndentOption, -1);
}

TEST_F(TabOptions, TheCurrentSettingsRoundTripThroughTheProfileWithTheInvertedKey)
{
    platform::Profile profile;
    // Set before loading from an empty profile, to tell a key that keeps the present value when
    // absent from keys that fall back to a fixed one.
    DocumentSettings().indentCaseLabel = 1;
    LoadTabOptions(profile);
    EXPECT_EQ(DocumentSettings().tabSize, 4);
    EXPECT_FALSE(DocumentSettings().spacesForTab) << "an absent TabSpaceOption reads as 1: tabs";
    EXPECT_EQ(DocumentSettings().indentCaseLabel, 1) << "an absent IndentCaseLabel keeps its value";

    // A size of 8 and spaces for tabs both differ from what the empty profile gave above, so
    // reading them back proves that they were stored.
    DocumentSettings().tabSize = 8;
    DocumentSettings().spacesForTab = true;
    DocumentSettings().convertEntireLine = true;
    DocumentSettings().autoIndentOption = 0;
    SaveTabOptions(profile);
    // The key is inverted: spacesForTab true is written as 0. The fallback of -9 keeps a missing
    // key from passing as that 0.
    EXPECT_EQ(profile.GetInt(u"TabInfo", u"TabSpaceOption", -9), 0);
    EXPECT_EQ(profile.GetInt(u"TabInfo", u"TabSize", -9), 8);
    // The settings are reset between saving and loading; otherwise the checks below would pass on
    // the values still in memory.
    DocumentSettings() = CDocumentSettings();
    LoadTabOptions(profile);
    EXPECT_EQ(DocumentSettings().tabSize, 8);
    EXPECT_TRUE(DocumentSettings().spacesForTab);
    EXPECT_TRUE(DocumentSettings().convertEntireLine);
    EXPECT_EQ(DocumentSettings().autoIndentOption, 0);
}

// Every label, box and field of the dialog has a place of its own.
TEST_F(TabOptions, NoTwoControlsOverlap)
{
    EXPECT_TRUE(EditTabOptions(nullptr, nullptr, Playing([](QDialog& dialog) {
        QList<QWidget*> controls;
        // Only visible labels, buttons and edit fields are compared. A container such as a group
        // box properly overlaps the controls it frames, so it must stay out of the list.
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            if (child->isVisible()
                && (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)
                    || qobject_cast<QLineEdit*>(child)))
                controls << child;
        }
        for (QWidget* one : controls) {
            // Positions are mapped to the dialog because a widget's own position is relative to
            // its parent, and the controls may have different parents.
            const QRect a(one->mapTo(&dialog, QPoint()), one->size());
            for (QWidget* other : controls) {
                const QRect b(other->mapTo(&dialog, QPoint()), other->size());
                // Touching edges do not count as overlap: a control at x 0 with width 10 covers 0
                // to 9, so a neighbour starting at 10 passes.
                EXPECT_TRUE(one == other || !a.intersects(b))
                    << one->objectName().toStdString() << " " << other->objectName().toStdString();
            }
        }
    })));
}
