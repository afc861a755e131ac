#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "scripting/objects/values/NamedValues.h"

#include <QString>
#include <cstdint>
#include <mutex>

// The script handle of a layout document window. Layout documents are
// windows that embed other programs' components; this system has no such
// component model, so no layout window ever exists and a layout object is
// never bound: it keeps a path and answers every member as an unbound one
// does (false, empty, or the stored path). Any thread.
class CXLayout final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXLayout;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXLayout; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetPath() const;
    platform::Variant GetLastModified() const;
    QString GetName() const;
    bool GetVisible() const { return false; }
    bool GetIsReadOnly() const { return false; }
    QString GetOSFileType() const { return QStringLiteral("binary"); }
    void SetOSFileType(QString) { }
    bool AddComponent(platform::Variant) { return false; }
    platform::Variant Empty0() { return {}; }
    platform::Variant Empty1(platform::Variant) { return {}; }
    bool RemoveComponent(platform::Variant) { return true; }
    std::int32_t ReleaseLayout(QString path);
    bool Open() { return false; }
    void BackupTo(QString) { }
    platform::Variant GetRelativePath(QString base) const;
    bool Close(platform::Variant, platform::Variant);
    bool SetActive(platform::Variant) { return false; }
    platform::Variant GetFile() const;
    void Update(platform::Variant) { }
    void Save() { }
    bool Reload(bool) { return false; }
    bool IsModified() { return false; }
    void Print() { }

private:
    mutable std::mutex m_mutex;
    QString m_path; // guarded by m_mutex
};

// A free-standing value that scripts make with Host.newLayoutRect: a
// rectangle with a script path and named values. Any thread: one lock
// guards the fields.
class CXLayoutRect final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXLayoutRect;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXLayoutRect; }
    const platform::MemberTable& DispatchMembers() const override;

    std::int32_t GetTop() const;
    void SetTop(std::int32_t value);
    std::int32_t GetLeft() const;
    void SetLeft(std::int32_t value);
    std::int32_t GetRight() const;
    void SetRight(std::int32_t value);
    std::int32_t GetBottom() const;
    void SetBottom(std::int32_t value);
    QString GetScriptPath() const;
    void SetScriptPath(QString path);
    platform::Variant GetProperty(QString name, platform::Variant defaultValue) const;
    platform::Variant RemoveProperty(QString name);
    bool SetProperty(QString name, platform::Variant value);

private:
    std::int32_t Side(std::int32_t CXLayoutRect::*side) const;
    void SetSide(std::int32_t CXLayoutRect::*side, std::int32_t value);

    mutable std::mutex m_mutex;
    std::int32_t m_left = 0; // guarded by m_mutex, as are the fields below
    std::int32_t m_top = 0;
    std::int32_t m_right = 0;
    std::int32_t m_bottom = 0;
    QString m_scriptPath;
    CNamedValues m_properties;
};
