#pragma once

#include "app/IdeCommandLineInfo.h"
#include "app/IdeSettings.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MainFrame.h"
#include "platform/Profile.h"
#include "platform/Sync.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CHelpIndexLoader;
class CLanternDocManager;
class CIdleDriver;
class CInstanceLock;
class CInstanceServer;
class CSplashDialog;
class CTerminationSignals;
class CSwapCopies;
struct CDdeCommand;

// The application object: brings the process from nothing to a shown main
// window in a fixed order (folders, command line, settings, main window,
// start-up scripts, command-line files), and at the end saves the settings
// and releases what start-up took. Later steps read what earlier ones stored;
// the steps are numbered where they run, in the order they must keep. One
// instance, made by main(); UI thread only.
class CIdeApp {
public:
    static constexpr int SW_HIDE = 0;
    static constexpr int SW_SHOWNORMAL = 1;
    static constexpr int SW_SHOWMAXIMIZED = 3;
    static constexpr int SW_MINIMIZE = 6;

    CIdeApp();
    ~CIdeApp();
    CIdeApp(const CIdeApp&) = delete;
    CIdeApp& operator=(const CIdeApp&) = delete;

    static CIdeApp* Instance();

    // The start-up sequence; false ends the process with StartupExitCode().
    bool InitInstance(const QStringList& arguments);
    int StartupExitCode() const noexcept { return m_startupExitCode; }
    // Saves the settings (when they were read) and releases what start-up took.
    int ExitInstance(int exitCode);

    // The main window's title for a data folder: the product name, with the
    // folder's name in brackets unless it is "Data" or the product name.
    static QString TitleForDataFolder(const QString& dataFolder);

    CMainFrame* MainFrame() const noexcept { return m_mainFrame.get(); }
    CLanternDocManager* DocManager() const noexcept { return m_docManager.get(); }
    const CIdeCommandLineInfo& CommandLine() const noexcept { return m_cmdInfo; }
    CIdeSettings& Settings() noexcept { return m_settings; }
    platform::Profile& Profile() noexcept { return m_profile; }
    platform::Event& OpenWaitEvent() noexcept { return m_openWaitEvent; }
    platform::Event& ScheduledEventsStopEvent() noexcept { return m_scheduledEventsStop; }
    platform::Event& KeyCancelEvent() noexcept { return m_keyCancel; }
    bool IsStartupComplete() const noexcept { return m_startupComplete; }

    // Appends a line to the log file "BrackWater.log" in the data folder.
    void WriteLogLine(const QString& text) const;
    // Closes the program as the end of the desktop session does.
    void EndSession();

    // ---- idle work and the message loop (see IdleProcessing.cpp) ----
    // One idle pass step: the periodic check of open files, the end of the
    // splash window, the tip of the day; true asks for another step.
    bool OnIdle(int count);
    bool HasSplashWindow() const { return !m_splash.isNull(); }
    void DestroySplashWindow();
    // "Reset All Data" and "Reset Panels" are carried out by ExitInstance.
    void ResetDataFolder(bool allData);

    // ---- requests of a second start and of the request channel ----
    // A request text from the channel: run now, or queued while start-up
    // has not finished or a modal dialog is open; replayed in arrival order.
    void OnRequest(const QString& text);
    int QueuedRequestCount() const { return int(m_queuedRequests.size()); }
    // Handles an own open or exec command; false for any other text.
    bool ProcessDDECommand(const QString& text);

private:
    bool SetUpFolders();
    void ReadMasterSettings();
    void LoadSettings();
    // The colour classes, fonts and selection colours of SyntaxColors.bin.
    void LoadColors();
    void SaveColors();
    void CreateMainFrame();
    void CreateDocumentManager();
    bool OpenFileAt(const QString& path, int row, int column);
    void ReportToOutput(const QStringList& messages);
    bool ProcessShellCommand();
    // -p and -pt: prints the named file without a dialog, on the default
    // printer or the one named; false, with the reason written to the log
    // and the error output, when it could not.
    bool PrintShellFile();
    void RunExecCommand();
    void CreateStandardWorkspaceTabs();
    void FinishStartup();
    void SaveSettings();
    void ShowFatal(const QString& text);
    // Start-up steps of their own.
    bool ForwardToRunningInstance();
    void StartInstanceServer(const QString& channel);
    bool RunLogon();
    // What the Application object of scripts reads of the program: the
    // settings profile, the run count and the logon dialog.
    void RegisterApplicationServices();
    void ShowSplashWindow();
    void ReplayQueuedRequests();
    void ShowMainWindowForRequest();
    void RunOpenCommand(const CDdeCommand& command);
    void RunExecCommand(const CDdeCommand& command);
    void RegisterAppCommands();
    void RegisterFontCommands();
    void RegisterProjectCommands();
    void RegisterJavaCommands();
    void RegisterSettingsCommands();
    void ShowStartupTip();
    platform::Profile m_profile;
    CIdeSettings m_settings;
    CFramePreferences m_framePreferences;
    CIdeCommandLineInfo m_cmdInfo;
    std::unique_ptr<CLanternDocManager> m_docManager;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CHelpIndexLoader> m_helpIndex;
    std::unique_ptr<CTerminationSignals> m_signals;
    std::unique_ptr<CSwapCopies> m_swapCopies;
    platform::Event m_openWaitEvent { platform::EventReset::Auto };
    platform::Event m_scheduledEventsStop { platform::EventReset::Manual };
    platform::Event m_keyCancel { platform::EventReset::Auto };
    QString m_pendingProjectPath;
    QStringList m_startupMessages; // shown in the output panel once it exists
    CCommandMap m_appCommands;
    std::unique_ptr<CInstanceLock> m_startLock;
    std::unique_ptr<CInstanceServer> m_instanceServer;
    QStringList m_queuedRequests; // requests waiting for the end of start-up or of a modal dialog
    CIdleDriver* m_idle = nullptr; // owned by the main window
    QPointer<CSplashDialog> m_splash;
    QElapsedTimer m_startTick;
    QElapsedTimer m_lastFileCheck;
    bool m_firstIdlePending = true;
    bool m_saveSettingsAtExit = true;
    int m_nCmdShow = SW_SHOWNORMAL;
    int m_startupExitCode = 0;
    bool m_useMozillaBrowser = false;
    bool m_startupComplete = false;
    // SyntaxColors.bin could not be taken over whole at start-up: it is kept
    // as it is until the user saves colours.
    bool m_colorsFileKept = false;
    bool m_fontsChosen = false; // the user chose a font: the colour file is the user's to replace
};
