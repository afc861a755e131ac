#pragma once

#include "documents/TemplateCommand.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QPointer>
#include <QString>
#include <mutex>

namespace platform {
class CmdUI;
}

// A script command: the binding of a menu item, toolbar button or hot key to
// a `.script` file, with its key in its command table (`name`), its texts,
// its accelerator, whether DoCommand runs on a worker thread, a value handed
// to the script on every call, and the command id under which it is routed.
// Command tables (the main window's ".main" and each document template's)
// hold a counted reference. Members run on the user-interface thread; the
// tables of templates read commands from script threads, so the fields are
// guarded by one lock. The document templates read it through CTemplateCommand.
class CXCommand final : public platform::AutomationObject, public CTemplateCommand {
public:
    static const platform::RuntimeClass classCXCommand;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXCommand; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXCommand() = default;
    // The wrapper a script menu makes for one of the program's own items.
    explicit CXCommand(int builtInCommandId);
    // `runAsync` holds only for a path that contains ".script".
    CXCommand(QString name, QString path, QString description = {}, QString toolTip = {},
        bool runAsync = false, const platform::Variant* data = nullptr);

    // Script members.
    bool GetRunAsync() const;
    void SetRunAsync(bool runAsync);
    bool GetValid() const { return true; }
    QString GetPath() const;
    void SetPath(QString path);
    QString GetDescription() const;
    void SetDescription(QString description);
    QString GetToolTip() const;
    void SetToolTip(QString toolTip);
    // Sets the accelerator from a text (a whole menu label: the part after
    // its tab); an unparsable or empty text clears it. True when one is set.
    bool SetAccelerator(const QString& text);
    QString GetAccelerator() const;

    // For the program's own code.
    QString Name() const;
    void SetName(QString name);
    platform::Variant Data() const override;
    void SetData(const platform::Variant& data);
    bool WantsUpdate() const;
    void SetWantsUpdate(bool wantsUpdate);
    int Modifiers() const;
    int KeyCode() const override;
    // Sets the stored accelerator as it was read (the hot-key file), unchecked.
    void SetStoredAccelerator(QString text, int modifiers, int keyCode);
    int CommandId() const override;
    void SetCommandId(int id) override;
    bool IsHotKey() const;
    void SetHotKey(bool hotKey);
    bool IsBuiltIn() const;

    // CTemplateCommand
    QString CommandName() const override { return Name(); }
    QString Description() const override { return GetDescription(); }
    QString AcceleratorText() const override { return GetAccelerator(); }
    int KeyModifiers() const override { return Modifiers(); }
    bool IsRemoved() const override { return false; }
    QString ScriptPath() const override { return GetPath(); }
    bool RunsAsynchronously() const override { return GetRunAsync(); }
    bool HasUpdateHandler() const override { return WantsUpdate(); }

private:
    mutable std::mutex m_mutex;
    QString m_name; // guarded by m_mutex, as every field below
    QString m_path;
    QString m_description;
    QString m_toolTip;
    platform::Variant m_data;
    QString m_accelerator; // empty with modifiers and key 0, or a text the parser accepted
    int m_modifiers = 0;
    int m_keyCode = 0;
    int m_commandId = 0;
    bool m_runAsync = false;
    bool m_wantsUpdate = true;
    bool m_isHotKey = false;
    bool m_isBuiltIn = false;
};

// The script's view of one menu item or toolbar button while the command's
// DoUpdate runs: the script enables, checks or relabels it. The program
// detaches it when the update call returns; a script that kept it then gets
// empty answers and changes nothing. User-interface thread only.
class CXCmdUI final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXCmdUI;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXCmdUI; }
    const platform::MemberTable& DispatchMembers() const override;

    CXCmdUI() = default;
    // `fileType` is ".main" for the main window's table, else the template's extension.
    CXCmdUI(platform::CmdUI* cmdUI, QString fileType, const platform::Variant* cookie);

    void Detach() noexcept { m_cmdUI = nullptr; }

    platform::Variant GetCookie() const { return m_cookie; }
    void SetCookie(platform::Variant cookie);
    int GetCommandId() const;
    int GetIndex() const;
    void SetText(const QString& text);
    void SetCheck(int check);
    void Enable(bool enable);
    QString GetText() const;
    bool GetCheck() const;
    bool GetEnable() const;
    const QString& FileType() const noexcept { return m_fileType; }

private:
    platform::CmdUI* m_cmdUI = nullptr; // not owned; null once the update call returned
    QString m_fileType = QStringLiteral(".main");
    platform::Variant m_cookie;
};
