#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {
class Archive;
}

// The small containers a project file is made of, each with its stored form:
// named script properties (name, stored VARIANT, ended by an empty name) and
// sets of paths (path texts ended by an empty string). Both keep the order of
// the file and of addition, so a project written back is the project read.
// Owned by one project or package; user-interface thread or the script thread
// that holds the project.

// Names compare exactly and are never empty. Object values read from one
// archive share that archive's object table.
class CPropertyMap {
public:
    bool Contains(const QString& name) const { return m_index.contains(name); }
    // Null when absent.
    const platform::Variant* Find(const QString& name) const;
    void Set(const QString& name, platform::Variant value);
    // The removed value, or none when the name was absent.
    std::optional<platform::Variant> Remove(const QString& name);
    void Clear();
    const std::vector<std::pair<QString, platform::Variant>>& Entries() const noexcept { return m_entries; }

    // Reads pairs until the empty name; a later equal name replaces the earlier value.
    void Load(platform::Archive& archive);
    void Store(platform::Archive& archive) const;

private:
    std::vector<std::pair<QString, platform::Variant>> m_entries;
    std::unordered_map<QString, std::size_t> m_index; // name -> position in m_entries
};

// A set of paths that compare without regard to case (and to the separator
// used), in insertion order.
class CPathSet {
public:
    bool Contains(const QString& path) const { return m_index.contains(Key(path)); }
    // False when the path was there already.
    bool Insert(const QString& path);
    bool Remove(const QString& path);
    void Clear();
    bool IsEmpty() const noexcept { return m_paths.isEmpty(); }
    const QStringList& Paths() const noexcept { return m_paths; }

    static QString Key(const QString& path);

private:
    QStringList m_paths;
    std::unordered_map<QString, qsizetype> m_index; // Key(path) -> position in m_paths
};
