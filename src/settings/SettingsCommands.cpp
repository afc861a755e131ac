/*
 * Runs the settings dialogs and carries their results into the running program. The preferences
 * are copied out, edited in the dialog and written back only after OK, while the colour dialog
 * works directly on the shared colour table. Both commands then refresh the editors, under a wait
 * cursor. A separate lookup finds the document template that tab options apply to, starting from
 * the keyboard focus.
 */
#include "settings/SettingsCommands.h"

#include "base/HelperPreferences.h"
#include "documents/DocManager.h"
#include "documents/DocumentArea.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/WaitCursor.h"
#include "editor/SourceEdit.h"
#include "languages/ColorClassTable.h"
#include "scripting/objects/settings/Preferences.h"
#include "settings/SyntaxColorsDialog.h"
#include "tools/OutputEdit.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

// The dialog's values and the named preferences they stand for.
struct PreferenceLabel {
    bool CPreferenceChoices::*choice;
    QStringView label;
};
// The labels are keys for looking preferences up, not display text: the dialog shows "Activate
// Code folding" where the key is "Code Folding Active". Changing one here makes the reads and
// writes below address another preference.
constexpr PreferenceLabel DialogPreferences[] = {
    { &CPreferenceChoices::showLineNumbers, u"Show Line Numbers" },
    { &CPreferenceChoices::reloadWorkspace, u"Reload last project at startup" },
    { &CPreferenceChoices::printInBlackAndWhite, u"Print In Black And White" },
    { &CPreferenceChoices::codeFolding, u"Code Folding Active" },
    { &CPreferenceChoices::smartKeys, u"Smart Keys Active" },
    { &CPreferenceChoices::alwaysAutoScrollOutput, u"Always Auto Scroll Output" },
};

} // namespace

std::optional<CPreferenceChoices> EditPreferences(QWidget* parent, const DialogRunner& runner)
{
    CPreferenceChoices current;
    for (const PreferenceLabel& each : DialogPreferences)
        current.*each.choice = PreferenceSetting(each.label.toString());
    CPreferencesDialog dialog(current, parent);
    if (!RunDialog(dialog, runner))
        return std::nullopt;
    const CPreferenceChoices chosen = dialog.Choices();
    // The map holds the named preferences, so the values go there first and
    // the program follows the map, applying what changed; without a map the
    // program takes them directly.
    for (const PreferenceLabel& each : DialogPreferences)
        SetNamedPreference(each.label.toString(), chosen.*each.choice);
    LoadPreferences();
    for (const PreferenceLabel& each : DialogPreferences)
        SetPreferenceSetting(each.label.toString(), chosen.*each.choice);
    // `current` was read before the dialog opened, so it still holds the old value although the
    // program has already taken the new one. Other preferences cause no layout work here.
    if (chosen.showLineNumbers != current.showLineNumbers) {
        const CWaitCursor wait(true);
        for (CSourceEdit* editor : CSourceEdit::AllEditors()) {
            editor->RecalcLayout();
            editor->RelayoutView();
        }
    }
    return chosen;
}

bool EditSyntaxColors(ColorChooser chooser, QWidget* parent, const DialogRunner& runner)
{
    CColorClassTable& table = ColorClassTable();
    // Copied before the dialog runs, because it writes the selection colours into the table at
    // once and the old values could not be compared afterwards.
    const ColorRef selectedText = table.m_selectedTextColor, highlight = table.m_highlightColor;
    CSyntaxColorsDialog dialog(
        table, std::move(chooser),
        [](const QString& path) {
            if (CLanternDocManager* manager = CLanternDocManager::Instance())
                manager->OpenDocumentFileEx(path);
        },
        parent);
    const bool accepted = RunDialog(dialog, runner);
    // Class colours are dropped on Cancel, but selection colours are not. A new highlight followed
    // by Cancel therefore still refreshes and returns true; so does OK with nothing changed.
    if (!accepted && table.m_selectedTextColor == selectedText && table.m_highlightColor == highlight)
        return false;
    const CWaitCursor wait(true);
    CSourceEdit::UpdateAllFonts();
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
    return true;
}

CEditorMultiDocTemplate* TabOptionsKind()
{
    CSourceEdit* editor = nullptr;
    // The focus may lie in a child of the output text, so the walk climbs the parents and stops at
    // the nearest COutputEdit.
    for (QWidget* widget = QApplication::focusWidget(); widget && !editor; widget = widget->parentWidget())
        editor = dynamic_cast<COutputEdit*>(widget);
    if (!editor)
        editor = dynamic_cast<CSourceEdit*>(ActiveDocumentView());
    CDocument* document = editor ? editor->GetDocument() : nullptr;
    // Null also when the editor has no document or its template is of another kind.
    return document ? dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
}
