/*
 * Implements the script dictionary on top of a CValueTable, and supplies the iteration, default
 * value and tracing helpers that map files use as well. Owned and borrowed tables go through the
 * same member code; only the flag set by the constructor tells them apart. The name has a mutex of
 * its own, apart from the table, so a change of the name and a change of the entries are not one
 * atomic step.
 */
#include "scripting/objects/stores/Map.h"

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptValues.h"
#include "stores/MapFile.h"
#include "stores/MapReference.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXMap::classCXMap { "CXMap", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXMap> };
static const RegisterRuntimeClass registerMap(CXMap::classCXMap);

CXMap::CXMap()
    : m_borrowed(false)
    , m_table(std::make_shared<CValueTable>())
{
}

CXMap::CXMap(std::shared_ptr<CValueTable> borrowed)
    : m_borrowed(true)
    , m_table(std::move(borrowed))
{
    // The members use the table without testing it, so a caller must pass one that exists.
    Q_ASSERT(m_table);
}

const MemberTable& CXMap::DispatchMembers() const
{
    // The names add and setValue both lead to Add, so for a plain map they do the same thing.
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
    // VT_ERROR is how automation marks an argument that was left out. Such a call stores an empty
    // value under the key instead of the error marker.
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
    // The result is the table's own answer, unlike Add, which reports true whatever was there
    // before.
    return m_table->Define(key, StoredCopy(value));
}

Variant CXMap::Lookup(QString key, Variant defaultValue)
{
    // The default is copied before the table's answer is chosen, so that work is done even when
    // the key is found.
    return m_table->Lookup(key).value_or(ScriptDefaultValue(defaultValue));
}

Variant CXMap::Resolve(QString key, Variant defaultValue)
{
    return ResolveTableValue(*m_table, key).value_or(ScriptDefaultValue(defaultValue));
}

void CXMap::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        WriteMapBody(archive, GetName(), *m_table);
        return;
    }
    // The entries go into the existing table, and the name that ReadMapBody returns is set
    // afterwards under the name's lock.
    SetName(ReadMapBody(archive, *m_table, false));
}

Variant ScriptDefaultValue(const Variant& defaultValue)
{
    return defaultValue.Resolved().Type() == VT_ERROR ? Variant() : StoredCopy(defaultValue);
}

DispatchPtr NewMapPosition(const void* owner, const CValueTable& table)
{
    // The owner is stored in the position as an identity, which NextMapEntry compares to reject
    // positions from other maps. Both calls must therefore be given the same pointer.
    return DispatchPtr(new CXPosition(owner, table.First()));
}

Variant NextMapEntry(
    const void* owner, const CValueTable& table, const Variant& position, const QString& call)
{
    auto* token = static_cast<CXPosition*>(
        RequireObjectParameter(u"1"_s, position, CXPosition::classCXPosition, call));
    // Node 0 marks a finished walk. A foreign position also gives an empty value, and is not
    // moved.
    if (token->Owner() != owner || token->Node() == 0)
        return {};
    auto entry = table.EntryAndNext(token->Node());
    if (!entry) {
        // The entry under the position can no longer be found, so the walk ends here: later calls
        // with this position stop at the test for node 0.
        token->SetNode(0);
        return {};
    }
    // The position moves on before the association is handed out, so the script may pass it
    // straight back for the following entry.
    token->SetNode(entry->second);
    return Variant(DispatchPtr(new CXAssociation(Variant(entry->first.key), std::move(entry->first.value))));
}

void TraceScriptValue(const QString& text)
{
    if (IsTraceScripts())
        WriteOutputText(text);
}
