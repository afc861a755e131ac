#include "scripting/objects/stores/Map.h"

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/stores/MapFile.h"
#include "scripting/objects/stores/MapFileStore.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptValues.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXMap::classCXMap { "CXMap", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXMap> };
static const RegisterRuntimeClass registerMap(CXMap::classCXMap);

namespace {

QString WithMapExtension(const QString& name)
{
    return name.endsWith(u".map"_s) ? name : name + u".map"_s;
}

DispatchRef<CXMapFile> GetMapFileChainAt(const QString& mapName, QStringList& keys, int depth)
{
    if (depth > MaxMapChainDepth)
        return nullptr;
    DispatchRef<CXMapFile> map = GetMapFile(false, WithMapExtension(mapName), true);
    if (!map || keys.isEmpty())
        return map;
    const QString key = keys.takeFirst();
    const std::optional<Variant> value = map->Table().Lookup(key);
    if (!value)
        return map;
    const std::optional<CMapReference> reference = ParseMapReference(VariantToString(*value));
    if (!reference) {
        keys.prepend(key);
        return map;
    }
    if (reference->hasKeyPath) {
        QStringList innerKeys = reference->keys;
        return GetMapFileChainAt(reference->mapName, innerKeys, depth + 1);
    }
    return GetMapFile(false, WithMapExtension(reference->mapName), true);
}

} // namespace

CXMap::CXMap()
    : m_borrowed(false)
    , m_table(std::make_shared<CValueTable>())
{
}

CXMap::CXMap(std::shared_ptr<CValueTable> borrowed)
    : m_borrowed(true)
    , m_table(std::move(borrowed))
{
    Q_ASSERT(m_table);
}

const MemberTable& CXMap::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXMap::GetName, &CXMap::SetName>(u"name"),
        ReadOnlyProperty<&CXMap::GetCount>(u"count"),
        ReadOnlyProperty<&CXMap::GetType>(u"type"),
        Method<&CXMap::Add>(u"add"),
        Method<&CXMap::Remove>(u"remove"),
        Method<&CXMap::GetHeadPosition>(u"getHeadPosition"),
        Method<&CXMap::GetNext>(u"getNext"),
        Method<&CXMap::RemoveAll>(u"removeAll"),
        Method<&CXMap::Add>(u"setValue"),
        Method<&CXMap::Define>(u"define"),
        Method<&CXMap::Lookup>(u"lookup"),
        Method<&CXMap::Resolve>(u"resolve"),
    };
    return table;
}

QString CXMap::GetName() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXMap::SetName(QString name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

std::int32_t CXMap::GetCount() const
{
    return m_table->Count();
}

bool CXMap::Add(QString key, Variant value)
{
    if (value.Resolved().Type() == VT_ERROR) {
        TraceScriptValue(u"Trace: Map setting %1 to null"_s.arg(key));
        value = Variant();
    }
    m_table->SetInPlace(key, StoredCopy(value));
    return true;
}

bool CXMap::Remove(QString key)
{
    return m_table->Remove(key);
}

DispatchPtr CXMap::GetHeadPosition()
{
    return NewMapPosition(this, *m_table);
}

Variant CXMap::GetNext(Variant position)
{
    return NextMapEntry(this, *m_table, position, u"Map.getNext"_s);
}

bool CXMap::RemoveAll()
{
    m_table->RemoveAll();
    return true;
}

bool CXMap::Define(QString key, Variant value)
{
    if (value.Resolved().Type() == VT_ERROR) {
        TraceScriptValue(u"Trace: Map setting %1 to null"_s.arg(key));
        value = Variant();
    }
    return m_table->Define(key, StoredCopy(value));
}

Variant CXMap::Lookup(QString key, Variant defaultValue)
{
    if (std::optional<Variant> value = m_table->Lookup(key))
        return std::move(*value);
    return defaultValue.Resolved().Type() == VT_ERROR ? Variant() : StoredCopy(defaultValue);
}

Variant CXMap::Resolve(QString key, Variant defaultValue)
{
    return ResolveTableValue(*m_table, key, defaultValue);
}

void CXMap::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        WriteMapBody(archive, GetName(), *m_table);
        return;
    }
    SetName(ReadMapBody(archive, *m_table, false));
}

std::optional<CMapReference> ParseMapReference(const QString& text)
{
    if (!text.startsWith(u"$$"_s))
        return std::nullopt;
    CMapReference reference;
    const qsizetype colon = text.indexOf(u':', 2);
    if (colon < 0) {
        reference.mapName = text.mid(2);
        return reference;
    }
    reference.mapName = text.mid(2, colon - 2);
    reference.keys = text.mid(colon + 1).split(u':');
    reference.hasKeyPath = true;
    return reference;
}

Variant ResolveTableValue(const CValueTable& table, const QString& key, const Variant& defaultValue)
{
    const std::optional<Variant> stored = table.Lookup(key);
    if (!stored)
        return defaultValue.Resolved().Type() == VT_ERROR ? Variant() : StoredCopy(defaultValue);
    const std::optional<CMapReference> reference = ParseMapReference(VariantToString(*stored));
    if (!reference)
        return *stored;
    if (reference->hasKeyPath) {
        QStringList keys = reference->keys;
        const DispatchRef<CXMapFile> map = GetMapFileChain(reference->mapName, keys);
        if (!map || keys.isEmpty())
            return {};
        return map->Table().Lookup(keys.takeFirst()).value_or(Variant());
    }
    const DispatchRef<CXMapFile> map = GetMapFile(false, WithMapExtension(reference->mapName), true);
    return map ? map->Table().Lookup(key).value_or(Variant()) : Variant();
}

DispatchRef<CXMapFile> GetMapFileChain(const QString& mapName, QStringList& keys)
{
    return GetMapFileChainAt(mapName, keys, 0);
}

DispatchPtr NewMapPosition(const void* owner, const CValueTable& table)
{
    return DispatchPtr(new CXPosition(owner, table.First()));
}

Variant NextMapEntry(
    const void* owner, const CValueTable& table, const Variant& position, const QString& call)
{
    auto* token = static_cast<CXPosition*>(
        RequireObjectParameter(u"1"_s, position, CXPosition::classCXPosition, call));
    if (token->Owner() != owner || token->Node() == 0)
        return {};
    auto entry = table.EntryAndNext(token->Node());
    if (!entry) {
        token->SetNode(0);
        return {};
    }
    token->SetNode(entry->second);
    return Variant(DispatchPtr(new CXAssociation(Variant(entry->first.key), std::move(entry->first.value))));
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

void TraceScriptValue(const QString& text)
{
    if (IsTraceScripts())
        WriteOutputText(text);
}
