#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CXCommand;

// The object scripts see as `Application`: the program's own state and its
// extension points. It holds nothing itself (every member works on
// program-wide state), so every instance behaves alike; the script sites
// share one. Members that need windows send their request to the main window
// and wait; without a main window they do nothing and give an empty result.
// Any thread.
class CXApplication final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXApplication;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXApplication; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetType() const { return QStringLiteral("Application"); }
    QString GetPath() const;
    bool GetShuttingDown() const;
    QString GetMode() const { return QStringLiteral("release"); }
    QString GetName() const;
    void SetName(QString) { }
    bool GetProjectLoading() const { return false; }
    void AddCreateCustomType(QString name, QString createScript);
    platform::Variant GetDocumentTemplate(QString fileType);
    platform::Variant GetDocumentTemplateList();
    platform::Variant CreateDocumentType(QString typeName, QString documentName, QString filterName,
        QString filter, platform::Variant baseKind, platform::Variant templateName, platform::Variant flag,
        platform::Variant eventFolder);
    void DefineFileGroup(QString filterName, QString filter);
    QString Hash(QString text);
    QString GetColorStyle(QString className);
    QString SetColorStyle(QString className, QString color);
    QString GetNetAddress(QString dotted);
    platform::Variant GetEnvironmentVariable(QString name);
    platform::Variant SetEnvironmentVariable(QString name, QString value);
    QString ExpandNamedDirectoryPath(QString path);

    // Keystroke macro recording (ApplicationMacros.cpp): the members work on
    // the active recording, on the user-interface thread.
    void InsertMacroLibraryCode(QString code);
    void InsertMacroCode(QString code);
    void PauseResumeMacroRecord(bool pause);
    bool StartMacroRecord();
    platform::Variant EndMacroRecord();
    void DoNotRecordDoCommand(QString scriptPath);
    bool InMacroRecord();
    bool MacroRecordPaused();
    platform::Variant CreateRecordMacroContext(QString name);

    // ---- menu commands, key bindings and smart keys (ApplicationCommands.cpp) ----
    void SendCommand(platform::Variant target, std::int32_t commandId, platform::Variant post);
    bool RegisterAccelerator(
        QString accelerator, QString scriptPath, platform::Variant context, platform::Variant async);
    void UpdateAccelerators(platform::Variant context);
    QString GetHotkey(QString name);
    platform::Variant GetHotkeyList();
    bool RegisterSmartKeyHandler(QString fileType, QString eventString, QString handlerPath, QString title,
        platform::Variant active, platform::Variant number);
    bool ShowHelp(QString topic, platform::Variant keyword, platform::Variant extra);
    void BackupAll(QString folder);
    void AutoSave();
    void ReleaseFileLocks();
    void AcquireFileLocks();
    // Info panels and property trees (carried out by the script-built user
    // interface, ScriptUiLink.h; empty until it registers).
    platform::Variant NewInfoPanel(QString name);
    platform::Variant GetInfoPanel(QString name, platform::Variant create);
    platform::Variant GetPropertyTree(platform::Variant mapName);
    // The main window's own (".main") commands in the order of its table;
    // the main window sets this while it exists. Called on the user-interface thread.
    using MainCommandList = std::function<std::vector<platform::DispatchRef<CXCommand>>()>;
    static void SetMainCommandList(MainCommandList list);
};
