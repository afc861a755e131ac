#pragma once

#include "engines/jscript/Value.h"

#include <QStringView>
#include <cstdint>
#include <vector>

namespace engines::jscript {

enum PropertyFlag : std::uint8_t {
    ReadOnly = 1,
    DontEnum = 2,
    DontDelete = 4,
    // The value is a function that gives the property's value when read.
    Accessor = 8,
};

// The named properties of one object, in the order they were added (the
// order for-in visits them). Small maps are searched straight through; from
// HashFrom entries on an open-addressing index finds a name by its hash.
// Removed entries leave a gap that later insertions and a compaction reuse,
// so positions are stable only between changes.
class PropertyMap {
public:
    struct Entry {
        Text name;
        std::uint32_t hash = 0;
        std::uint8_t flags = 0;
        bool live = false;
        Value value;
    };

    Entry* Find(QStringView name, std::uint32_t hash) noexcept;
    const Entry* Find(QStringView name, std::uint32_t hash) const noexcept
    {
        return const_cast<PropertyMap*>(this)->Find(name, hash);
    }
    // Adds a property the map does not have.
    Entry& Add(Text name, std::uint32_t hash, Value value, std::uint8_t flags);
    bool Remove(QStringView name, std::uint32_t hash);
    void Clear();
    std::size_t Size() const noexcept { return m_live; }
    // Changes whenever an entry may have moved or gone, so a position found
    // once can be used again while it stays the same.
    std::uint32_t Version() const noexcept { return m_version; }
    std::uint32_t IndexOf(const Entry& entry) const noexcept
    {
        return static_cast<std::uint32_t>(&entry - m_entries.data());
    }
    Entry& At(std::uint32_t index) noexcept { return m_entries[index]; }
    // The live entry at `index` when it has this name, else null.
    const Entry* NamedAt(std::uint32_t index, QStringView name, std::uint32_t hash) const noexcept
    {
        if (index >= m_entries.size())
            return nullptr;
        const Entry& e = m_entries[index];
        return e.live && e.hash == hash && e.name.view() == name ? &e : nullptr;
    }

    // Live entries in insertion order.
    template <class F> void ForEach(F&& visit) const
    {
        for (const Entry& e : m_entries)
            if (e.live)
                visit(e);
    }
    template <class F> void ForEach(F&& visit)
    {
        for (Entry& e : m_entries)
            if (e.live)
                visit(e);
    }

private:
    static constexpr std::size_t HashFrom = 8;
    void Rebuild();
    void Compact();

    std::vector<Entry> m_entries;
    // Index into m_entries + 1 per slot (0: empty), a power of two in size
    // and at most half full; empty while the map is small.
    std::vector<std::uint32_t> m_index;
    std::size_t m_live = 0;
    std::uint32_t m_version = 1;
};

} // namespace engines::jscript
