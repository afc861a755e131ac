/*
 * Steps through a folder's entries one at a time for scripts. Start takes a snapshot of the folder
 * and moves to the first entry that counts, Advance moves to the next, and the getters read the
 * current position. A mutex guards the snapshot and the position, where -1 means there is no
 * current entry.
 */
#include "scripting/objects/files/FindFile.h"

#include "base/FolderSearch.h"
#include "base/NativePaths.h"
#include "base/Utilities.h"
#include "scripting/objects/documents/File.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXFindFile::classCXFindFile { "CXFindFile", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXFindFile> };
static const RegisterRuntimeClass registerFindFile(CXFindFile::classCXFindFile);

const MemberTable& CXFindFile::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXFindFile::GetType>(u"type"), // 1
        Method<&CXFindFile::GetFile>(u"getFile"), // 2
    };
    return table;
}

Variant CXFindFile::GetFile() const
{
    std::lock_guard lock(m_mutex);
    if (m_current < 0)
        return {};
    // Avoids a doubled slash for the root: "/" and "etc" give "/etc", not "//etc".
    const QString prefix = m_folder.endsWith(u'/') ? m_folder : m_folder + u'/';
    return Variant(DispatchPtr(new CXFile(prefix + m_entries[std::size_t(m_current)].name)));
}

bool CXFindFile::Start(const QString& folder, const QString& pattern, bool includeFolders)
{
    // The folder is read into a local list before locking, so other callers are not held up by the
    // disk.
    std::vector<Entry> entries;
    WalkFolder(folder, 1, [&](const CFolderEntry& entry) {
        entries.push_back({ entry.name, entry.isFolder, entry.name.startsWith(u'.') });
        return FolderVisit::Continue;
    });
    std::lock_guard lock(m_mutex);
    m_folder = folder;
    m_pattern = pattern;
    m_includeFolders = includeFolders;
    m_entries = std::move(entries);
    return MoveFrom(0);
}

bool CXFindFile::Advance()
{
    std::lock_guard lock(m_mutex);
    // Once the entries run out, this keeps answering false until Start finds something again.
    return m_current >= 0 && MoveFrom(m_current + 1);
}

bool CXFindFile::Counts(const Entry& entry) const
{
    // Folders are not tested against the pattern; only the flag and the hidden-folder preference
    // decide.
    if (entry.isFolder)
        return m_includeFolders && !(entry.hidden && IsIgnoreHiddenFolders());
    return MatchesWildcard(entry.name, m_pattern);
}

// Expects the caller to hold the mutex, as Start and Advance do.
bool CXFindFile::MoveFrom(qsizetype index)
{
    for (; index < qsizetype(m_entries.size()); ++index) {
        if (Counts(m_entries[std::size_t(index)])) {
            m_current = index;
            return true;
        }
    }
    m_current = -1;
    return false;
}

QString CXFindFile::CurrentName() const
{
    std::lock_guard lock(m_mutex);
    return m_current < 0 ? QString() : m_entries[std::size_t(m_current)].name;
}

QString CXFindFile::Folder() const
{
    std::lock_guard lock(m_mutex);
    return m_folder;
}

QString CXFindFile::Pattern() const
{
    std::lock_guard lock(m_mutex);
    return m_pattern;
}
