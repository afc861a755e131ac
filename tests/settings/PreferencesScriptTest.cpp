// The shipped preferences script, run as the Preferences command runs it,
// with the user playing its Choose Options list.

#include "SettingsFixture.h"
#include "controls/PropertyControls.h"
#include "scripthost/EventScripts.h"
#include "scripting/ui/ChooseOptionsDialog.h"
#include "scripting/ui/ScriptUi.h"

#include <QTimer>

namespace {

class PreferencesScript : public SettingsTest {
protected:
    // Copies the shipped script under the test's own root, where the event path used by RunWhile
    // finds it. Both folders are made first, since QFile::copy creates none, and Data is where the
    // preferences map is kept.
    PreferencesScript()
    {
        RegisterScriptUi();
        const QString shipped = QStringLiteral(TAVELIN_SOURCE_DIR)
            + u"/data/Tools/EventHandlers/Preferences/onPreferences.script"_s;
        const QString copy = PathOf(u"Tools/EventHandlers/Preferences/onPreferences.script"_s);
        QDir().mkpath(QFileInfo(copy).path());
        QDir().mkpath(PathOf(u"Data"_s));
        EXPECT_TRUE(QFile::copy(shipped, copy));
    }
    ~PreferencesScript() override { FreeScriptUiTables(); }

    // Runs the script while the user does `play` to the list and ends it with OK or Cancel.
    template <class Play> std::optional<bool> RunWhile(Play play, Ending ending)
    {
        QStringList rows;
        // The timer is queued before the script starts because RunScriptOnEvent does not return
        // while the list is open. It fires inside the list's modal event loop, when the list is
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CChooseOptionsDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda; the rest of RunWhile goes on.
            ASSERT_NE(dialog, nullptr);
            play(*dialog->List());
            if (ending == Ending::Ok)
                dialog->accept();
            else
                dialog->reject();
        });
        platform::Variant result;
        // An empty optional means that the script did not run, which keeps that case apart from a
        // script that ran and answered false.
        if (!RunScriptOnEvent(u"\\EventHandlers\\Preferences\\onPreferences.script"_s, &result))
            return std::nullopt;
        return VariantToBool(result, false);
    }
    static int RowOf(const QListWidget& list, const QString& label)
    {
        const QList<QListWidgetItem*> found = list.findItems(label, Qt::MatchExactly);
        // A label that is missing or listed twice gives -1, so callers get a row only for a unique
        // label.
        return found.size() == 1 ? list.row(found.constFirst()) : -1;
    }
};

} // namespace

TEST_F(PreferencesScript, EveryLabelIsOfferedAndAChangedOneReachesTheMapAndTheEditors)
{
    LoadPreferences();
    ASSERT_TRUE(EditorSettings().showLineNumbers);
    int offered = 0;
    const std::optional<bool> answer = RunWhile(
        [&](CNotifyCheckListBox& list) {
            offered = list.count();
            const int row = RowOf(list, u"Show Line Numbers"_s);
            ASSERT_GE(row, 0);
            EXPECT_TRUE(list.IsChecked(row));
            list.SetChecked(row, false);
        },
        Ending::Ok);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer);
    // The count was taken while the list was open, since the dialog is gone by now.
    EXPECT_EQ(offered, PreferenceLabels().size());
    EXPECT_FALSE(GetNamedPreference(u"Show Line Numbers"_s, true));
    LoadPreferences(); // as the command does after a true answer
    EXPECT_FALSE(EditorSettings().showLineNumbers);
}

TEST_F(PreferencesScript, CancelAnswersFalseAndChangesNothing)
{
    LoadPreferences();
    const std::optional<bool> answer
        = RunWhile([](CNotifyCheckListBox& list) { list.SetChecked(RowOf(list, u"Use safe save"_s), false); },
            Ending::Cancel);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    // The fallback is false, so a true here has to come from the preference itself.
    EXPECT_TRUE(GetNamedPreference(u"Use safe save"_s, false));
}
