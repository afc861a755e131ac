#pragma once

#include "controls/InfoPanelBar.h"
#include "mainframe/BarLayout.h"
#include "mainframe/CodePageMenus.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/ScriptCommands.h"
#include "mainframe/WindowMenu.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class COutputEdit;
class COutputTabPanel;
class CFocusedControlCommands;
struct CToolBarRequest;
class CDotNetTypeInfo;
class CMainFrameProtocol;
class CKindMenus;
class CLockKeyPanes;
class CMenuModel;
class CMDITabClient;
class CFullScreenState;
class CActiveViewCommands;
class QDockWidget;
class QLabel;
class QToolBar;
class QAction;
class QMdiArea;
class CWorkspaceBar;

namespace platform {
class Profile;
class Event;
} // namespace platform

// The panel and window-tab preferences that the frame reads at creation and
// writes back when it closes ("Preferences" of the settings profile).
struct CFramePreferences {
    bool showOutputPanel = true;
    bool showProjectPanel = true;
    bool mdiTabsAttached = true;
    int mdiTabStyle = 0x0002; // the window tabs' style bits ("MDITabOrientation")
    int maxWindowMenuNameLength = 32; // "Workspace", "MaxWindowMenuAbbreviatedNameLength"
};

// Full-screen mode as the frame's commands see it; the editor windows
// register it. Without it the command is disabled.
struct CFullScreenLink {
    std::function<bool()> isOn;
    std::function<void()> enter;
    std::function<void()> leave;
};

// The program's one main window: status bar, main toolbar, the output panel
// and the workspace panel as docks, the window title made of four parts, the
// saved window placement, and the close sequence. It is the hub of the
// internal request protocol: its CMainFrameProtocol receives the app-defined
// messages that every other part of the program sends or posts. Created by the
// application after the settings; the profile it reads and writes is the
// application's. UI thread only.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int StatusPaneCount = 9;
    // The control id of a bar (toolbar, panel, status bar): the command of
    // that id shows and hides it.
    static constexpr const char* ControlBarIdProperty = "controlBarId";
    static constexpr int MainToolBarId = 59392;
    static constexpr int StatusBarId = 59393;
    static constexpr int FirstNamedBarId = 59425;

    CMainFrame(platform::Profile& profile, CFramePreferences& preferences, const QString& outputFolder);
    ~CMainFrame() override;

    // First showing: applies the saved "Main" placement, else shows with showCmd.
    void ActivateFrame(unsigned showCmd);
    // Title part index becomes text (index 1 drops the text's first two characters).
    void SetStateText(const QString& text, int index);
    QString TitlePart(int index) const;
    void SetStatusText(const QString& text);
    void SetStatusPaneText(int pane, const QString& text);
    QString StatusPaneText(int pane) const;
    void SetMacroRecordPane(bool on);
    void SetStatusPaneEnabled(int pane, bool enabled);
    // The CAP, NUM and SCRL panes and where they read the lock keys.
    CLockKeyPanes& LockKeyPanes() const noexcept { return *m_lockKeyPanes; }

    COutputTabPanel* OutputPanel() const noexcept { return m_outputPanel; }
    QDockWidget* WorkspacePanel() const noexcept { return m_workspacePanel; }
    CWorkspaceBar* WorkspaceBar() const noexcept { return m_workspaceBar; }
    QToolBar* MainToolBar() const noexcept { return m_mainToolBar; }
    QMdiArea* DocumentArea() const noexcept { return m_documentArea; }
    void ShowOutputPanel(bool show);
    // The output texts show in this font.
    void ApplyOutputFont(const QFont& font);
    void ShowWorkspacePanel(bool show);
    CMDITabClient& TabClient() const noexcept { return *m_tabClient; }
    CFramePreferences& Preferences() noexcept { return m_preferences; }
    // Full-screen mode (command 40392, Shift+Alt+Enter).
    void ToggleFullScreen();
    bool IsFullScreen() const;
    // Moves a window tab; -1 or a target past the last tab means the last place.
    void MoveMDITab(int from, int to);
    // The window tab a tab command acts on: the one whose menu is open, else
    // the current one; -1 when there is none.
    int CommandTabIndex() const;

    // ---- commands and menus ----
    CCommandRouter& Router() noexcept { return m_router; }
    CMenuModel& Menus() noexcept { return *m_menus; }
    // The document kinds' main menus; the bar shows the active document's.
    CKindMenus& KindMenus() noexcept { return *m_kindMenus; }
    // The frame's own command table (panel toggles, help, reset ...).
    CCommandMap& FrameCommands() noexcept { return m_frameCommands; }
    CMainScriptCommands& ScriptCommands() noexcept { return m_scriptCommands; }
    // Runs (code 0) or updates (code -1) a ".main" script command.
    int RunScriptCommand(int id, int code, platform::CmdUI* ui);
    // Brings toolbar buttons up to date, as the idle pass does.
    void UpdateToolBarStates();
    // Brings the items of the menus that show up to date, as their opening did.
    void UpdateShownMenus();
    // The READ pane is enabled while the active editor's document may not be edited.
    void UpdateReadOnlyPane();
    // Rebuilds the Window menu and reworks the Help menu, as a menu's
    // initialisation does (also when the Window menu is about to open).
    void OnInitMenu();
    // The hot keys of tools ("Hotkeys.bin" in the data folder).
    void LoadHotKeys();
    void SaveHotKeys();
    void SetFullScreenLink(CFullScreenLink link) { m_fullScreen = std::move(link); }
    // The browser-view template's state for the Help and Window menus: the
    // browser views register it.
    void SetHelpViewLink(std::function<bool()> templateExists, std::function<bool()> hasDocument);
    // "Help is not yet implemented for script based commands" for a script
    // command's id (the help request of a highlighted item).
    void ShowCommandHelp(int id);
    // The bar layout: read once at start-up, before the window first shows,
    // and written when the window closes (into the map files that the end of
    // scripting saves).
    void LoadBarState();
    void SaveBarState();
    // The dock state read at start-up, for panels that scripts make later.
    const CDockState& DockState() const noexcept { return m_dockState; }
    QWidget* FindControlBarById(int id) const;
    // The stable control id of a named bar (the first one 59425, then one more
    // for every new name, kept from run to run).
    int GetControlBarId(const QString& name);
    // The address of the product's online page; empty: none.
    static QString OnlinePageAddress();

    // ---- toolbars that scripts make (ScriptToolBars.cpp) ----
    // A new bar, hidden until shown: docked at the top (beside the bar of
    // the neighbour id when there is one, and where the bar of that name was
    // last time), or floating in a small window of its own that cannot dock.
    QToolBar* CreateScriptToolBar(const CToolBarRequest& request);
    void DestroyScriptToolBar(QToolBar* bar);
    // Whether the bar shows afterwards; false when it showed (or was hidden) already.
    bool ShowControlBar(QWidget* bar);
    bool HideControlBar(QWidget* bar);

    // ---- info panels that scripts make (InfoPanels.cpp) ----
    // The panel of that name (any case); a new one docks where the saved
    // layout had it, else at the bottom.
    CInfoPanelBar* NewInfoPanel(const QString& name);
    CInfoPanelBar* FindInfoPanel(const QString& name) const;
    void ShowInfoPanelBar(CInfoPanelBar* panel);
    // At the final shut-down: every panel closes its tabs and goes.
    void CloseInfoPanels();

    // "Reset &All Data" and "Reset &Panels": once asked for, they stay set for the run.
    bool IsResetAllDataRequested() const noexcept { return m_resetAllData; }
    bool IsResetPanelsRequested() const noexcept { return m_resetPanels; }

    // Close is refused until start-up is complete.
    void SetStartupComplete(bool complete) { m_startupComplete = complete; }
    bool IsStartupComplete() const noexcept { return m_startupComplete; }
    bool IsShuttingDown() const noexcept { return m_shuttingDown; }
    // The application's open-wait event, set on WM_IDE_SIGNAL_WAIT_EVENT once start-up is complete.
    void SetOpenWaitEvent(platform::Event* event) { m_openWaitEvent = event; }
    platform::Event* OpenWaitEvent() const noexcept { return m_openWaitEvent; }
    // What WM_IDE_RELEASE_INSTANCE_MUTEX releases: the application's start lock.
    void SetReleaseInstanceLock(std::function<void()> release) { m_releaseInstanceLock = std::move(release); }
    void ReleaseInstanceLock()
    {
        if (m_releaseInstanceLock)
            m_releaseInstanceLock();
    }

    // The end of the user's session (or a termination signal): backs up the
    // changed documents and saves what a close saves, without asking
    // anything, then hides the window.
    void EndSession();
    // The last step of closing; also the WM_IDE_FINAL_SHUTDOWN handler.
    void FinalShutdown();
    // Files whose deletion failed, deleted again when the frame goes.
    void DeleteFileLater(const QString& path);
    // Errors met while shutting down, reported before the frame goes.
    void RecordShutdownError(const QString& text);
    QStringList ShutdownErrors() const { return m_shutdownErrors; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateStatusBar();
    void CreateMainToolBar();
    void SaveAtClose();
    void BackUpChangedDocuments();
    // The close's questions: each false refuses the close. Yes to ending a
    // macro recording ends it at once.
    bool MayEndMacroRecording();
    bool MayStopRunningJobs();
    bool MayInterruptCommandScripts();
    bool MayInterruptHelpIndexBuild();
    bool MayCloseDocuments();
    void CreatePanels();
    // A panel floated over the window tabs moves up off them (shrinking when
    // it must), so that the tabs stay in reach.
    void KeepWindowTabsUncovered(QDockWidget* panel);
    void SaveWindowState();
    void DrainPostedMessages();
    void UpdateFrameTitle();
    void CreateMenus();
    // What follows the table in every copy of the main menus: the code-page
    // menus and the menu initialisation.
    void CompleteMenus(QWidget& menus);
    void ShowMenusOfActiveKind();
    void RegisterFrameCommands();
    void RegisterPanelCommands();
    void RegisterHelpCommands();
    void RegisterDocumentCommands();
    void RegisterSettingsCommands();
    void RegisterFindInFilesCommand();
    void OnFindInFiles();
    void OnReplaceInFiles();
    // The find tab, brought forward and emptied; null without an output panel.
    COutputEdit* ClearedFindTab(bool first);
    std::vector<QWidget*> ControlBars() const;
    void FitWorkspacePanel();
    CBarRecord RecordOfBar(QWidget* bar) const;
    // The edit commands of a focused toolbar text control, and pinned buttons.
    void ConnectScriptToolBars();
    // Buttons scripts place on the bar run when clicked.
    void ConnectToolBar(QToolBar* bar);
    // A bar made after start-up goes where the bar of its id was last time.
    void PlaceBarFromRecord(QToolBar* bar);
    // Runs a toolbar button a script placed: its command, or for a drop-down
    // button the menu its script fills.
    void ToolBarButtonTriggered(QToolBar* bar, QAction* action);
    void ShowDropDownMenu(QToolBar* bar, QAction* action);
    // The floating window of a bar that floats in one of its own, else null.
    static QWidget* FloatingFrameOf(const QWidget* bar);

    platform::Profile& m_profile;
    CFramePreferences& m_preferences;
    std::unique_ptr<CMainFrameProtocol> m_protocol;
    COutputTabPanel* m_outputPanel = nullptr;
    QDockWidget* m_workspacePanel = nullptr;
    CWorkspaceBar* m_workspaceBar = nullptr; // the workspace panel's widget
    QMdiArea* m_documentArea = nullptr;
    CMDITabClient* m_tabClient = nullptr; // a child of this window
    std::unique_ptr<CFullScreenState> m_fullScreenState;
    std::unique_ptr<CFocusedControlCommands>
        m_focusedCommands; // a focused toolbar text control's, asked first
    std::unique_ptr<CActiveViewCommands> m_viewCommands; // the active view's commands, asked next
    QToolBar* m_mainToolBar = nullptr;
    std::vector<QPointer<CInfoPanelBar>> m_infoPanels; // in creation order; children of this window
    std::array<QLabel*, StatusPaneCount> m_panes {};
    CLockKeyPanes* m_lockKeyPanes = nullptr; // a child of this window
    std::array<QString, 4> m_titleParts;
    QStringList m_deleteAtExit;
    QStringList m_shutdownErrors;
    platform::Event* m_openWaitEvent = nullptr;
    bool m_startupComplete = false;
    bool m_shuttingDown = false;
    bool m_finalShutdownDone = false;
    bool m_endingSession = false; // no questions while the session ends
    CCommandRouter m_router;
    CCommandMap m_frameCommands;
    CWindowListCommands m_windowListCommands;
    CCodePageCommands m_codePageCommands;
    CMainScriptCommands m_scriptCommands;
    std::unique_ptr<CMenuModel> m_menus;
    std::unique_ptr<CKindMenus> m_kindMenus; // after m_menus: its menus use the model
    std::unique_ptr<CDotNetTypeInfo> m_dotNetTypeInfo; // the program's one instance while the window lives
    CFullScreenLink m_fullScreen;
    std::function<void()> m_releaseInstanceLock;
    std::function<bool()> m_helpTemplateExists;
    std::function<bool()> m_helpTemplateHasDocument;
    std::map<QString, int> m_sessionBarIds; // used while the bar ids cannot be stored
    CBarStateStore m_barStore;
    CDockState m_dockState;
    bool m_resetAllData = false;
    bool m_resetPanels = false;
};
