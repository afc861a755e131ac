// Syntax Colors through its controls: which classes it offers, pending
// colours committed on OK and dropped on Cancel, the selection colours that
// change at once, and a changed colour reaching the editors' painting.

#include "settings/SyntaxColorsDialog.h"

#include "SettingsFixture.h"
#include "controls/SmallControls.h"
#include "languages/ColorClassPalette.h"
#include "settings/SettingsCommands.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr ColorRef Red = MakeColorRef(255, 0, 0);

class SyntaxColors : public SettingsTest {
protected:
    // Takes a snapshot of each class's colour and two flags, and of both selection colours, before
    // the test body runs. The snapshot keeps plain pointers to the classes, so they have to stay
    // alive until the destructor writes the values back.
    SyntaxColors()
    {
        // The dialog changes the program's table: every test leaves it as it found it.
        for (CColorClass* colorClass : ColorClassTable().Classes())
            m_saved.push_back(
                { colorClass, colorClass->m_color, colorClass->m_scriptable, colorClass->m_active });
        m_selectedText = ColorClassTable().m_selectedTextColor;
        m_highlight = ColorClassTable().m_highlightColor;
    }
    ~SyntaxColors() override
    {
        for (const Saved& each : m_saved) {
            each.colorClass->m_color = each.color;
            each.colorClass->m_scriptable = each.scriptable;
            each.colorClass->m_active = each.active;
        }
        ColorClassTable().m_selectedTextColor = m_selectedText;
        ColorClassTable().m_highlightColor = m_highlight;
    }

    // Stands in for the colour chooser. It ignores the current colour and the parent and answers
    // at once; an empty answer plays a user who cancels the chooser.
    static ColorChooser Answering(std::optional<ColorRef> answer)
    {
        return [answer](ColorRef, QWidget*) { return answer; };
    }
    // Returns the names in list order. A dialog without the list control gives an empty result
    // instead of a crash, and the checks on the names then fail.
    static QStringList Listed(const QDialog& dialog)
    {
        QStringList names;
        const auto* list = dialog.findChild<QListWidget*>(u"1023"_s);
        for (int row = 0; list && row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }
    // Makes the named class current, as a click in the list would. The name has to match exactly
    // one row. A failed ASSERT returns only from this helper, so the calling test continues with
    // the old selection.
    static void Select(QDialog& dialog, const QString& name)
    {
        auto* list = dialog.findChild<QListWidget*>(u"1023"_s);
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentItem(found.constFirst());
    }

private:
    struct Saved {
        CColorClass* colorClass;
        ColorRef color;
        bool scriptable;
        bool active;
    };
    std::vector<Saved> m_saved;
    ColorRef m_selectedText = 0, m_highlight = 0;
};

} // namespace

TEST_F(SyntaxColors, DollarNamesAndInactiveClassesAreNotOfferedAndPlainTextIsSelectedFirst)
{
    CColorClassTable& table = ColorClassTable();
    CColorClass* hidden = table.DefineColorClass(1, u"$hidden", u"");
    CColorClass* inactive = table.DefineColorClass(1, u"retired", u"");
    ASSERT_TRUE(hidden && inactive);
    // The flag is cleared before the dialog is built because Listed reads the names straight after
    // construction, before the dialog is shown.
    inactive->m_active = false;
    CSyntaxColorsDialog dialog(table, Answering(std::nullopt), {});
    const QStringList names = Listed(dialog);
    EXPECT_TRUE(names.contains(u"plain text"_s));
    EXPECT_FALSE(names.contains(u"$hidden"_s));
    EXPECT_FALSE(names.contains(u"retired"_s));
    EXPECT_NE(table.FindColorClass(u"retired"), nullptr) << "an inactive class stays in the table";
    dialog.show();
    EXPECT_EQ(dialog.findChild<QListWidget*>(u"1023"_s)->currentItem()->text(), u"plain text"_s);
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1241)->isChecked());
    EXPECT_EQ(Control<CFontStatic>(dialog, 1078)->Text(), CSyntaxColorsDialog::SampleText);
}

TEST_F(SyntaxColors, ABackgroundClassShowsItsColourBehindPlainText)
{
    CColorClassTable& table = ColorClassTable();
    const CColorClass* window = table.BuiltIn().backgroundWindow;
    ASSERT_NE(window, nullptr);
    CSyntaxColorsDialog dialog(table, Answering(std::nullopt), {});
    dialog.show();
    // The selection goes to the background class and back again, so the test covers the sample
    // text changing in both directions.
    Select(dialog, window->m_name);
    EXPECT_EQ(Control<CFontStatic>(dialog, 1078)->Text(), CSyntaxColorsDialog::BackgroundSampleText);
    Select(dialog, u"plain text"_s);
    EXPECT_EQ(Control<CFontStatic>(dialog, 1078)->Text(), CSyntaxColorsDialog::SampleText);
}

TEST_F(SyntaxColors, OkCommitsTheChosenColourAndFlagWhichTheEditorsPaintWith)
{
    CColorClassTable& table = ColorClassTable();
    CColorClass* comment = table.BuiltIn().comment;
    ASSERT_NE(comment, nullptr);
    const bool scriptable = comment->m_scriptable;
    const ColorRef before = comment->m_color;
    EXPECT_TRUE(EditSyntaxColors(Answering(Red), nullptr, Playing([&](QDialog& dialog) {
        dialog.show();
        Select(dialog, comment->m_name);
        // This button asks the chooser for the selected class's colour. Red is then only pending
        // in the dialog, as the check below on the unchanged class shows.
        Control<QPushButton>(dialog, 1239)->click();
        // A click flips the box whatever it showed, which is why the result is compared with the
        // negated old flag and not with a fixed value.
        Control<QCheckBox>(dialog, 1241)->click();
        EXPECT_EQ(comment->m_color, before) << "nothing changes before OK";
    })));
    EXPECT_EQ(comment->m_color, Red);
    EXPECT_EQ(comment->m_scriptable, !scriptable);
    // The palette is built after OK, so it has to pick the new colour up from the shared table.
    EXPECT_EQ(CColorClassPalette().RunTextColor(comment->Id()), ToQColor(Red));
}

TEST_F(SyntaxColors, CancelDropsClassColoursButKeepsTheSelectionColours)
{
    CColorClassTable& table = ColorClassTable();
    CColorClass* comment = table.BuiltIn().comment;
    const ColorRef before = comment->m_color;
    const ColorRef text = table.m_selectedTextColor;
    EXPECT_TRUE(EditSyntaxColors(Answering(Red), nullptr,
        Playing(
            [&](QDialog& dialog) {
                dialog.show();
                Select(dialog, comment->m_name);
                Control<QPushButton>(dialog, 1239)->click();
                // This button sets the highlight colour, which goes into the table at once. The
                // button before it leaves a pending class colour, so one Cancel meets both kinds
                // of change.
                Control<QPushButton>(dialog, 1074)->click();
            },
            Ending::Cancel)))
        << "a changed selection colour counts as a change";
    // The pending Red is dropped, while the highlight below keeps it.
    EXPECT_EQ(comment->m_color, before);
    EXPECT_EQ(table.m_highlightColor, Red);
    // Only the highlight button was pressed, so the text colour of the selection has to stay as it
    // was.
    EXPECT_EQ(table.m_selectedTextColor, text);
    EXPECT_EQ(CColorClassPalette().Color(EditorColor::SelectionBackground), ToQColor(Red));

    // Cancelled without a change, nothing is to repaint or save.
    EXPECT_FALSE(
        EditSyntaxColors(Answering(std::nullopt), nullptr, Playing([](QDialog&) {}, Ending::Cancel)));
}
