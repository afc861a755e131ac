#include "scripting/objects/stores/MapFile.h"

#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "platform/SaveWholeFile.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXMapFile::classCXMapFile { "CXMapFile", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXMapFile> };
static const RegisterRuntimeClass registerMapFile(CXMapFile::classCXMapFile);

namespace {

constexpr int LoadAttempts = 2;
constexpr int LoadRetryMilliseconds = 200;

bool IsFullPath(const QString& name)
{
    return name.startsWith(u'/') || PathHelpers::StartsWithDrive(name)
        || PathHelpers::StartsWithTwoSeparators(name);
}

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
    return file.exists() ? !file.isWritable() : !QFileInfo(file.absolutePath()).isWritable();
}

} // namespace

CXMapFile::CXMapFile()
    : m_table(std::make_shared<CValueTable>())
{
}

const MemberTable& CXMapFile::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXMapFile::GetName, &CXMapFile::SetName>(u"name"),
        ReadOnlyProperty<&CXMapFile::GetCount>(u"count"),
        ReadOnlyProperty<&CXMapFile::GetType>(u"type"),
        ReadOnlyProperty<&CXMapFile::GetFileName>(u"fileName"),
        Method<&CXMapFile::Add>(u"add"),
        Method<&CXMapFile::Remove>(u"remove"),
        Method<&CXMapFile::GetHeadPosition>(u"getHeadPosition"),
        Method<&CXMapFile::GetNext>(u"getNext"),
        Method<&CXMapFile::RemoveAll>(u"removeAll"),
        Method<&CXMapFile::Lookup>(u"lookup"),
        Method<&CXMapFile::SetValue>(u"setValue"),
        Method<&CXMapFile::Define>(u"define"),
        Method<&CXMapFile::ForceUpdate>(u"forceUpdate"),
        Method<&CXMapFile::Resolve>(u"resolve"),
        Method<&CXMapFile::RegisterNotify>(u"registerNotify"),
        Method<&CXMapFile::UnregisterNotify>(u"unregisterNotify"),
    };
    return table;
}

QString CXMapFile::GetName() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXMapFile::SetName(QString name)
{
    // The name is the file's first field: a new one must be written back.
    // It runs no notify scripts, which are told of entries.
    std::lock_guard lock(m_mutex);
    if (name == m_name)
        return;
    m_name = std::move(name);
    m_modified = true;
}

std::int32_t CXMapFile::GetCount() const
{
    return m_table->Count();
}

QString CXMapFile::GetFileName() const
{
    return Path();
}

QString CXMapFile::Path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

bool CXMapFile::IsModified() const
{
    std::lock_guard lock(m_mutex);
    return m_modified;
}

void CXMapFile::SetModified(bool modified)
{
    std::lock_guard lock(m_mutex);
    m_modified = modified;
}

QString CXMapFile::LoadError() const
{
    std::lock_guard lock(m_mutex);
    return m_loadError;
}

bool CXMapFile::RefusedValue(const Variant& value) const
{
    if (!VariantToObject(value, classCXMapFile))
        return false;
    WriteOutputText(u"Error: Cannot add a MapFile object to a MapFile\n"_s, OUTPUT_APPEND_TEXT);
    return true;
}

void CXMapFile::Changed()
{
    SetModified(true);
    FireNotify();
}

bool CXMapFile::Add(QString key, Variant value)
{
    if (RefusedValue(value) || key.isEmpty())
        return false;
    if (value.Resolved().Type() == VT_ERROR) {
        TraceScriptValue(u"Trace: MapFile setting %1 to null in %2"_s.arg(key, Path()));
        value = Variant();
    }
    // Replacing a key is a removal and an addition: notify scripts hear both.
    if (m_table->Remove(key))
        Changed();
    m_table->Add(key, StoredCopy(value));
    Changed();
    return true;
}

bool CXMapFile::SetValue(QString key, Variant value)
{
    if (RefusedValue(value) || key.isEmpty())
        return false;
    if (value.Resolved().Type() == VT_ERROR || !m_table->Contains(key))
        return Add(std::move(key), std::move(value));
    m_table->SetInPlace(key, StoredCopy(value));
    Changed();
    return true;
}

bool CXMapFile::Define(QString key, Variant value)
{
    if (RefusedValue(value) || key.isEmpty())
        return false;
    if (value.Resolved().Type() == VT_ERROR)
        value = Variant();
    if (!m_table->Define(key, StoredCopy(value)))
        return false;
    Changed();
    return true;
}

bool CXMapFile::Remove(QString key)
{
    if (!m_table->Remove(key))
        return false;
    Changed();
    return true;
}

bool CXMapFile::RemoveAll()
{
    m_table->RemoveAll();
    Changed();
    return true;
}

DispatchPtr CXMapFile::GetHeadPosition()
{
    return NewMapPosition(this, *m_table);
}

Variant CXMapFile::GetNext(Variant position)
{
    return NextMapEntry(this, *m_table, position, u"MapFile.getNext"_s);
}

Variant CXMapFile::Lookup(QString key, Variant defaultValue)
{
    if (std::optional<Variant> value = m_table->Lookup(key))
        return std::move(*value);
    return defaultValue.Resolved().Type() == VT_ERROR ? Variant() : StoredCopy(defaultValue);
}

void CXMapFile::ForceUpdate()
{
    Changed();
}

void ForceMapFileUpdate(CXMapFile& map)
{
    map.ForceUpdate();
}

Variant CXMapFile::Resolve(QString key, Variant defaultValue)
{
    return ResolveTableValue(*m_table, key, defaultValue);
}

void CXMapFile::RegisterNotify(QString scriptPath, Variant)
{
    QString path = scriptPath;
    if (!QFileInfo::exists(path) && ResolveApplicationPath(path) == InvalidFileAttributes)
        return; // a script found nowhere is not registered
    std::lock_guard lock(m_mutex);
    m_notifyScripts.append(path);
}

void CXMapFile::UnregisterNotify(QString scriptPath, Variant)
{
    QString path = scriptPath;
    if (!QFileInfo::exists(path))
        ResolveApplicationPath(path);
    std::lock_guard lock(m_mutex);
    m_notifyScripts.removeOne(path);
}

void CXMapFile::FireNotify()
{
    // The map files whose notify scripts this thread is running. A change a
    // notify script makes to the map it is told about marks the map modified
    // but does not run the scripts again: a script that writes to its own
    // map would otherwise call itself without end.
    thread_local std::vector<const CXMapFile*> notifying;
    if (std::find(notifying.begin(), notifying.end(), this) != notifying.end())
        return;
    QStringList scripts;
    {
        std::lock_guard lock(m_mutex);
        if (m_locked)
            return;
        scripts = m_notifyScripts; // a script may register or unregister meanwhile
    }
    if (scripts.isEmpty() || IsMainFrameShuttingDown())
        return;
    const Variant self(DispatchPtr(this));
    notifying.push_back(this);
    struct Done {
        ~Done() { notifying.pop_back(); }
    } done;
    for (const QString& script : scripts)
        RunScriptFileWithArg(script, self);
}

bool CXMapFile::LookupValue(const QString& key, Variant& value) const
{
    std::optional<Variant> found = m_table->Lookup(key);
    if (!found)
        return false;
    value = std::move(*found);
    return true;
}

bool CXMapFile::LookupBool(const QString& key, bool& value) const
{
    const std::optional<Variant> found = m_table->Lookup(key);
    if (!found || found->Type() != VT_BOOL)
        return false;
    value = found->BoolValue();
    return true;
}

void CXMapFile::SetBool(const QString& key, bool value)
{
    Add(key, Variant(value));
}

void CXMapFile::ClearUnchanged()
{
    m_table->RemoveAll();
    std::lock_guard lock(m_mutex);
    m_name.clear();
    m_modified = false;
}

QString CXMapFile::FullPathForName(const QString& name)
{
    if (IsFullPath(name)) {
        QString local;
        return PathHelpers::StartsWithTwoSeparators(name) && UncPathToLocalPath(name, local) ? local : name;
    }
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

bool CXMapFile::CreateNew(const QString& name)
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path);
    return true;
}

bool CXMapFile::OpenExisting(const QString& name)
{
    const QString path = FullPathForName(name);
    if (!QFileInfo(path).isFile())
        return false;
    if (!Load(path))
        return false;
    std::lock_guard lock(m_mutex);
    m_path = path;
    return true;
}

bool CXMapFile::Load(const QString& path)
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
        FireNotify();
        return true;
    }
    return false;
}

bool CXMapFile::Save()
{
    QString path;
    QString name;
    {
        std::lock_guard lock(m_mutex);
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
        SetModified(true);
        return false;
    }
    return true;
}

FileResult CXMapFile::ParseBytes(const QByteArray& bytes, QString& name, CValueTable& table)
{
    return Archive::Load(bytes, [&](Archive& archive) {
        AllowStoredValueClasses(archive);
        name = ReadMapBody(archive, table, true);
    });
}

QByteArray CXMapFile::MakeBytes(const QString& name, const CValueTable& table)
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    WriteMapBody(archive, name, table);
    return bytes;
}

bool CXMapFile::LockAndSave()
{
    {
        std::lock_guard lock(m_mutex);
        m_locked = true;
    }
    return Save();
}

void CXMapFile::FinalRelease() noexcept
{
    try {
        LockAndSave();
    } catch (const std::exception& failure) {
        WriteLogText(u"Map file: "_s + QString::fromUtf8(failure.what()));
    }
    AutomationObject::FinalRelease();
}

void CXMapFile::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteString(Path());
        WriteMapBody(archive, GetName(), *m_table);
        return;
    }
    QString path = archive.ReadString();
    QString name = ReadMapBody(archive, *m_table, false);
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
    m_name = std::move(name);
    m_modified = false;
    m_detached = true;
}
