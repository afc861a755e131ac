/*
 * Connects map files with the script engine. The script members check and copy their arguments and
 * pass them to the shared CMapFile, which holds the entries. A registry keeps one script object
 * for each file of the store, and Of is the way to reach it. In the other direction, a link table
 * set during static initialisation lets the map-file code run notify scripts, publish a file as a
 * script global and empty the registry.
 */
#include "scripting/objects/stores/MapFile.h"

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/objects/values/ScriptValues.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "stores/MapReference.h"

#include <mutex>
#include <unordered_map>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXMapFile::classCXMapFile { "CXMapFile", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXMapFile> };
static const RegisterRuntimeClass registerMapFile(CXMapFile::classCXMapFile);

namespace {

// The script objects of the map-file store's files. An entry holds its
// object, and so its file, as the store does: all go when the store is
// emptied, after which a script that still holds an object keeps its file
// until it lets go.
struct Registry {
    std::mutex mutex;
    // The raw pointer is a valid key because the object in the entry shares ownership of that
    // file: its address cannot be reused while the entry exists.
    std::unordered_map<const CMapFile*, DispatchRef<CXMapFile>> objects; // guarded by mutex
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

void ForgetAllObjects()
{
    // Swapping into a local map keeps the lock short. The releases may save files and run other
    // code, which must not happen while the registry is locked.
    std::unordered_map<const CMapFile*, DispatchRef<CXMapFile>> objects;
    {
        std::lock_guard lock(TheRegistry().mutex);
        objects.swap(TheRegistry().objects);
    }
    // Released here, outside the lock: a file's last owner saves it.
}

void RunNotifyScripts(CMapFile& file, const QStringList& scriptPaths)
{
    const std::shared_ptr<CMapFile> shared = file.weak_from_this().lock();
    if (!shared)
        return; // a file no one shares has no script object to hand over
    // This value holds the object, and through it the file, until the last script has run, even if
    // one of the scripts causes the registry to be emptied.
    const Variant self(DispatchPtr(CXMapFile::Of(shared)));
    for (const QString& script : scriptPaths)
        RunScriptFileWithArg(script, self);
}

void Publish(const QString& globalName, const std::shared_ptr<CMapFile>& file)
{
    SetScriptGlobal(globalName, Variant(DispatchPtr(CXMapFile::Of(file))));
}

const CMapFileScriptLink scriptLink { &RunNotifyScripts, &ForgetAllObjects, &Publish };
// The initialiser exists for its side effect: it hands over the link while the statics of this
// file are set up. The table has static storage, so the stored pointer stays good while the
// program runs.
const bool linked = (SetMapFileScriptLink(&scriptLink), true);

} // namespace

// Used when the object is created through its runtime class, for example from an archive. It gets
// a CMapFile that no other object shares.
CXMapFile::CXMapFile()
    : CXMapFile(std::make_shared<CMapFile>())
{
}

CXMapFile::CXMapFile(std::shared_ptr<CMapFile> file)
    : m_file(std::move(file))
{
    Q_ASSERT(m_file);
}

DispatchRef<CXMapFile> CXMapFile::Of(const std::shared_ptr<CMapFile>& file)
{
    if (!file)
        return nullptr;
    Registry& registry = TheRegistry();
    // The lock covers both the search and the insertion. Without that, two threads asking for the
    // same file could each make an object, and scripts would see two for one file.
    std::lock_guard lock(registry.mutex);
    if (const auto found = registry.objects.find(file.get()); found != registry.objects.end())
        return found->second;
    DispatchRef<CXMapFile> object(new CXMapFile(file));
    // A file outside the store (read as a value, or let go by the store) is
    // shared by no one: kept here it would outlive its last holder.
    if (IsStoredMapFile(*file))
        registry.objects.emplace(file.get(), object);
    return object;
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
    return m_file->GetName();
}

void CXMapFile::SetName(QString name)
{
    m_file->SetName(std::move(name));
}

std::int32_t CXMapFile::GetCount() const
{
    return m_file->GetCount();
}

QString CXMapFile::GetFileName() const
{
    return m_file->Path();
}

bool CXMapFile::RefusedValue(const Variant& value) const
{
    // The test comes before any change, so a refused value costs an error line in the output and
    // the calling member returns false with the file untouched.
    if (!VariantToObject(value, classCXMapFile))
        return false;
    WriteOutputText(u"Error: Cannot add a MapFile object to a MapFile\n"_s, OUTPUT_APPEND_TEXT);
    return true;
}

bool CXMapFile::Add(QString key, Variant value)
{
    // The value is tested first, so a MapFile object is reported even when the key is empty. An
    // empty key alone is turned down without a message.
    if (RefusedValue(value) || key.isEmpty())
        return false;
    if (value.Resolved().Type() == VT_ERROR) {
        TraceScriptValue(u"Trace: MapFile setting %1 to null in %2"_s.arg(key, m_file->Path()));
        // The argument was left out, so the key is kept with an empty value.
        return m_file->Add(key, Variant());
    }
    return m_file->Add(key, StoredCopy(value));
}

bool CXMapFile::SetValue(QString key, Variant value)
{
    if (RefusedValue(value) || key.isEmpty())
        return false;
    // An argument that was left out takes the path through Add, which writes the trace line and
    // stores the empty value. Only real values reach the file's own SetValue.
    if (value.Resolved().Type() == VT_ERROR)
        return Add(std::move(key), std::move(value));
    return m_file->SetValue(key, StoredCopy(value));
}

bool CXMapFile::Define(QString key, Variant value)
{
    if (RefusedValue(value))
        return false;
    // Unlike Add and SetValue, this passes an empty key on to the file, and an argument that was
    // left out becomes an empty value without a trace line.
    return m_file->Define(key, value.Resolved().Type() == VT_ERROR ? Variant() : StoredCopy(value));
}

bool CXMapFile::Remove(QString key)
{
    return m_file->Remove(key);
}

bool CXMapFile::RemoveAll()
{
    m_file->RemoveAll();
    return true;
}

DispatchPtr CXMapFile::GetHeadPosition()
{
    // The owner is the file and not this script object, so a position stays usable through another
    // object that stands for the same file. GetNext has to pass the same pointer.
    return NewMapPosition(m_file.get(), m_file->Table());
}

Variant CXMapFile::GetNext(Variant position)
{
    return NextMapEntry(m_file.get(), m_file->Table(), position, u"MapFile.getNext"_s);
}

Variant CXMapFile::Lookup(QString key, Variant defaultValue)
{
    return m_file->Lookup(key).value_or(ScriptDefaultValue(defaultValue));
}

void CXMapFile::ForceUpdate()
{
    m_file->ForceUpdate();
}

Variant CXMapFile::Resolve(QString key, Variant defaultValue)
{
    // Works on the file's table directly with the same function as CXMap::Resolve, so references
    // are followed alike in maps and map files.
    return ResolveTableValue(m_file->Table(), key).value_or(ScriptDefaultValue(defaultValue));
}

void CXMapFile::RegisterNotify(QString scriptPath, Variant)
{
    // Only the path reaches the file; the second script argument is accepted and dropped, here and
    // in UnregisterNotify.
    m_file->RegisterNotify(scriptPath);
}

void CXMapFile::UnregisterNotify(QString scriptPath, Variant)
{
    m_file->UnregisterNotify(scriptPath);
}

void CXMapFile::Serialize(Archive& archive)
{
    // The object passes itself on as a value of the file, so reading fills the CMapFile it already
    // holds and does not look one up in the store.
    if (archive.IsStoring())
        m_file->WriteValue(archive);
    else
        m_file->ReadValue(archive);
}
