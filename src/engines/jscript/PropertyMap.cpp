/*
 * Keeps an object's properties in a vector in insertion order, with a table of positions beside it
 * once the vector is long enough. Remove only marks an entry dead, so Find passes over dead
 * entries, and Add compacts when too many have gathered. A pointer or reference to an entry holds
 * only until the next Add or Clear, which may move or destroy it.
 */
#include "engines/jscript/PropertyMap.h"

namespace engines::jscript {

PropertyMap::Entry* PropertyMap::Find(QStringView name, std::uint32_t hash) noexcept
{
    if (m_index.empty()) {
        for (Entry& e : m_entries)
            if (e.live && e.hash == hash && e.name.view() == name)
                return &e;
        return nullptr;
    }
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = m_index[slot];
        if (at == 0)
            return nullptr;
        Entry& e = m_entries[at - 1];
        if (e.live && e.hash == hash && e.name.view() == name)
            return &e;
    }
}

PropertyMap::Entry& PropertyMap::Add(Text name, std::uint32_t hash, Value value, std::uint8_t flags)
{
    // With one live entry, the gaps are dropped once 19 are stored (19 > 2 * 1 + 16).
    if (m_entries.size() > 2 * m_live + 16)
        Compact();
    ++m_version;
    m_entries.push_back({ std::move(name), hash, flags, true, std::move(value) });
    ++m_live;
    if (m_entries.size() >= HashFrom) {
        if (m_index.size() < 2 * m_entries.size()) {
            Rebuild();
        } else {
            const std::size_t mask = m_index.size() - 1;
            std::size_t slot = hash & mask;
            while (m_index[slot] != 0)
                slot = (slot + 1) & mask;
            m_index[slot] = static_cast<std::uint32_t>(m_entries.size());
        }
    }
    return m_entries.back();
}

bool PropertyMap::Remove(QStringView name, std::uint32_t hash)
{
    Entry* e = Find(name, hash);
    if (!e)
        return false;
    // The index slot keeps pointing here: setting it to 0 would end Find's probe early and hide
    // names placed further along.
    e->live = false;
    e->value = Value();
    --m_live;
    ++m_version;
    return true;
}

void PropertyMap::Clear()
{
    ++m_version;
    m_entries.clear();
    m_index.clear();
    m_live = 0;
}

void PropertyMap::Rebuild()
{
    std::size_t size = 16;
    // Eight entries need 18 slots and get 32; the seventeenth makes Add rebuild with 64. The slots
    // left at 0 are what ends the probing loops.
    while (size < 2 * m_entries.size() + 2)
        size *= 2;
    m_index.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::size_t slot = m_entries[i].hash & mask;
        while (m_index[slot] != 0)
            slot = (slot + 1) & mask;
        m_index[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

void PropertyMap::Compact()
{
    std::vector<Entry> kept;
    kept.reserve(m_live + 1);
    for (Entry& e : m_entries)
        if (e.live)
            kept.push_back(std::move(e));
    m_entries = std::move(kept);
    m_index.clear();
    if (m_entries.size() >= HashFrom)
        Rebuild();
}

} // namespace engines::jscript
