#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CXCommand;

// What the application object needs of the program above it: the settings
// profile and the start-up figures, and the logon dialog. The application
// sets them once at start-up; without them the members answer their empty
// results. Called on the user-interface thread.
struct CApplicationServices {
    std::function<QString(const QString& section, const QString& entry, const QString& defaultValue)>
        readProfile;
    std::function<void(const QString& section, const QString& entry, const QString& value)> writeProfile;
    std::function<int()> runCount;
    struct Logon {
        QString caption, userLabel, passwordLabel;
        QStringList users; // offered in a list when not empty
        QString user, password; // preset; on OK, what was entered
    };
    // Shows the logon dialog; true on OK.
    std::function<bool(Logon&)> logon;
};

// The start-up options a script may set before the main window shows
// (`setStartupOptions`): the application reads them when it shows the window.
struct CStartupOptions {
    bool startMaximized = false;
    bool tipOfTheDay = false; // the default when the profile holds no value
};

// The object scripts see as `Application`: the program's own state and its
// extension points. It holds nothing itself (every member works on
// program-wide state), so every instance behaves alike; the script sites
// share one. Members that need windows send their request to the main window
// and wait; without a main window they do nothing and give an empty result.
// The members are grouped by family in the files beside this one. Any thread.
class CXApplication final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXApplication;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXApplication; }
    const platform::MemberTable& DispatchMembers() const override;

    CXApplication() = default;

    static void SetServices(CApplicationServices services);
    static CApplicationServices Services();
    static CStartupOptions StartupOptions();

    // ---- state, folders and settings (Application.cpp) ----
    QString GetPath() const;
    std::int32_t GetBuildNumber() const { return 798; }
    bool GetTrace() const;
    void SetTrace(bool trace);
    QString GetWorkingDirectory() const;
    void SetWorkingDirectory(QString folder);
    std::int32_t GetRunCount() const;
    QString GetDefaultFileType() const;
    void SetDefaultFileType(QString extension);
    QString GetLastDirectory() const;
    void SetLastDirectory(QString folder);
    QString GetUserName() const;
    void SetUserName(QString name);
    QString GetUserOrganization() const;
    void SetUserOrganization(QString organization);
    QString GetDataPath() const;
    void SetDataPath(QString folder);
    bool GetShuttingDown() const;
    QString GetMode() const { return QStringLiteral("release"); }
    QString GetName() const;
    void SetName(QString) { }
    bool GetProjectLoading() const { return false; }
    QString GetFolder(QString name);
    std::int32_t GetJScriptVersion();
    QString GetReleaseDate() { return QStringLiteral("2004-08-01"); }
    QString GetConfiguration(QString section, QString entry, QString defaultValue);
    void SetConfiguration(QString section, QString entry, QString value);
    platform::Variant GetEnvironmentVariable(QString name);
    platform::Variant SetEnvironmentVariable(QString name, QString value);
    QString GetNetAddress(QString dotted);
    QString Hash(QString text);
    bool IEInstalled();
    bool ActiveXInstalled(QString progIdOrClassId);
    bool IsLumenInstalled() { return true; }
    bool IsLumenLoaded();
    void SetStartupOptions(platform::Variant flags);
    void AddNamedDirectory(QString name, QString folder);
    QString ExpandNamedDirectoryPath(QString path);
    platform::Variant GetNamedDirectoryList();

    // ---- registry, clipboards and keyboard (ApplicationDevices.cpp) ----
    bool SetRegistryValue(QString root, QString key, QString valueName, platform::Variant value);
    platform::Variant GetRegistryValue(QString root, QString key, QString valueName);
    platform::Variant GetClipboardText();
    bool SetClipboardText(platform::Variant text);
    platform::Variant GetPrivateClipboard(platform::Variant index);
    void SetPrivateClipboard(platform::Variant value, platform::Variant index);
    bool IsKeyDown(std::int32_t virtualKey);
    bool GetKeyState(platform::Variant virtualKey);
    bool SimulateKeyPress(std::int32_t virtualKey, bool shift, bool ctrl);
    void SimulateKeyPressEx(platform::Variant key);
    platform::Variant GetNextKey(platform::Variant timeout, platform::Variant translate);

    // ---- panels, workspace tabs and windows (ApplicationPanels.cpp) ----
    bool GetOutputPanelVisible() const;
    void SetOutputPanelVisible(bool visible);
    bool GetWorkspacePanelVisible() const;
    void SetWorkspacePanelVisible(bool visible);
    bool ShowOutputPanel(bool show);
    bool ShowWorkspacePanel(bool show);
    bool AddWorkspaceTab(QString name, QString text, QString path, platform::Variant imagePath,
        platform::Variant number, platform::Variant kind);
    platform::Variant ActivateCurrentTab();
    std::int32_t GetWorkspaceTabIndex();
    bool SelectWorkspaceTab(platform::Variant tab);
    void UpdateWorkspaceTab(platform::Variant tab);
    platform::Variant GetWorkspaceTab(platform::Variant name);
    void LockWorkspacePanelUpdate(bool lock);
    platform::Variant GetScreenSize();
    platform::Variant GetWindowRect(platform::Variant window);
    void SetWindowRect(platform::Variant rect);
    std::int32_t GetWindowID();
    platform::Variant ShowNoteWindow(
        QString text, platform::Variant point, platform::Variant, platform::Variant);
    QString GetColorStyle(QString className);
    QString SetColorStyle(QString className, QString color);
    // Info panels and property trees (carried out by the script-built user
    // interface, ScriptUiLink.h; empty until it registers: HostUiMembers.cpp).
    platform::Variant NewInfoPanel(QString name);
    platform::Variant GetInfoPanel(QString name, platform::Variant create);
    platform::Variant GetPropertyTree(platform::Variant mapName);
    platform::Variant GetWindowAtMDITabIndex(std::int32_t index);
    void MoveWindowToMDITabIndex(platform::Variant window, std::int32_t index);
    QString GetActiveMDIWindow();
    void SetActiveMDIWindow(QString path);
    void DrawMenuBar();
    void PostStatusMessage(QString text);

    // ---- document types (ApplicationDocumentTypes.cpp) ----
    void AddCreateCustomType(QString name, QString createScript);
    platform::Variant GetDocumentTemplate(QString fileType);
    platform::Variant GetDocumentTemplateList();
    platform::Variant CreateDocumentType(QString typeName, QString documentName, QString filterName,
        QString filter, platform::Variant baseKind, platform::Variant templateName, platform::Variant flag,
        platform::Variant eventFolder);
    void DefineFileGroup(QString filterName, QString filter);
    platform::Variant AddPackageType(QString name, QString text2, QString text3, QString text4,
        platform::Variant advanceHandler, platform::Variant text6, platform::Variant text7);

    // ---- commands, keys, help and files (ApplicationCommands.cpp) ----
    void SendCommand(platform::Variant target, std::int32_t commandId, platform::Variant post);
    bool RegisterAccelerator(
        QString accelerator, QString scriptPath, platform::Variant context, platform::Variant async);
    void UpdateAccelerators(platform::Variant context);
    QString GetHotkey(QString name);
    platform::Variant GetHotkeyList();
    bool RegisterSmartKeyHandler(QString fileType, QString eventString, QString handlerPath, QString title,
        platform::Variant active, platform::Variant number);
    platform::Variant OpenUrl(QString url);
    bool ShowHelp(QString topic, platform::Variant keyword, platform::Variant extra);
    platform::Variant GetLumenItemList(QString name, platform::Variant, platform::Variant);
    void BackupAll(QString folder);
    void AutoSave();
    void ReleaseFileLocks();
    void AcquireFileLocks();
    platform::Variant ShowLogonDialog(QString caption, QString userLabel, QString passwordLabel,
        platform::Variant users, platform::Variant password);

    // ---- events, notifications and scheduled calls (ApplicationEvents.cpp) ----
    void SetEvent(QString name, platform::Variant value);
    platform::Variant GetEvent(QString name, QString consumer);
    bool RegisterNotify(QString scriptPath, platform::Variant notification);
    bool UnregisterNotify(QString scriptPath, platform::Variant notification);
    bool Schedule(platform::Variant callback, std::int32_t seconds, platform::Variant argument,
        platform::Variant scriptPath);
    void KillScheduledEvents();

    // ---- macros, generators and debuggers (ApplicationMacros.cpp) ----
    void InsertMacroLibraryCode(QString code);
    void InsertMacroCode(QString code);
    void PauseResumeMacroRecord(bool pause);
    bool StartMacroRecord();
    platform::Variant EndMacroRecord();
    void DoNotRecordDoCommand(QString scriptPath);
    bool InMacroRecord();
    bool MacroRecordPaused();
    platform::Variant CreateRecordMacroContext(QString name);
    platform::Variant NewCLDebugger(QString toolPath, QString arguments, QString cleanupHandler,
        platform::Variant option, platform::Variant output);
    platform::Variant NewScriptDebugger(QString name);
    platform::Variant CompileGenerator(QString path, platform::Variant, platform::Variant);
    platform::Variant PreviewGenerator(platform::Variant templateEditor, platform::Variant outputEditor,
        platform::Variant scriptPath, platform::Variant);
    platform::Variant ParseGenerator(QString templateText, platform::Variant context);
    platform::Variant NewGeneratorContext();
    void ShowGeneratedPage(
        platform::Variant pagePath, platform::Variant generatorScript, platform::Variant argument);
    platform::Variant NewCALContext(platform::Variant sourcePath);
};

// The package types scripts added (Application.addPackageType): seven texts
// each, in the order of their addition. Any thread.
struct CPackageTypeDefinition {
    QString name, text2, text3, text4, advanceHandler, text6, text7;
};
std::vector<CPackageTypeDefinition> PackageTypes();

// Waits while a script holds the workspace panel's background updates
// (Application.lockWorkspacePanelUpdate); the panel's worker threads call it.
void WaitWhileWorkspacePanelLocked();
