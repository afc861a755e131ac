#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <mutex>
#include <vector>

// The state of one folder listing that Host.findFirstFile starts and
// Host.findNextFile advances: the folder, the pattern files must match,
// whether folders count too, and the entry the listing stands on. The
// listing is taken whole when the search starts (in byte order of the names;
// "." and ".." never count), so a folder changing meanwhile cannot derail
// it. Scripts take the current entry as a file object. Any thread: one lock
// guards the state.
class CXFindFile final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXFindFile;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXFindFile; }
    const platform::MemberTable& DispatchMembers() const override;

    CXFindFile() = default;

    // Script members.
    platform::Variant GetFile() const;

    // Lists the folder and moves to the first entry that counts; false when none does.
    bool Start(const QString& folder, const QString& pattern, bool includeFolders);
    // Moves to the next entry that counts; false at the end.
    bool Advance();
    QString CurrentName() const;
    QString Folder() const;
    QString Pattern() const;

private:
    struct Entry {
        QString name;
        bool isFolder = false;
        bool hidden = false;
    };
    bool Counts(const Entry& entry) const;
    bool MoveFrom(qsizetype index);

    mutable std::mutex m_mutex;
    bool m_includeFolders = false; // guarded by m_mutex
    QString m_folder; // guarded by m_mutex
    QString m_pattern; // guarded by m_mutex
    std::vector<Entry> m_entries; // guarded by m_mutex
    qsizetype m_current = -1; // guarded by m_mutex; index into m_entries, -1 when on none
};
