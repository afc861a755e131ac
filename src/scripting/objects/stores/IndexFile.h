#pragma once

#include "platform/automation/AutomationObject.h"
#include "stores/IndexFile.h"

#include <QString>

// The script object of one `.index` property file (Host.getIndexFile, shared
// per name): its members read and write the file's properties as script
// values, and the file is saved when the last reference goes and its
// directory was changed. Any thread, as the file it wraps.
class CXIndexFile final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXIndexFile;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXIndexFile; }
    const platform::MemberTable& DispatchMembers() const override;

    CXIndexFile() = default;

    // Script members.
    QString GetType() const { return QStringLiteral("IndexFile"); }
    QString GetFileName() const { return m_file.GetFileName(); }
    std::int32_t GetCount() const { return m_file.GetCount(); }
    void RemoveAll() { m_file.RemoveAll(); }
    platform::Variant GetHeadPosition();
    bool WriteProperty(QString name, platform::Variant value);
    bool RemoveProperty(QString name) { return m_file.RemoveProperty(name); }
    platform::Variant ReadNextProperty(platform::Variant position);
    platform::Variant ReadProperty(QString name, platform::Variant key);

    CIndexFile& File() noexcept { return m_file; }
    const CIndexFile& File() const noexcept { return m_file; }

protected:
    void FinalRelease() noexcept override;

private:
    CIndexFile m_file;
};
