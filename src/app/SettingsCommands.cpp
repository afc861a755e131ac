// The commands behind the settings dialogs: Tip of the Day, Syntax Color,
// Tab Options and Preferences. They follow the main window's own commands
// in the routing, as the other application commands do.

#include "settings/SettingsCommands.h"

#include "app/IdeApp.h"
#include "base/HelperPreferences.h"
#include "base/ScriptArguments.h"
#include "documents/DocumentSettings.h"
#include "mainframe/CommandIds.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/settings/Preferences.h"
#include "settings/TabOptionsDialog.h"
#include "settings/TipOfTheDayDialog.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView PreferencesScript = u"\\EventHandlers\\Preferences\\onPreferences.script";

} // namespace

void CIdeApp::RegisterSettingsCommands()
{
    m_appCommands.On(cmd::TipOfTheDay, [this] {
        CTipOfTheDayDialog dialog(CTipOfTheDayDialog::DefaultTipsPath(), m_mainFrame.get());
        dialog.exec();
    });
    m_appCommands.On(cmd::SyntaxColor, [this] {
        const auto chooser = [this](ColorRef initial, QWidget* parent) {
            return ChooseColorWithCustomColors(initial, m_settings.customColors, parent);
        };
        // Changed colours are the user's: SyntaxColors.bin is theirs to replace.
        if (EditSyntaxColors(chooser, m_mainFrame.get()))
            m_fontsChosen = true;
    });
    m_appCommands.On(cmd::TabOptions, [this] {
        EditTabOptions(TabOptionsKind(), m_mainFrame.get());
        SetGlobalTabSize(DocumentSettings().tabSize);
    });
    // The preferences script takes the command when there is one; the
    // dialog of the six profile preferences stands in for it otherwise.
    m_appCommands.On(cmd::Preferences, [this] {
        platform::Variant result;
        if (RunScriptOnEvent(PreferencesScript.toString(), &result)) {
            if (VariantToBool(result, false))
                LoadPreferences();
            return;
        }
        const std::optional<CPreferenceChoices> chosen = EditPreferences(m_mainFrame.get());
        if (!chosen)
            return;
        m_settings.showLineNumbers = chosen->showLineNumbers;
        m_settings.reloadWorkspace = chosen->reloadWorkspace;
        m_settings.printInBlackAndWhite = chosen->printInBlackAndWhite;
        m_settings.codeFolding = chosen->codeFolding;
        m_settings.smartKeys = chosen->smartKeys;
        m_settings.alwaysAutoScrollOutput = chosen->alwaysAutoScrollOutput;
    });
}

void CIdeApp::ShowStartupTip()
{
    if (!m_cmdInfo.m_bShowSplash || !CTipOfTheDayDialog::ShowTipsAtStartup())
        return;
    CTipOfTheDayDialog dialog(CTipOfTheDayDialog::DefaultTipsPath(), m_mainFrame.get());
    dialog.exec();
}
