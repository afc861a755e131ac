/*
 * Implements two ordered containers that pair a list, which keeps the order, with a hash index
 * from key to position, which makes lookups quick. Each index entry must hold the current place of
 * its item, so both parts change together and a removal renumbers what follows. The property map
 * also reads and writes itself as pairs closed by an empty name.
 */
#include "workspace/project/ProjectRecords.h"

#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "platform/PathHelpers.h"

using namespace platform;

const Variant* CPropertyMap::Find(const QString& name) const
{
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

void CPropertyMap::Set(const QString& name, Variant value)
{
    Q_ASSERT(!name.isEmpty());
    // Replacing a value keeps the property's old position, so the stored order does not change.
    if (const auto it = m_index.find(name); it != m_index.end()) {
        m_entries[it->second].second = std::move(value);
        return;
    }
    m_index.emplace(name, m_entries.size());
    m_entries.emplace_back(name, std::move(value));
}

std::optional<Variant> CPropertyMap::Remove(const QString& name)
{
    const auto it = m_index.find(name);
    if (it == m_index.end())
        return std::nullopt;
    const std::size_t position = it->second;
    Variant removed = std::move(m_entries[position].second);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
    m_index.erase(it);
    // Everything behind the gap has moved up by one: after removing position 1 of three, the entry
    // at 2 is now at 1. This makes removal linear in the size of the map.
    for (auto& [key, index] : m_index)
        if (index > position)
            --index;
    return removed;
}

void CPropertyMap::Clear()
{
    m_entries.clear();
    m_index.clear();
}

void CPropertyMap::Load(Archive& archive)
{
    // One table serves the whole loop, so objects that several values refer to are shared between
    // them.
    LoadedObjectMap objects;
    for (;;) {
        const QString name = archive.ReadString();
        if (name.isEmpty())
            break;
        Variant value;
        LoadVariant(archive, value, objects);
        Set(name, std::move(value));
    }
}

void CPropertyMap::Store(Archive& archive) const
{
    for (const auto& [name, value] : m_entries) {
        archive.WriteString(name);
        StoreVariant(archive, value);
    }
    archive.WriteString(QString());
}

bool CPathSet::Insert(const QString& path)
{
    // The size before the append is the position the new path will get. A path already present
    // keeps its first spelling.
    if (!m_index.emplace(Key(path), m_paths.size()).second)
        return false;
    m_paths.append(path);
    return true;
}

bool CPathSet::Remove(const QString& path)
{
    const auto it = m_index.find(Key(path));
    if (it == m_index.end())
        return false;
    const qsizetype position = it->second;
    m_paths.removeAt(position);
    m_index.erase(it);
    for (auto& [key, index] : m_index)
        if (index > position)
            --index;
    return true;
}

void CPathSet::Clear()
{
    m_paths.clear();
    m_index.clear();
}

QString CPathSet::Key(const QString& path)
{
    // Folding is applied to the key alone; Paths() returns the text as it was inserted.
    return PathHelpers::NormalizeSeparators(path).toCaseFolded();
}
