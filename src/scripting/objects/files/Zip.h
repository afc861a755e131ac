#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <memory>
#include <mutex>

class CZipArchive;

// A script's handle on one `.zip` or `.jar` archive from which it extracts
// single entries into files. Setting `path` opens another archive (an empty
// path drops it); an archive that cannot be opened leaves none, and then
// every extraction answers false. Entries that would leave their folder or
// unpack beyond the archive reader's cap are refused with an output line.
// Any thread: one lock guards the archive.
class CXZip final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXZip;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXZip; }
    const platform::MemberTable& DispatchMembers() const override;

    CXZip();
    explicit CXZip(const QString& path);
    ~CXZip() override;

    // Script members.
    QString GetPath() const;
    void SetPath(QString path);
    bool Extract(QString entry, QString destination);

private:
    mutable std::mutex m_mutex;
    QString m_path; // guarded by m_mutex
    std::shared_ptr<CZipArchive> m_archive; // guarded by m_mutex; null when none is open
};
