// The commands the main window handles itself: its menus, panel toggles,
// find options, preference scripts, configuration reset, full screen, the
// Help menu's commands and the window list, and the ".main" script commands.

#include "base/BrowserModule.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "base/Product.h"
#include "base/TrackedJob.h"
#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentSettings.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/FileTypesCommand.h"
#include "mainframe/HotKeyFile.h"
#include "mainframe/KindMenus.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameProtocol.h"
#include "mainframe/MainMenus.h"
#include "mainframe/MenuModel.h"
#include "mainframe/SpellingCommands.h"
#include "mainframe/TileWindows.h"
#include "mainframe/WindowMenu.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/OpenAddress.h"
#include "platform/automation/Variant.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/application/Command.h"
#include "tools/OutputCopyList.h"
#include "tools/OutputEdit.h"
#include "tools/OutputTabPanel.h"
#include "workspace/panel/FtpSiteCommands.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Command ids are bound here to handlers and update callbacks, collected mostly in
// m_frameCommands, and CreateMenus adds that table to m_router beside the window list and code
// page tables. A chosen action goes through the router to its handler, while OnInitMenu,
// UpdateShownMenus and UpdateToolBarStates have the router bring enabled and checked states up to
// date. Script commands take the same path but end in m_scriptCommands, where the code passed
// tells running from asking for state. CreateMenus has to run before OnInitMenu, which uses
// m_menus without a test. The callbacks capture the frame or its members, so the command tables
// must not outlive it.
constexpr QStringView ShowToolBarsScript = u"\\EventHandlers\\Preferences\\onShowToolBars.script";
constexpr QStringView SmartKeysScript = u"\\EventHandlers\\Preferences\\onSmartKeys.script";
constexpr QStringView AssociateFileTypesScript = u"\\EventHandlers\\Preferences\\onAssociateFileTypes.script";
constexpr QStringView FailedToLaunchHelp = u"Failed to launch help.";
constexpr QStringView ScriptCommandHelp = u"Help is not yet implemented for script based commands";

// Runs an event script for its effect; its answer is not used.
void RunPreferenceScript(QStringView path)
{
    platform::Variant result;
    RunScriptOnEvent(path.toString(), &result);
}

} // namespace

// The order matters: CompleteMenus and the kind menus both dereference m_menus, so the model is
// created and built first. The command targets can be added last because the key and hover
// handlers consult the router or the script commands only when the user acts.
void CMainFrame::CreateMenus()
{
    m_menus = std::make_unique<CMenuModel>(menuBar(), m_router);
    m_menus->Build(menuBar(), MainMenuTable());
    // The host receives a plain pointer; m_menus keeps ownership, so the pointer is good only as
    // long as the frame's menu model lives.
    SetScriptMenuHost(m_menus.get());
    // Actions of the window itself: their keys work, nothing shows them.
    for (const CMenuItemSpec& key : MainWindowKeys())
        m_menus->AddItem(this, key.id, QString::fromUtf16(key.text));
    // F5 continues a debug session and, while none runs, starts one, as in
    // other IDEs: one window key for the two items that show it.
    auto* debugKey = new QAction(this);
    debugKey->setObjectName(u"DebugKey"_s);
    // Qt fires neither of two actions that hold the same key in one window, so F5 belongs to this
    // single action and the choice between the two commands is made when it triggers.
    debugKey->setShortcut(QKeySequence(Qt::Key_F5));
    debugKey->setShortcutContext(Qt::WindowShortcut);
    connect(debugKey, &QAction::triggered, this, [this] {
        // The null action makes this a pure query: the router fills in whether DebugContinue is
        // enabled, and no menu item is touched. Enabled means a session can continue, so F5 runs
        // DebugContinue; otherwise it runs Debug.
        platform::CmdUI session(cmd::DebugContinue, nullptr);
        m_router.Update(session);
        m_router.Execute(session.IsEnabled() ? cmd::DebugContinue : cmd::Debug);
    });
    // Being a child of the frame is not enough for a shortcut to work; Qt listens for the key only
    // once the action has been added to a widget.
    addAction(debugKey);
    CompleteMenus(*menuBar());
    // Menus built later for a document kind pass through the same completion as the bar, so they
    // too refresh the Window and Help menus on opening and get the code page menus in a File menu.
    m_kindMenus = std::make_unique<CKindMenus>(*m_menus, [this](QMenu& holder) { CompleteMenus(holder); });
    // The action may be null, when no item is highlighted. Both script ranges are looked up live,
    // and a command without a prompt clears the status text instead of leaving the previous one. A
    // template id with no active source editor, or with a template of another class, falls through
    // to the action's own status tip.
    m_menus->SetHoverHandler([this](QAction* action) {
        const int id = CCommandRouter::CommandIdOf(action);
        if (id >= cmd::FirstMainScriptCommand && id <= cmd::LastMainScriptCommand) {
            SetStatusText(m_scriptCommands.GetCommandPrompt(id).value_or(QString()));
            return;
        }
        // A template's command speaks for the template of the active editor.
        if (id >= cmd::FirstTemplateScriptCommand && id <= cmd::LastTemplateScriptCommand) {
            CDocumentView* view = ActiveDocumentView();
            CDocument* document = view && view->IsSourceEditor() ? view->GetDocument() : nullptr;
            if (auto* docTemplate
                = document ? dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate()) : nullptr) {
                SetStatusText(docTemplate->GetCommandPrompt(id).value_or(QString()));
                return;
            }
        }
        // A closed menu leaves no prompt behind.
        SetStatusText(action ? action->statusTip() : QString());
    });
    m_router.AddTarget(&m_frameCommands);
    m_router.AddTarget(&m_windowListCommands);
    m_router.AddTarget(&m_codePageCommands);
}

// Walks only the direct entries of the given bar or holder and skips those without a submenu. Call
// it once for each set of menus: the connection is not a unique one, so a second pass would make
// OnInitMenu run twice for each opening.
void CMainFrame::CompleteMenus(QWidget& menus)
{
    for (QAction* top : menus.actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        // The Window menu is rebuilt and the Help menu reworked whenever a menu
        // of the bar is about to open, as the frame's menu initialisation does.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::OnInitMenu);
        // The match is on the exact title, ampersand included, so renaming the File menu in the
        // table without changing this text would lose the code page menus.
        if (top->text() == u"&File")
            CCodePageCommands::AddMenus(*m_menus, menu);
    }
}

// A null template is a valid answer and is passed on: it results when no document frame is active,
// when the frame has no document, or when the template is of another class. The test of
// m_kindMenus lets this be called before CreateMenus has made it.
void CMainFrame::ShowMenusOfActiveKind()
{
    const CDocumentFrame* frame = ActiveDocumentFrame();
    const CDocument* document = frame ? frame->FrameDocument() : nullptr;
    if (m_kindMenus)
        m_kindMenus->Show(
            document ? dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate()) : nullptr);
}

void CMainFrame::RegisterFrameCommands()
{
    RegisterPanelCommands();
    RegisterSettingsCommands();
    RegisterHelpCommands();
    RegisterDocumentCommands();
    RegisterFindInFilesCommand();
    RegisterSpellingCommands(m_frameCommands, this);
    m_frameCommands.OnRange(
        cmd::FirstMainScriptCommand, cmd::LastMainScriptCommand,
        [this](int id) { RunScriptCommand(id, 0, nullptr); },
        [this](platform::CmdUI& ui) {
            // Code -1 with a CmdUI asks for the command's state, whereas the handler above passes
            // 0 and no CmdUI to run it. A zero answer disables the item; any other answer leaves
            // the state as the script command set it.
            if (!RunScriptCommand(ui.Id(), -1, &ui))
                ui.Enable(false);
            else if (!ui.IsMenuItem() && ui.Action()) {
                // A button shows its command's tool tip.
                if (const std::optional<QString> tip = m_scriptCommands.GetCommandToolTip(ui.Id()))
                    ui.Action()->setToolTip(*tip);
            }
        });
    m_frameCommands.On(cmd::AppExit, [this] { close(); });
    m_frameCommands.On(
        cmd::Stop, [] { StopLastJob(); }, [](platform::CmdUI& ui) { ui.Enable(TrackedJobCount() > 0); });
    m_frameCommands.On(cmd::ClearOutput, [this] {
        // Output windows that copy all output are emptied too, undoably: their text is a document.
        const std::vector<COutputEdit*> copies = OutputCopyList();
        for (COutputEdit* copy : copies)
            copy->ClearOutputUndoable();
        m_outputPanel->ClearActiveTab();
    });
    // The next or previous error line of the output tab in front, its file opened at the place.
    for (const bool next : { true, false }) {
        // The loop registers both directions with one body: true binds NextError and false binds
        // PreviousError. The direction is captured by value because the loop variable is gone by
        // the time the command runs.
        m_frameCommands.On(next ? cmd::NextError : cmd::PreviousError, [this, next] {
            ShowOutputPanel(true);
            m_protocol->GoToOutputError(next, m_outputPanel->GetActiveTabWindow());
        });
    }
    m_frameCommands.On(cmd::ManageFtpSites, [this] { ::ManageFtpSites(this); });
    m_frameCommands.On(cmd::OpenFtpSite, [this] {
        if (!m_workspacePanel->isVisible())
            m_workspacePanel->show();
        OpenFtpSiteTab(*m_workspaceBar, this);
    });
    // These ids get a handler that does nothing, so choosing one is accepted without effect.
    for (const int id : cmd::IdleCommands)
        m_frameCommands.On(id, [] {});
    // The handler is empty here too; what counts is the update callback, which ties the item's
    // enabled state to the code folding setting.
    m_frameCommands.On(
        cmd::ExpandCollapse, [] {}, [](platform::CmdUI& ui) { ui.Enable(DocumentSettings().codeFolding); });
    // One update callback serves the four window arrangement commands, which make sense only while
    // a document window is active.
    const auto hasChild
        = [this](platform::CmdUI& ui) { ui.Enable(m_documentArea->activeSubWindow() != nullptr); };
    m_frameCommands.On(
        cmd::WindowCascade, [this] { m_documentArea->cascadeSubWindows(); }, hasChild);
    m_frameCommands.On(
        cmd::WindowTileHorizontal, [this] { TileSubWindows(*m_documentArea, Qt::Horizontal); }, hasChild);
    m_frameCommands.On(
        cmd::WindowTileVertical, [this] { TileSubWindows(*m_documentArea, Qt::Vertical); }, hasChild);
    m_frameCommands.On(
        cmd::WindowArrange,
        [this] {
            // Minimised windows line up along the bottom of the area.
            int x = 0;
            // Windows are placed left to right in the order the area lists them, and only
            // minimised ones advance x. With a viewport 600 high and two minimised windows of 160
            // by 24, the first goes to (0, 576) and the second to (160, 576).
            for (QMdiSubWindow* child : m_documentArea->subWindowList()) {
                if (!child->isMinimized())
                    continue;
                child->move(x, m_documentArea->viewport()->height() - child->height());
                x += child->width();
            }
        },
        hasChild);
}

void CMainFrame::RegisterPanelCommands()
{
    // Makes the update callback for one panel command. The panel pointer is copied when the
    // command is registered, so the panels have to be created before this method runs; a panel
    // assigned later would not be seen.
    const auto panelUpdate = [this](QDockWidget* panel, bool menuItem) {
        return [this, panel, menuItem](platform::CmdUI& ui) {
            // Leaving early in full screen also skips the preference below, so panel visibility
            // during full screen does not overwrite what the user chose for the normal window.
            if (IsFullScreen() || (menuItem && !panel)) {
                ui.Enable(false);
                return;
            }
            ui.Enable(true);
            ui.SetCheck(panel->isVisible() ? 1 : 0);
            if (menuItem) {
                // The menu item's update doubles as the place where the preference is recorded, so
                // it follows the panel however it was shown or closed, not just through this
                // command. Any panel other than the output panel counts as the project panel.
                bool& preference
                    = panel == m_outputPanel ? m_preferences.showOutputPanel : m_preferences.showProjectPanel;
                preference = panel->isVisible();
            }
        };
    };
    const auto toggleWorkspace = [this] { ShowWorkspacePanel(!m_workspacePanel->isVisible()); };
    const auto toggleOutput = [this] { ShowOutputPanel(!m_outputPanel->isVisible()); };
    m_frameCommands.On(cmd::ViewWorkspacePanel, toggleWorkspace, panelUpdate(m_workspacePanel, true));
    m_frameCommands.On(cmd::ToolbarWorkspacePanel, toggleWorkspace, panelUpdate(m_workspacePanel, false));
    m_frameCommands.On(cmd::ViewOutputPanel, toggleOutput, panelUpdate(m_outputPanel, true));
    m_frameCommands.On(cmd::ToolbarOutputPanel, toggleOutput, panelUpdate(m_outputPanel, false));
    // A control bar by its id: any bar but the menu bar.
    const auto barOf = [this](int id) -> QWidget* {
        // Bars are searched for at each call, so one created after registration is still found. A
        // widget without the property reads as 0, which is why the control bar ids must not
        // include 0.
        for (QWidget* bar : findChildren<QWidget*>()) {
            if (bar != menuBar() && bar->property(ControlBarIdProperty).toInt() == id)
                return bar;
        }
        return nullptr;
    };
    m_frameCommands.OnRange(
        cmd::FirstControlBar, cmd::LastControlBar,
        [barOf](int id) {
            if (QWidget* bar = barOf(id))
                bar->setVisible(!bar->isVisible());
        },
        [barOf](platform::CmdUI& ui) {
            QWidget* bar = barOf(ui.Id());
            ui.Enable(bar != nullptr);
            ui.SetCheck(bar && bar->isVisible() ? 1 : 0);
        });
    m_frameCommands.On(
        cmd::ViewFullScreen,
        [this] {
            // The full screen functions are supplied from elsewhere, and until isOn is set the
            // command does nothing. Once it is set, enter and leave are expected to be set as
            // well.
            if (!m_fullScreen.isOn)
                return;
            if (m_fullScreen.isOn())
                m_fullScreen.leave();
            else
                m_fullScreen.enter();
            // Switching the window state can take the keyboard focus away, so it is handed back to
            // the active document's widget, if there is one.
            if (QMdiSubWindow* child = m_documentArea->activeSubWindow(); child && child->widget())
                child->widget()->setFocus();
        },
        [this](platform::CmdUI& ui) {
            const bool on = IsFullScreen();
            // Entering full screen needs an active document window, but leaving does not: closing
            // the last document while in full screen must not trap the user there.
            ui.Enable(m_fullScreen.isOn && (on || m_documentArea->activeSubWindow()));
            ui.SetCheck(on ? 1 : 0);
        });
}

void CMainFrame::RegisterSettingsCommands()
{
    // The options of the program's find settings (without them the commands
    // are disabled); the settings drop their compiled expression themselves
    // when an option it was compiled with changes.
    using Getter = bool (CFindSettings::*)() const;
    using Setter = void (CFindSettings::*)(bool);
    // Builds a toggle and its check mark from a getter and setter pair. The settings object is
    // fetched anew at each call instead of being captured, so the commands follow it if it appears
    // later or goes away.
    const auto findFlag = [this](int id, Getter get, Setter set) {
        m_frameCommands.On(
            id,
            [get, set] {
                if (CFindSettings* settings = CFindSettings::Instance())
                    (settings->*set)(!(settings->*get)());
            },
            [get](platform::CmdUI& ui) {
                const CFindSettings* settings = CFindSettings::Instance();
                ui.Enable(settings != nullptr);
                ui.SetCheck(settings && (settings->*get)() ? 1 : 0);
            });
    };
    findFlag(cmd::FindCaseSensitive, &CFindSettings::CaseSensitive, &CFindSettings::SetCaseSensitive);
    findFlag(
        cmd::FindRegularExpression, &CFindSettings::RegularExpression, &CFindSettings::SetRegularExpression);
    findFlag(cmd::FindWholeWord, &CFindSettings::WholeWord, &CFindSettings::SetWholeWord);
    findFlag(cmd::FindSmartReplace, &CFindSettings::SmartReplace, &CFindSettings::SetSmartReplace);
    m_frameCommands.On(
        cmd::FindUpdateFindWhat,
        [] {
            // A preference never stored reads as true, so the first use stores false and the next
            // stores true. The update callback must use the same default, or the check mark would
            // disagree with what the toggle does.
            SetNamedPreference(AutoUpdateFindWhatPreference.toString(),
                !GetNamedPreference(AutoUpdateFindWhatPreference.toString(), true));
        },
        [](platform::CmdUI& ui) {
            ui.SetCheck(GetNamedPreference(AutoUpdateFindWhatPreference.toString(), true) ? 1 : 0);
        });
    m_frameCommands.On(cmd::ViewToolbars, [] { RunPreferenceScript(ShowToolBarsScript); });
    // Unlike the other preference scripts, this one is run with an argument. The command is
    // enabled when its preference is missing, since the default is true.
    m_frameCommands.On(
        cmd::SmartKeys,
        [] { RunScriptFileWithArg(SmartKeysScript.toString(), platform::Variant(QString())); },
        [](platform::CmdUI& ui) { ui.Enable(GetNamedPreference(u"Smart Keys Active"_s, true)); });
    m_frameCommands.On(cmd::FileAssociations, [] { RunPreferenceScript(AssociateFileTypesScript); });
    m_frameCommands.On(cmd::EnableFileTypes, [] { RunEnableFileTypesScript(); });
    m_frameCommands.On(cmd::ConfigurationInfo, [] {
        platform::DoMessageBox(u"Your configuration files for "_s + ProductName.toString()
                + u" are stored in \n"_s + GetDataFolder(),
            platform::MB_OK);
    });
    // A reset, once asked for and answered Yes, stays asked for: the command
    // then does nothing more.
    const auto reset = [this](int id, bool& requested, const QString& question) {
        m_frameCommands.On(
            id,
            [&requested, question] {
                if (!requested)
                    requested
                        = platform::DoMessageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION)
                        == platform::IDYES;
            },
            [&requested](platform::CmdUI& ui) { ui.SetCheck(requested ? 1 : 0); });
    };
    const QString product = ProductName.toString();
    // The adjacent literals join into one string before arg is applied, and arg replaces every %1
    // in it, so the single product name fills both places.
    reset(cmd::ResetAllData, m_resetAllData,
        u"Do you want to reset all your %1 configuration data and\npreferences by creating a new data folder "
        u"when you exit %1?"_s.arg(product));
    reset(cmd::ResetPanels, m_resetPanels,
        u"Do you want to reset your %1 workspace panels and\ntoolbars to their initial settings when you "
        u"exit "
        u"%1?"_s.arg(product));
}

void CMainFrame::RegisterHelpCommands()
{
    // Three command ids share this one handler and open the same topic.
    const auto contents = [] { ShowHelpTopic(u"contents.html"_s); };
    m_frameCommands.On(cmd::HelpContents, contents);
    m_frameCommands.On(cmd::HelpFinder, contents);
    m_frameCommands.On(cmd::DefaultHelp, contents);
    m_frameCommands.On(cmd::HelpTopic, [] { BrowserModule().ShowHelpOverview(); });
    m_frameCommands.On(cmd::GettingStarted, [] { BrowserModule().ShowGettingStarted(); });
    // There is no help file to open; the framework's failure message says so.
    m_frameCommands.On(
        cmd::HelpEditor, [] { platform::DoMessageBox(FailedToLaunchHelp.toString(), platform::MB_OK); });
    // The online page is remote content: it opens in the user's browser, never
    // in a window whose pages reach the program's objects.
    m_frameCommands.On(
        cmd::OnlinePage, [] { platform::OpenAddress(QUrl(OnlinePageAddress())); },
        [](platform::CmdUI& ui) { ui.Enable(!OnlinePageAddress().isEmpty()); });
    m_frameCommands.On(cmd::Support, [] { platform::OpenAddress(QUrl(SupportMailAddress.toString())); });
    m_frameCommands.On(cmd::MakerWebSite, [] { platform::OpenAddress(QUrl(MakerWebAddress.toString())); });
}

// The online page command, its enabled state and the Help menu rework all ask here, so they agree
// on whether a page exists. An empty address means there is none.
QString CMainFrame::OnlinePageAddress()
{
    return OnlinePageWebAddress.toString();
}

// Either function may be empty, as OnInitMenu tests each before calling it. Without the first the
// Help menu is left as built; without the second the Window menu is rebuilt as if no help document
// were open.
void CMainFrame::SetHelpViewLink(std::function<bool()> templateExists, std::function<bool()> hasDocument)
{
    m_helpTemplateExists = std::move(templateExists);
    m_helpTemplateHasDocument = std::move(hasDocument);
}

// Runs before any connected menu opens, not only Window or Help, so both are current by the time
// the user moves along the bar to them.
void CMainFrame::OnInitMenu()
{
    // Both spellings of the title are tried, with and without the mnemonic ampersand.
    if (QMenu* window = m_menus->FindTopMenu({ u"&Window", u"Window" })) {
        const bool helpTopic = m_helpTemplateHasDocument && m_helpTemplateHasDocument();
        RebuildWindowMenu(
            *m_menus, window, CurrentWindowList(), helpTopic, m_preferences.maxWindowMenuNameLength);
        // The rebuild may have put new items in the menu, so their enabled and checked states are
        // set afterwards; updating before the rebuild would be lost on them.
        m_router.UpdateMenu(window);
    }
    if (m_helpTemplateExists && m_helpTemplateExists()) {
        if (QMenu* help = m_menus->FindTopMenu({ u"&Help", u"Help" })) {
            if (ReworkHelpMenu(*m_menus, help, !OnlinePageAddress().isEmpty()))
                m_router.UpdateMenu(help);
        }
    }
}

// Answers false while the full screen functions are not yet set, so callers need no test of their
// own.
bool CMainFrame::IsFullScreen() const
{
    return m_fullScreen.isOn && m_fullScreen.isOn();
}

// A floating tool bar remains a child of the frame, so this search reaches it along with the
// docked ones.
void CMainFrame::UpdateToolBarStates()
{
    for (QToolBar* bar : findChildren<QToolBar*>())
        m_router.UpdateActions(bar->actions());
}

void CMainFrame::UpdateShownMenus()
{
    // A menu that shows is a window of its own, and a context menu need not be the frame's child.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible())
            m_router.UpdateMenu(menu);
}

// Pass code 0 and a null ui to run the command, or -1 and a ui to ask for its state. The state
// query relies on the result being zero when the command cannot be offered; the run ignores it.
int CMainFrame::RunScriptCommand(int id, int code, platform::CmdUI* ui)
{
    return m_scriptCommands.RunScriptCommand(id, code, ui);
}

void CMainFrame::LoadHotKeys()
{
    // Without a data folder the path would become "/Hotkeys.bin" at the root, so loading is
    // skipped. The leading :: is needed because the member of the same name hides the free
    // function.
    if (const QString data = GetDataFolder(); !data.isEmpty())
        ::LoadHotKeys(data + u"/Hotkeys.bin"_s, m_scriptCommands);
}

void CMainFrame::SaveHotKeys()
{
    const QString data = GetDataFolder();
    if (data.isEmpty())
        return;
    // The name must match the one LoadHotKeys reads. A failed write is recorded as a shutdown
    // error instead of interrupting with a message box.
    if (const platform::FileResult saved = ::SaveHotKeys(data + u"/Hotkeys.bin"_s, m_scriptCommands); !saved)
        RecordShutdownError(saved.message);
}

void CMainFrame::ShowCommandHelp(int id)
{
    // One test covers the main and the template script commands, which relies on the main range
    // being numbered before the template range. For ids outside that span nothing is shown.
    if (id >= cmd::FirstMainScriptCommand && id <= cmd::LastTemplateScriptCommand)
        platform::DoMessageBox(ScriptCommandHelp.toString(), platform::MB_OK);
}
