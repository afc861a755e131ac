#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// A table of values by name, kept in the order the names were added, behind
// the map objects: a script's own map, the script globals and each map file.
// Names compare exactly (case-sensitively). Every entry carries an identifier
// that is never reused in the process, so an iteration token can name the
// entry it stands on and simply finds nothing once that entry is gone.
// Values go in and come out as copies. Thread-safe: each call takes the
// table's lock, and no call runs outside code while holding it (values that
// leave the table are released after the lock is given up).
class CValueTable {
public:
    using EntryId = std::uint64_t; // 0 is no entry

    struct Entry {
        QString key;
        platform::Variant value;
    };

    CValueTable() = default;
    CValueTable(const CValueTable&) = delete;
    CValueTable& operator=(const CValueTable&) = delete;

    int Count() const;
    bool Contains(const QString& key) const;
    std::optional<platform::Variant> Lookup(const QString& key) const;

    // Removes the key's old entry (when there is one) and adds the value at
    // the end; true when the key was there before.
    bool Add(const QString& key, platform::Variant value);
    // Replaces the value of an existing key where it stands, else adds it at
    // the end; true when the key was there before.
    bool SetInPlace(const QString& key, platform::Variant value);
    // Adds only a new key; false (and no change) when the key is there.
    bool Define(const QString& key, platform::Variant value);
    bool Remove(const QString& key);
    void RemoveAll();
    // Takes every entry of `other` in place of this table's own (which
    // `other` receives): a whole table read elsewhere arrives in one step.
    void SwapEntries(CValueTable& other);

    // Iteration: the first entry's identifier (0 when the table is empty);
    // the entry an identifier names with the identifier of the one after it
    // (0 after the last); none when the entry is gone.
    EntryId First() const;
    std::optional<std::pair<Entry, EntryId>> EntryAndNext(EntryId id) const;

    // Every entry, in order, at one moment.
    std::vector<Entry> Snapshot() const;

private:
    struct Node {
        EntryId id;
        Entry entry;
    };
    using NodeList = std::list<Node>;

    void AppendLocked(const QString& key, platform::Variant value);

    mutable std::mutex m_mutex;
    NodeList m_nodes; // guarded by m_mutex
    std::unordered_map<QString, NodeList::iterator> m_byKey; // guarded by m_mutex; one per node
    std::unordered_map<EntryId, NodeList::iterator> m_byId; // guarded by m_mutex; one per node
};

// Identifiers shared by every collection of the program's script values, so
// that a token of one collection never names an entry of another.
std::uint64_t NewValueNodeId() noexcept;
