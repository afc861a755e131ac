/*
 * Keeps a named table of values in step with a file: a change to the table marks the map modified
 * and runs its notify scripts, and Save writes the file only while that mark is set. One mutex
 * guards the name, path, flags and script list, while the table is used outside it. CreateNew or
 * OpenExisting supplies the path, without which Save does nothing, and the destructor makes a last
 * save with notification turned off. The same body format, a name and then keys with values up to
 * an empty key, serves the map's own file and a map stored as a value in another archive.
 */
#include "stores/MapFile.h"

#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "platform/SaveWholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr int LoadAttempts = 2;
constexpr int LoadRetryMilliseconds = 200;

// Not owned: the link has to stay alive for as long as it is set here.
std::atomic<const CMapFileScriptLink*> scriptLink { nullptr };

bool IsFullPath(const QString& name)
{
    return name.startsWith(u'/') || PathHelpers::StartsWithDrive(name)
        || PathHelpers::StartsWithTwoSeparators(name);
}

// On the UI thread messages are handled during the wait, so other code can run in the middle of a
// Load, which holds no lock at that point.
void WaitBeforeRetry()
{
    if (MessageHub::Instance().IsUiThread())
        WaitPumpingMessages(LoadRetryMilliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(LoadRetryMilliseconds));
}

// A save that failed before writing a byte: the file or its folder takes no writes.
bool CannotBeOpenedForWriting(const QString& path)
{
    const QFileInfo file(path);
    // A file that does not exist yet is judged by its folder.
    return file.exists() ? !file.isWritable() : !QFileInfo(file.absolutePath()).isWritable();
}

} // namespace

// Null is allowed: FireNotify then runs no scripts.
void SetMapFileScriptLink(const CMapFileScriptLink* link) noexcept
{
    scriptLink.store(link);
}

const CMapFileScriptLink* MapFileScriptLink() noexcept
{
    return scriptLink.load();
}

// The table is made here and used everywhere without a null check; Load swaps its entries and
// leaves the pointer alone.
CMapFile::CMapFile()
    : m_table(std::make_unique<CValueTable>())
{
}

CMapFile::~CMapFile()
{
    // An exception that leaves a destructor ends the program, so a std::exception from the save
    // goes to the log.
    try {
        LockAndSave();
    } catch (const std::exception& failure) {
        WriteLogText(u"Map file: "_s + QString::fromUtf8(failure.what()));
    }
}

QString CMapFile::GetName() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

// A new name marks the map modified but, unlike a change to an entry, runs no notify scripts.
void CMapFile::SetName(QString name)
{
    std::lock_guard lock(m_mutex);
    if (name == m_name)
        return;
    m_name = std::move(name);
    m_modified = true;
}

std::int32_t CMapFile::GetCount() const
{
    return m_table->Count();
}

QString CMapFile::Path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

bool CMapFile::IsModified() const
{
    std::lock_guard lock(m_mutex);
    return m_modified;
}

void CMapFile::SetModified(bool modified)
{
    std::lock_guard lock(m_mutex);
    m_modified = modified;
}

QString CMapFile::LoadError() const
{
    std::lock_guard lock(m_mutex);
    return m_loadError;
}

void CMapFile::Changed()
{
    // Marked before the scripts run, so a script that saves the map finds something to save.
    SetModified(true);
    FireNotify();
}

bool CMapFile::Add(const QString& key, Variant value)
{
    if (key.isEmpty())
        return false;
    // Replacing a key notifies twice, first with the key gone and then with the new value in
    // place.
    if (m_table->Remove(key))
        Changed();
    m_table->Add(key, std::move(value));
    Changed();
    return true;
}

// A key that is present is changed in place with a single notification; a new one goes through
// Add.
bool CMapFile::SetValue(const QString& key, Variant value)
{
    if (key.isEmpty())
        return false;
    if (!m_table->Contains(key))
        return Add(key, std::move(value));
    m_table->SetInPlace(key, std::move(value));
    Changed();
    return true;
}

bool CMapFile::Define(const QString& key, Variant value)
{
    // When the table refuses the key, the map is neither marked modified nor are scripts run.
    if (key.isEmpty() || !m_table->Define(key, std::move(value)))
        return false;
    Changed();
    return true;
}

bool CMapFile::Remove(const QString& key)
{
    if (!m_table->Remove(key))
        return false;
    Changed();
    return true;
}

// Counts as a change even when the table was empty already.
void CMapFile::RemoveAll()
{
    m_table->RemoveAll();
    Changed();
}

std::optional<Variant> CMapFile::Lookup(const QString& key) const
{
    return m_table->Lookup(key);
}

std::optional<bool> CMapFile::LookupBool(const QString& key) const
{
    const std::optional<Variant> found = m_table->Lookup(key);
    // Nothing is converted: a number 1 or a text "true" gives none.
    if (!found || found->Type() != VT_BOOL)
        return std::nullopt;
    return found->BoolValue();
}

void CMapFile::SetBool(const QString& key, bool value)
{
    Add(key, Variant(value));
}

// Marks the map modified too, so the next Save writes the file although no entry changed.
void CMapFile::ForceUpdate()
{
    Changed();
}

void CMapFile::RegisterNotify(const QString& scriptPath)
{
    QString path = scriptPath;
    if (!QFileInfo::exists(path) && ResolveApplicationPath(path) == InvalidFileAttributes)
        return;
    std::lock_guard lock(m_mutex);
    // Duplicates are not filtered: a script registered twice is listed twice, and each call of
    // UnregisterNotify takes out one.
    m_notifyScripts.append(path);
}

void CMapFile::UnregisterNotify(const QString& scriptPath)
{
    QString path = scriptPath;
    // The same lookup as when registering, so that the path matches the stored one. Its result is
    // ignored, so a script whose file has gone is still looked for in the list.
    if (!QFileInfo::exists(path))
        ResolveApplicationPath(path);
    std::lock_guard lock(m_mutex);
    m_notifyScripts.removeOne(path);
}

void CMapFile::FireNotify()
{
    // The map files whose notify scripts this thread is running. A change a
    // notify script makes to the map it is told about marks the map modified
    // but does not run the scripts again: a script that writes to its own
    // map would otherwise call itself without end.
    thread_local std::vector<const CMapFile*> notifying;
    // The whole chain is searched, not just its last map: when A's script changes B and B's script
    // changes A, the list holds A and B, and A's scripts are not started again.
    if (std::find(notifying.begin(), notifying.end(), this) != notifying.end())
        return;
    QStringList scripts;
    {
        std::lock_guard lock(m_mutex);
        if (m_locked)
            return;
        scripts = m_notifyScripts; // a script may register or unregister meanwhile
    }
    const CMapFileScriptLink* link = MapFileScriptLink();
    if (scripts.isEmpty() || !link || IsMainFrameShuttingDown())
        return;
    notifying.push_back(this);
    // Takes the map off the list even when a script run throws; otherwise this thread would never
    // notify for it again.
    struct Done {
        ~Done() { notifying.pop_back(); }
    } done;
    link->runNotify(*this, scripts);
}

// Unlike RemoveAll this runs no scripts and leaves the map unmodified, so a following Save does
// not write the emptied map over its file.
void CMapFile::ClearUnchanged()
{
    m_table->RemoveAll();
    std::lock_guard lock(m_mutex);
    m_name.clear();
    m_modified = false;
}

QString CMapFile::FullPathForName(const QString& name)
{
    if (IsFullPath(name)) {
        QString local;
        return PathHelpers::StartsWithTwoSeparators(name) && UncPathToLocalPath(name, local) ? local : name;
    }
    // Any short name containing this text, in this exact case, leads to the one help paths file;
    // when there is none, the name is treated like the others.
    if (name.contains(u"HelpPaths"_s)) {
        if (const QString helpPaths = GetHelpPathsFile(); !helpPaths.isEmpty())
            return helpPaths;
    }
    // Without a data folder a short name has no home; joined to nothing it
    // would land in whatever the current folder happens to be.
    const QString data = GetDataFolder();
    if (data.isEmpty())
        return QString();
    QString relative = name;
    while (!relative.isEmpty() && PathHelpers::IsSeparator(relative.front()))
        relative.remove(0, 1);
    const QString path = PathHelpers::Join(data, PathHelpers::NormalizeSeparators(relative));
    // The program's own map files are spelled several ways by its scripts.
    return PathHelpers::FindProgramFile(path).value_or(path);
}

// True means that the file exists, whether made now or found; a file that was found is not read.
// The path is set before the file is made, so even after a failure a later Save tries to write
// there.
bool CMapFile::CreateNew(const QString& name)
{
    const QString path = FullPathForName(name);
    if (path.isEmpty())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_path = path;
    }
    if (QFileInfo::exists(path))
        return true;
    const QString folder = PathHelpers::Directory(path);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        CreateDirectoryPath(folder);
    QFile file(path);
    // NewOnly refuses a file that appeared since the check above, so its contents are not
    // truncated; such a file still counts as success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path);
    return true;
}

bool CMapFile::OpenExisting(const QString& name)
{
    const QString path = FullPathForName(name);
    if (!QFileInfo(path).isFile())
        return false;
    if (!Load(path))
        return false;
    // Set only after a successful load, so a failure keeps the old path. The notify scripts that
    // Load runs still see the old path.
    std::lock_guard lock(m_mutex);
    m_path = path;
    return true;
}

// Only a failure to open is retried, once after 200 ms. An empty file, such as CreateNew makes,
// fails at once and leaves both the entries and the load error as they were.
bool CMapFile::Load(const QString& path)
{
    for (int attempt = 0; attempt < LoadAttempts; ++attempt) {
        if (attempt > 0)
            WaitBeforeRetry();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            return false;
        // Parsed into a table of its own, so a damaged file leaves the present entries untouched.
        CValueTable loaded;
        QString name;
        const FileResult read = ParseBytes(bytes, name, loaded);
        if (!read) {
            std::lock_guard lock(m_mutex);
            m_loadError = read.message;
            return false;
        }
        m_table->SwapEntries(loaded); // the entries held before go with `loaded`
        {
            std::lock_guard lock(m_mutex);
            m_name = name;
            m_modified = false;
            m_loadError.clear();
        }
        // The modified flag is cleared before this, so a change made by a script is kept for the
        // next Save.
        FireNotify();
        return true;
    }
    return false;
}

bool CMapFile::Save()
{
    QString path;
    QString name;
    {
        std::lock_guard lock(m_mutex);
        // False also means there was nothing to write, so it does not by itself tell of a failure.
        if (!m_modified || m_detached || m_path.isEmpty())
            return false;
        // Cleared before the snapshot, so a change made while writing marks
        // the map modified again.
        m_modified = false;
        path = m_path;
        name = m_name;
    }
    const QByteArray bytes = MakeBytes(name, *m_table);
    if (!SaveWholeFile(path, bytes)) {
        WriteLogText(CannotBeOpenedForWriting(path)
                ? u"Warning: Cannot open map file %1 for updating.\n"_s.arg(path)
                : u"Warning: An error occurred when updating %1. The file was left as it was.\n"_s.arg(path));
        SetShutdownErrorFlag(true); // the closing program tells the user to look in the log
        // Restores the flag cleared above, so that a later Save tries again.
        SetModified(true);
        return false;
    }
    return true;
}

// After a failure the table can hold the entries read before it, so callers should pass a
// temporary one, as Load does. A file may end without the end mark.
FileResult CMapFile::ParseBytes(const QByteArray& bytes, QString& name, CValueTable& table)
{
    return Archive::Load(bytes, [&](Archive& archive) {
        AllowStoredValueClasses(archive);
        name = ReadMapBody(archive, table, true);
    });
}

QByteArray CMapFile::MakeBytes(const QString& name, const CValueTable& table)
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    WriteMapBody(archive, name, table);
    return bytes;
}

bool CMapFile::LockAndSave()
{
    {
        std::lock_guard lock(m_mutex);
        // Notification stays off from here on, even when the save fails.
        m_locked = true;
    }
    return Save();
}

void CMapFile::WriteValue(Archive& archive) const
{
    archive.WriteString(Path());
    WriteMapBody(archive, GetName(), *m_table);
}

void CMapFile::ReadValue(Archive& archive)
{
    QString path = archive.ReadString();
    // The end mark is required here, because the enclosing archive may go on after the map.
    // Entries are added to those already in the table, which is not cleared first.
    QString name = ReadMapBody(archive, *m_table, false);
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
    m_name = std::move(name);
    m_modified = false;
    // A detached map is never written by Save, so this copy cannot overwrite the file whose path
    // it carries.
    m_detached = true;
}

void WriteMapBody(Archive& archive, const QString& name, const CValueTable& table)
{
    archive.WriteString(name);
    for (const CValueTable::Entry& entry : table.Snapshot()) {
        // An empty key would read back as the end mark.
        if (entry.key.isEmpty())
            continue;
        archive.WriteString(entry.key);
        StoreVariant(archive, entry.value);
    }
    archive.WriteString(QString());
}

QString ReadMapBody(Archive& archive, CValueTable& table, bool endMarkOptional)
{
    const QString name = archive.ReadString();
    LoadedObjectMap objects;
    for (;;) {
        // Tested only between entries: bytes that end inside a key or value are not taken for a
        // regular end.
        if (endMarkOptional && archive.AtEnd())
            break;
        const QString key = archive.ReadString();
        if (key.isEmpty())
            break;
        Variant value;
        LoadVariant(archive, value, objects);
        table.SetInPlace(key, std::move(value));
    }
    return name;
}
