#include "app/IdeApp.h"

#include "app/CrashReporter.h"
#include "app/DdeCommands.h"
#include "app/DocumentStartup.h"
#include "app/FolderSetup.h"
#include "app/IdleDriver.h"
#include "app/InstanceChannel.h"
#include "app/NewFileDialog.h"
#include "app/ProgramLinks.h"
#include "app/ProgramLocation.h"
#include "app/SessionBackupOffer.h"
#include "app/StartupDialogs.h"
#include "app/TerminationSignals.h"
#include "app/ViewStartup.h"
#include "base/FolderLayout.h"
#include "base/FolderSearch.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/MessagePumps.h"
#include "base/NamedFolders.h"
#include "base/OutputWriter.h"
#include "base/Product.h"
#include "base/SettingsProfile.h"
#include "base/Utilities.h"
#include "browser/BrowserEngineMode.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "documents/SessionBackups.h"
#include "documents/SideFiles.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "documents/SwapCopies.h"
#include "documents/TemplateKinds.h"
#include "editor/MacroRecording.h"
#include "help/HelpEngine.h"
#include "help/HelpIndexLoader.h"
#include "help/InfoTab.h"
#include "languages/ColorClassTable.h"
#include "languages/OutputKeywords.h"
#include "languages/SyntaxColorsFile.h"
#include "mainframe/CommandIds.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "platform/TextCodec.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/editor/FindParameters.h"
#include "scripting/objects/java/JavaScripting.h"
#include "scripting/objects/settings/Preferences.h"
#include "scripting/ui/ScriptUi.h"
#include "settings/TabOptions.h"
#include "tools/OutputEdit.h"
#include "tools/OutputTabPanel.h"
#include "workspace/panel/ClassImages.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/project/NewJavaFileDialog.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/tree/WorkspaceTab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

CIdeApp* g_app = nullptr;

} // namespace

CIdeApp::CIdeApp()
{
    g_app = this;
    m_startTick.start();
    std::srand(unsigned(std::time(nullptr)));
    QCoreApplication::setApplicationName(ProductName.toString());
    // The installed desktop entry's name: the desktop shows its name and icon for the windows.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(TAVELIN_APP_ID));
    // Without a desktop session no icon theme is named; the freedesktop theme that ships with the system
    // serves then.
    QIcon::setFallbackThemeName(u"Adwaita"_s);
    CFolderLayout layout = CFolderLayout::Current();
    const CProgramLocation location
        = CProgramLocation::ForExecutableFolder(QCoreApplication::applicationDirPath());
    layout.programFolder = location.programFolder;
    layout.programFiles = location.programFiles;
    CFolderLayout::Publish(layout);
}

CIdeApp::~CIdeApp()
{
    m_instanceServer.reset();
    m_mainFrame.reset();
    m_helpIndex.reset();
    if (g_app == this)
        g_app = nullptr;
}

CIdeApp* CIdeApp::Instance()
{
    return g_app;
}

QString CIdeApp::TitleForDataFolder(const QString& dataFolder)
{
    const QString name
        = platform::PathHelpers::FileName(platform::PathHelpers::StripTrailingSeparators(dataFolder));
    const QString product = ProductName.toString();
    if (name.isEmpty() || name.compare(u"Data"_s, Qt::CaseInsensitive) == 0
        || name.compare(product, Qt::CaseInsensitive) == 0)
        return product;
    return u"%1 (%2)"_s.arg(product, name);
}

void CIdeApp::WriteLogLine(const QString& text) const
{
    WriteLogText(QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + text + u'\n');
}

void CIdeApp::ShowFatal(const QString& text)
{
    WriteLogLine(text);
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    platform::DoMessageBox(text, platform::MB_OK | platform::MB_ICONSTOP);
}

bool CIdeApp::SetUpFolders()
{
    CFolderLayout layout = CFolderLayout::Current();
    const QString masterFile = CFolderSetup::MasterFileBeside(layout.programFolder);
    platform::Profile master(masterFile);
    if (!masterFile.isEmpty()) {
        if (const platform::FileResult loaded = master.Load(); !loaded) {
            m_startupMessages
                << u"Warning: The master file \"%1\" could not be read (%2); the default folders are used."_s
                       .arg(masterFile, loaded.message);
        }
    }
    const auto readMaster = [&](const QString& key) { return master.GetString(u"Workspace", key).trimmed(); };
    const auto readWorkingDirectory = [](const QString& profilePath) {
        platform::Profile profile(profilePath);
        profile.Load();
        return profile.GetString(u"Preferences", u"WorkingDirectoryPath").trimmed();
    };
    const CFolderSetup::Result result = CFolderSetup::SetUpFolders(layout.programFolder,
        CFolderSetup::SpecialFolders::FromSystem(layout.programFiles), readMaster, readWorkingDirectory);
    CFolderLayout::Publish(result.layout);
    WriteLogLine(u"%1 starting; data folder \"%2\""_s.arg(ProductName.toString(), result.layout.data));
    for (const CFolderSetup::Message& message : result.messages) {
        if (message.fatal)
            ShowFatal(message.text);
        else
            m_startupMessages << message.text;
    }
    return result.Succeeded();
}

void CIdeApp::ReadMasterSettings()
{
    const QString masterFile = GetMasterFilePath();
    if (masterFile.isEmpty() || !QFileInfo(masterFile).isFile())
        return;
    platform::Profile master(masterFile);
    if (!master.Load())
        return;
    m_useMozillaBrowser
        = master.GetInt(u"Workspace", u"UseMozillaWebbrowser", m_useMozillaBrowser ? 1 : 0) != 0;
}

void CIdeApp::LoadColors()
{
    const CSyntaxColorsLoad loaded = LoadColorClasses(ColorClassTable(), SyntaxColorsPath(GetDataFolder()));
    m_colorsFileKept = loaded.keepFile;
    if (!loaded.message.isEmpty())
        m_startupMessages << u"Error: "_s + loaded.message;
}

void CIdeApp::SaveColors()
{
    const platform::FileResult saved = SaveColorClasses(ColorClassTable(), SyntaxColorsPath(GetDataFolder()),
        m_colorsFileKept, m_fontsChosen ? UserSaved::Yes : UserSaved::No);
    if (!saved)
        WriteLogLine(u"Error: "_s + saved.message);
}

void CIdeApp::LoadSettings()
{
    LoadColors();
    m_profile.SetPath(GetProfilePath());
    QFile file(m_profile.Path());
    if (file.exists() && file.open(QIODevice::ReadOnly) && file.readAll().contains('\0')) {
        // A file with NUL bytes is not a text profile: keep it for the user and run on defaults.
        m_startupMessages
            << u"Error: The settings file \"%1\" is damaged; default settings are used and the file is "
               u"left unchanged."_s.arg(m_profile.Path());
        return;
    }
    if (const platform::FileResult loaded = m_profile.Load(); !loaded) {
        m_startupMessages
            << u"Error: The settings file \"%1\" could not be read (%2); default settings are used and "
               u"the file is left unchanged."_s.arg(m_profile.Path(), loaded.message);
        return;
    }
    m_settings.Load(m_profile, m_useMozillaBrowser);
    SetSettingsProfile(&m_profile);
    COutputEdit::SetAlwaysAutoScroll(m_settings.alwaysAutoScrollOutput != 0);
    SetCurrentUserDirectory(m_settings.currentUserDirectoryPath);
    SetGlobalTabSize(m_settings.tabSize);
    SetIgnoreHiddenFolders(m_settings.ignoreHiddenFolders != 0);
    // The named preferences whose default the profile gives and that no
    // settings structure holds; the map file overrides them (LoadPreferences).
    SetPreferenceSetting(u"Smart Keys Active"_s, m_settings.smartKeys != 0);
    SetPreferenceSetting(u"Print In Black And White"_s, m_settings.printInBlackAndWhite != 0);
    SetPreferenceSetting(u"Reload last project at startup"_s, m_settings.reloadWorkspace != 0);
    SetLastProjectPath(m_settings.reloadWorkspacePath);
    // The marker codes are stored as Windows-1252 bytes.
    const auto marker = [](unsigned char code) {
        return platform::TextCodec::DecodeWindows1252(QByteArray(1, char(code))).at(0);
    };
    SetWhiteSpaceMarkers({ marker(m_settings.tabWhiteSpaceCode), marker(m_settings.spaceWhiteSpaceCode),
        marker(m_settings.endOfLineWhiteSpaceCode) });
    ApplyFramePreferences(m_settings, m_framePreferences);
    ApplyViewSettings(m_settings, m_profile);
}

void CIdeApp::RegisterApplicationServices()
{
    CApplicationServices services;
    services.readProfile = [this](const QString& section, const QString& entry, const QString& defaultValue) {
        return m_profile.GetString(section, entry, defaultValue);
    };
    services.writeProfile = [this](const QString& section, const QString& entry, const QString& value) {
        m_profile.WriteString(section, entry, value);
    };
    services.runCount = [this] { return m_settings.runCount; };
    services.logon = [this](CApplicationServices::Logon& logon) {
        CLogonDialog dialog(m_mainFrame.get());
        dialog.m_caption = logon.caption;
        dialog.m_userIdLabel = logon.userLabel;
        dialog.m_passwordLabel = logon.passwordLabel;
        dialog.m_knownUserIds = logon.users;
        dialog.m_userId = logon.user;
        dialog.m_password = logon.password;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        logon.user = dialog.m_userId;
        logon.password = std::exchange(dialog.m_password, QString());
        return true;
    };
    CXApplication::SetServices(std::move(services));
}

void CIdeApp::CreateDocumentManager()
{
    ApplyDocumentSettings(m_settings, m_profile);
    m_docManager = std::make_unique<CLanternDocManager>();
    UseActiveFileTypesMap(*m_docManager);
    CreateBuiltInTemplates(*m_docManager);
    // Output tabs and windows colour error and warning words from the first line they show.
    LoadOutputKeywords();
    m_docManager->LoadLastFilterExtension(m_profile);
    CNewFileDialog::SetRememberedRow(m_settings.fileNewIndex);
    SetRememberedJavaTemplate(m_settings.javaTemplateIndex);
    m_docManager->SetNewFileChooser(
        [this](const std::vector<CMultiDocTemplate*>& kinds) -> std::optional<CNewFileChoice> {
            CNewFileDialog dialog(kinds, m_mainFrame.get());
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            return CNewFileChoice { dialog.ChosenTemplate(), dialog.ChosenText() };
        });
    // A recorded macro replays the choice as the command it ran.
    m_docManager->SetNewProjectCommand([] {
        AppendMacroLine(u"\tFileNewProject();\n"_s);
        MainFrameRequests().RunCommand(cmd::NewProject);
    });
}

// A file named on the command line or in an open request, shown at its row
// and column when a row was given.
bool CIdeApp::OpenFileAt(const QString& path, int row, int column)
{
    if (!m_docManager)
        return false;
    CDocument* document = m_docManager->OpenDocumentFileEx(path);
    auto* source = dynamic_cast<CSourceDoc*>(document);
    if (source && row >= 0)
        ShowColumns(*source, { row + 1, std::max(column, 0) }, { row + 1, std::max(column, 0) }, true);
    return document != nullptr;
}

void CIdeApp::CreateMainFrame()
{
    m_mainFrame = std::make_unique<CMainFrame>(m_profile, m_framePreferences, GetOutputFolder());
    m_mainFrame->SetOpenWaitEvent(&m_openWaitEvent);
    m_mainFrame->SetReleaseInstanceLock([this] {
        if (m_startLock)
            m_startLock->Release();
    });
    WireMainFrameLinks(*m_mainFrame);
    // The Help menu is reworked while help views can be made, and the Window
    // menu leads to the help topic while one is open.
    m_mainFrame->SetHelpViewLink([] { return PageViewerTemplate(0) != nullptr; },
        [] {
            const CWebBrowserMultiDocTemplate* help = PageViewerTemplate(0);
            return help && help->HasDocuments();
        });
    RegisterAppCommands();
    WireSettingsLinks(m_settings);
    m_mainFrame->ApplyOutputFont(FontFromLogFont(ColorClassTable().m_outputFont.logFont));
    m_startupMessages << m_mainFrame->OutputPanel()->TakeLoadMessages();
}

void CIdeApp::ReportToOutput(const QStringList& messages)
{
    for (const QString& message : messages) {
        WriteLogLine(message);
        WriteOutputText(message, OUTPUT_APPEND_LINE);
    }
}

bool CIdeApp::InitInstance(const QStringList& arguments)
{
    // 0. Every layer's links to the ones above it.
    WireProgramLinks();
    // 1. Folders, the master file and the settings-profile path.
    if (!SetUpFolders()) {
        m_startupExitCode = 1;
        return false;
    }
    // The browser engine's mode, before any view can start it.
    const CBrowserEngineMode engineMode = ChooseBrowserEngineMode();
    ApplyBrowserEngineMode(engineMode);
    WriteLogLine(engineMode.LogText());
    // 2-3. The clipboard formats register with the clipboard code; the command line is parsed.
    m_cmdInfo.ParseCommandLine(arguments);
    // 4. The browser choice of the master file (possibly the one named by "inifile=").
    ReadMasterSettings();
    // 5. The events exist as members; the editor paints the marker pictures and
    //    names the line-state clipboard format itself.
    InstallCrashReporter();
    // 6. Nothing is registered with the system.
    // 7. A start whose request a running instance takes over ends here,
    //    writing no settings.
    if (ForwardToRunningInstance()) {
        m_saveSettingsAtExit = false;
        m_firstIdlePending = false;
        return false;
    }
    // 8-10. Window classes and OLE have no counterpart.
    RegisterScriptEngines();
    RegisterScriptObjects();
    RegisterHelpObjects();
    RegisterScriptUi();
    RegisterApplicationServices();
    // 11. The settings, then the script globals.
    LoadSettings();
    InitScriptGlobals();
    RegisterJavaScripting(m_profile);
    CreateFindParameters();
    // 12.
    if (!RunLogon()) {
        m_startupExitCode = 1;
        return false;
    }
    // 13-16. The second parse decides whether the process only serves automation or unregisters.
    CIdeCommandLineInfo local;
    local.ParseCommandLine(arguments);
    if (local.m_bRunEmbedded || local.m_bRunAutomated)
        return true;
    if (local.m_nShellCommand == CIdeCommandLineInfo::AppUnregister)
        return false;
    // 17-19. The document manager, the document templates and the default file
    //    type ("DefaultTemplate"/"Count"); the keyword classes load with their languages.
    CreateDocumentManager();
    // The named preferences override the settings the profile gave.
    LoadPreferences();
    // 20. The main window (a Qt window cannot fail to be made).
    CreateMainFrame();
    // 21. The program's library folder goes first on the search path.
    if (const QByteArray path = qgetenv("PATH"); !path.isEmpty())
        qputenv("PATH", QFile::encodeName(GetIdeFolder() + u"/Lib:"_s) + path);
    // 22-23. The preview page count is a setting; the output font loads here; the side-file index.
    ReportToOutput(std::exchange(m_startupMessages, {}));
    CSideFileIndex::Load(GetDataFolder());
    // 24.
    if (!IsDocumentIndexEnabled())
        WriteOutputText(u"The LUMEN document-search engine is disabled."_s, OUTPUT_APPEND_TEXT, nullptr, 1);
    // 25.
    RunOnInitScript();
    // 26. The workspace panel's standard tabs, the help index's Info tab first; the index loads meanwhile.
    if (IsDocumentIndexEnabled()) {
        m_helpIndex = std::make_unique<CHelpIndexLoader>();
        RegisterInfoTab(
            [this] { return std::unique_ptr<IWorkspaceTab>(new CInfoTab(*m_helpIndex, &m_profile)); });
        m_helpIndex->Start(m_settings.workerThreadPriority);
    }
    CreateStandardWorkspaceTabs();
    // 27. The show state (maximised when the main window's setting says so) and the bar layout.
    if (m_cmdInfo.m_nShellCommand == CIdeCommandLineInfo::FileNew
        || m_cmdInfo.m_nShellCommand == CIdeCommandLineInfo::FileOpen)
        m_nCmdShow = SW_SHOWNORMAL;
    m_mainFrame->LoadBarState();
    // An init script may have asked for a maximised start (Application.setStartupOptions).
    if (CXApplication::StartupOptions().startMaximized)
        m_nCmdShow = SW_SHOWMAXIMIZED;
    m_mainFrame->ActivateFrame(unsigned(m_nCmdShow == SW_HIDE ? SW_SHOWNORMAL : m_nCmdShow));
    // 28.
    PostMainFrameMessage(WM_IDE_RELEASE_INSTANCE_MUTEX);
    // 29. File types register with the document manager here.
    // 30.
    RunOnPreStartupScript();
    // 31-32. The current workspace tab refreshes here; the editor templates load their tab settings.
    m_docManager->LoadAllTabInfo(m_profile);
    // 34. The title from the data folder's name.
    m_mainFrame->SetStateText(TitleForDataFolder(GetDataFolder()), 0);
    // 35.
    if (m_cmdInfo.m_bShowSplash)
        ShowSplashWindow();
    // 36. The main window has taken dropped files since it was made.
    // 37.
    RunOnStartupScript();
    // 38. The help index has been loading since step 26.
    // 39. An embedded start returned above, and the main window exists. Start-up
    //    finishes in FinishStartup, which replays the single-instance and open
    //    requests held meanwhile.
    if (!ProcessShellCommand())
        return false;
    FinishStartup();
    return true;
}

bool CIdeApp::ProcessShellCommand()
{
    switch (m_cmdInfo.m_nShellCommand) {
    case CIdeCommandLineInfo::FileNew:
        m_nCmdShow = SW_SHOWNORMAL;
        return true;
    case CIdeCommandLineInfo::FileOpen: {
        const QString path = QFileInfo(m_cmdInfo.m_strFileName).absoluteFilePath();
        if (QFileInfo(path).isFile() && path.endsWith(u".pxv"_s, Qt::CaseInsensitive))
            m_pendingProjectPath = path;
        else
            OpenFileAt(path, m_cmdInfo.m_row, m_cmdInfo.m_column);
        // The reopening of the last project learns that the command line opened a file.
        m_nCmdShow = SW_SHOWNORMAL;
        return true;
    }
    case CIdeCommandLineInfo::FileDDE:
        m_nCmdShow = SW_HIDE;
        return true;
    case CIdeCommandLineInfo::FilePrint:
    case CIdeCommandLineInfo::FilePrintTo:
        // The process ends after printing.
        m_nCmdShow = SW_HIDE;
        if (!PrintShellFile())
            m_startupExitCode = 1;
        return false;
    default:
        if (m_cmdInfo.m_exec)
            RunExecCommand();
        return true;
    }
}

// Exec mode: the command line names a script and a function (default
// "DoCommand") that is called with the param text.
void CIdeApp::RunExecCommand()
{
    CDdeCommand command;
    command.kind = CDdeCommand::Kind::Exec;
    command.file = m_cmdInfo.m_strFileName;
    command.function = m_cmdInfo.m_method;
    command.parameter = m_cmdInfo.m_param;
    command.activate = m_cmdInfo.m_activate;
    RunExecCommand(command);
}

void CIdeApp::CreateStandardWorkspaceTabs()
{
    CStandardTabOptions options;
    options.showDocuments = m_settings.showLocalDocsTab != 0;
    options.showLibrary = m_settings.showLocalLibraryTab != 0;
    options.showTools = m_settings.showLocalToolsTab != 0;
    options.showProjects
        = m_settings.showLocalWorkspaceTab != 0 && GetNamedPreference(u"Install MyProjects tab"_s, true);
    options.showLayout = m_settings.showLocalLayoutTab != 0;
    options.projectSupport = GetNamedPreference(u"Install project support"_s, true);
    options.helpIndex = IsDocumentIndexEnabled();
    options.documentsFolder = GetDocumentsFolder();
    options.libraryFolder = GetLibraryFolder();
    options.toolsFolder = GetToolsFolder();
    options.myProjectsFolder = GetMyProjectsFolder();
    UseClassImageSet(m_settings.classViewToolbarIndex, GetToolsFolder());
    if (CWorkspaceBar* bar = m_mainFrame->WorkspaceBar())
        bar->CreateStandardTabs(options);
}

void CIdeApp::FinishStartup()
{
    ReplayQueuedRequests();
    // 40.
    if (m_pendingProjectPath.isEmpty() && !g_currentProject
        && m_cmdInfo.m_nShellCommand != CIdeCommandLineInfo::FileOpen
        && GetNamedPreference(u"Install project support"_s, true)
        && GetNamedPreference(u"Reload last project at startup"_s, false))
        m_pendingProjectPath = LastProjectPath();
    // 41.
    m_mainFrame->OutputPanel()->ReopenEditorWindows(m_profile);
    RunOnRestoreScript();
    PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
    // 42.
    m_startupComplete = true;
    SetStartupComplete(true);
    m_mainFrame->SetStartupComplete(true);
    // The idle pass: the templates' open-file checks, the end of the splash,
    // the tip of the day; the message pumps run it too.
    WireIdleWork([this](int count) { return OnIdle(count); });
    m_idle = new CIdleDriver([this](int count) { return OnIdle(count); }, m_mainFrame.get());
    m_idle->SetInputWatcher([this] {
        // A key or mouse press ends the splash window at once.
        if (m_splash)
            DestroySplashWindow();
    });
    m_idle->SetPeriodicPass(std::max(m_settings.readOnlyUpdateInterval, 100));
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_mainFrame.get(),
        [this](Qt::ApplicationState state) {
            if (!m_docManager || !m_mainFrame || m_mainFrame->IsShuttingDown())
                return;
            // Coming back: the open files are compared with the disk. Going
            // away: the modified ones are saved when the user asked for that.
            if (state == Qt::ApplicationActive) {
                if (GetNamedPreference(u"Check for file changes when IDE is activated"_s, true))
                    m_docManager->CheckOutsideChanges();
            } else if (state == Qt::ApplicationInactive) {
                if (GetNamedPreference(u"Save All when IDE loses focus"_s, false))
                    m_docManager->SaveAllDocuments(false, true);
            }
        });
    // 43.
    if (!m_pendingProjectPath.isEmpty() && QFileInfo(m_pendingProjectPath).isFile())
        PostMainFrameMessage(WM_IDE_LOAD_PROJECT_POSTED, 0, 0, platform::MakeRecord(m_pendingProjectPath));
    m_pendingProjectPath.clear();
    // 44.
    DefineStandardFolderAliases();

    // A crash from here on leaves copies of the unsaved text, as an ended session does.
    PrepareCrashCopies(m_docManager->Templates());
    // A session that ends without warning (SIGKILL, a power cut) loses no
    // more than this much of the typing since the last save.
    if (!GetDataFolder().isEmpty())
        m_swapCopies
            = std::make_unique<CSwapCopies>(CSessionBackups::OfDataFolder().Root(), std::chrono::seconds(2));
    m_signals = std::make_unique<CTerminationSignals>([this](int) { EndSession(); });
    ConnectDesktopSessionEnd(m_mainFrame.get(), [this] { EndSession(); });
    WriteLogLine(u"Start-up complete"_s);
    // Copies of changes an earlier session could not ask about are offered
    // once the program is up, before the user starts on anything else.
    QTimer::singleShot(0, m_mainFrame.get(), [this] {
        if (m_mainFrame && !m_mainFrame->IsShuttingDown())
            OfferSessionBackups(m_mainFrame.get(), [this](const QString& line) { WriteLogLine(line); });
    });
    // For unattended runs: TAVELIN_QUIT_AFTER_STARTUP=<milliseconds> ends the
    // session that long after start-up, as a termination signal would.
    bool delayGiven = false;
    const int delay = qEnvironmentVariableIntValue("TAVELIN_QUIT_AFTER_STARTUP", &delayGiven);
    if (delayGiven)
        QTimer::singleShot(std::max(delay, 0), m_mainFrame.get(), [this] { EndSession(); });
}

void CIdeApp::EndSession()
{
    if (m_mainFrame)
        m_mainFrame->EndSession();
    QCoreApplication::quit();
}

void CIdeApp::SaveSettings()
{
    SaveColors();
    if (!m_settings.IsLoaded())
        return;
    m_settings.showOutputPanel = m_framePreferences.showOutputPanel ? 1 : 0;
    m_settings.showProjectPanel = m_framePreferences.showProjectPanel ? 1 : 0;
    m_settings.mdiTabsAttached = m_framePreferences.mdiTabsAttached ? 1 : 0;
    m_settings.mdiTabPlacement = TabPlacementOf(m_framePreferences.mdiTabStyle);
    StoreViewSettings(m_profile);
    m_settings.currentUserDirectoryPath = GetCurrentUserDirectory();
    m_settings.reloadWorkspacePath = LastProjectPath();
    m_settings.fileNewIndex = CNewFileDialog::RememberedRow();
    m_settings.javaTemplateIndex = RememberedJavaTemplate();
    StoreDocumentSettings(m_settings);
    SaveTabOptions(m_profile);
    m_settings.Save(m_profile, GetMyProjectsFolder());
    if (m_docManager) {
        m_docManager->SaveDocTemplateSettings(m_profile);
        m_docManager->SaveLastFilterExtension(m_profile);
    }
    if (const platform::FileResult saved = m_profile.Save(); !saved)
        WriteLogLine(
            u"Error: The settings file \"%1\" could not be saved: %2"_s.arg(m_profile.Path(), saved.message));
}

int CIdeApp::ExitInstance(int exitCode)
{
    m_signals.reset();
    if (m_mainFrame) {
        for (const QString& error : m_mainFrame->ShutdownErrors())
            WriteLogLine(error);
    }
    WireIdleWork({});
    m_instanceServer.reset();
    // The editor frames' show state is saved here with the settings once frames keep one.
    // A second start that handed its request to a running instance writes nothing.
    if (m_saveSettingsAtExit) {
        SaveSettings();
        CSideFileIndex::Save();
    }
    SetSettingsProfile(nullptr);
    StopJavaScripting();
    platform::MessageHub::Instance().Shutdown();
    const bool resetAllData = m_mainFrame && m_mainFrame->IsResetAllDataRequested();
    const bool resetPanels = m_mainFrame && m_mainFrame->IsResetPanelsRequested();
    StopCrashCopies();
    // A clean exit: nothing is left for the next start to offer.
    m_swapCopies.reset();
    m_docManager.reset();
    m_mainFrame.reset();
    WriteLogLine(u"%1 ended with exit code %2"_s.arg(ProductName.toString()).arg(exitCode));
    // Last, once nothing writes into the data folder any more.
    if (resetAllData || resetPanels)
        ResetDataFolder(resetAllData);
    return exitCode;
}
