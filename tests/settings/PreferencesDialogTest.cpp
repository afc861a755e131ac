// The Preferences dialog of the six profile preferences, through its boxes,
// with the effect on a real editor and in "Preferences.map".

#include "SettingsFixture.h"
#include "settings/SettingsCommands.h"

#include <QCheckBox>

namespace {

class PreferencesDialog : public SettingsTest {
protected:
    QString MapPath() const { return PathOf(u"Data/Preferences.map"_s); }
};

} // namespace

TEST_F(PreferencesDialog, TheBoxesShowTheValuesAndGiveBackWhatTheUserChecked)
{
    CPreferenceChoices values;
    values.reloadWorkspace = true;
    values.smartKeys = false;
    CPreferencesDialog dialog(values);
    EXPECT_EQ(dialog.windowTitle(), u"Preferences"_s);
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1116)->isChecked());
    // The line number box, 1115, was not set above, so this check relies on CPreferenceChoices
    // starting with line numbers on.
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1115)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1279)->isChecked());
    EXPECT_EQ(dialog.Choices(), values);
    Control<QCheckBox>(dialog, 1280)->setChecked(true);
    Control<QCheckBox>(dialog, 1116)->setChecked(false);
    // The expected struct gets the same two changes as the boxes, so comparing the whole struct
    // also catches a box wired to another field.
    values.alwaysAutoScrollOutput = true;
    values.reloadWorkspace = false;
    EXPECT_EQ(dialog.Choices(), values);
}

TEST_F(PreferencesDialog, TurningOffLineNumbersReachesTheOpenEditorsAndTheMap)
{
    CSourceDoc* document = OpenFile(u"numbers.txt"_s, "a\nb\nc\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    LoadPreferences();
    view->resize(400, 300);
    // The width with numbers on is only a baseline. Comparing the two widths keeps the test
    // independent of the font.
    const int numberedMargin = view->Geometry().marginWidth;

    const std::optional<CPreferenceChoices> chosen = EditPreferences(
        nullptr, Playing([](QDialog& dialog) { Control<QCheckBox>(dialog, 1115)->setChecked(false); }));
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(chosen->showLineNumbers);
    EXPECT_FALSE(EditorSettings().showLineNumbers);
    EXPECT_LT(view->Geometry().marginWidth, numberedMargin);
    // The fallback is true, the opposite of the expected value, so an entry missing from the map
    // cannot pass.
    EXPECT_FALSE(GetNamedPreference(u"Show Line Numbers"_s, true)) << "the map holds the new value";
    // A later reload of the map keeps it.
    LoadPreferences();
    EXPECT_FALSE(EditorSettings().showLineNumbers);

    // Cancel changes nothing.
    EXPECT_FALSE(EditPreferences(nullptr,
        Playing(
            [](QDialog& dialog) { Control<QCheckBox>(dialog, 1115)->setChecked(true); }, Ending::Cancel)));
    EXPECT_FALSE(EditorSettings().showLineNumbers);
}

TEST_F(PreferencesDialog, ADamagedMapGivesTheDefaultsAndIsKeptForTheUser)
{
    QDir().mkpath(PathOf(u"Data"_s));
    // The length is given because the literal holds zero bytes: 4 bytes of prefix and 16 of text
    // make 20. Without it the array would end at the first zero, after one byte.
    const QByteArray damaged("\x05\x00\x00\x00not a map at all", 20);
    ASSERT_TRUE(testsupport::WriteFile(MapPath(), damaged));
    LoadPreferences();
    EXPECT_TRUE(EditorSettings().showLineNumbers);
    const std::optional<CPreferenceChoices> chosen = EditPreferences(
        nullptr, Playing([](QDialog& dialog) { Control<QCheckBox>(dialog, 1115)->setChecked(false); }));
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(EditorSettings().showLineNumbers) << "the program still follows the dialog";
    // The maps are released before the file is read, so the comparison also covers whatever Free
    // does to the file.
    CPreferenceMaps::Free();
    EXPECT_EQ(testsupport::ReadFile(MapPath()), damaged);
}
