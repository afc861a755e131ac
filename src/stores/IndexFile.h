#pragma once

#include "stores/IndexNode.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

// One `.index` property file: a directory of named properties, each one value
// of the value store (IndexNode.h). The help index reads its own; scripts
// reach one through its script object (shared per name), which saves it when
// the last reference goes.
//
// File: a header word, the file's own path (stored string), the count, then
// each property as a stored string and its node tree; properties in the order
// they were first stored. Opening keeps the file's bytes, so nested values
// load from the same bytes the directory came from. A damaged file keeps the
// properties read before the damage.
//
// Saving, when the directory was changed: every tree is loaded whole, then
// the file is replaced through a temporary file renamed over it, with its own
// header word (a new file gets the header word of the last index file read in
// this run, 0 when none was). A save that fails says why in the output panel
// and leaves the old file whole. Any thread: one lock guards the object, and
// the readers below that take a function run it with the lock held (loading
// a reference changes the tree).
class CIndexFile final : private CIndexSource {
public:
    // Positions over the properties hold the id of the next one; 0 is the end.
    using PropertyId = std::uint64_t;

    CIndexFile() = default;
    CIndexFile(const CIndexFile&) = delete;
    CIndexFile& operator=(const CIndexFile&) = delete;

    QString GetFileName() const;
    std::int32_t GetCount() const;
    void RemoveAll();
    PropertyId FirstPropertyId() const;
    // Stores a tree under a name, replacing what was there; a null tree
    // removes the name. False for an empty name.
    bool WriteProperty(const QString& name, IndexNodePtr tree);
    bool RemoveProperty(const QString& name);
    // `read(tree, source)` on the property's tree, null when there is none.
    template <class Read> auto ReadProperty(const QString& name, Read read) const;
    // `read(name, tree, source)` on the first property at or after `position`
    // that is still there, moving `position` past it; what `read` returns
    // when made empty at the end (then `position` becomes 0).
    template <class Read> auto ReadNextProperty(PropertyId& position, Read read) const;

    // Binds to an existing file (a relative name that is not found as it
    // stands is looked for in the documents folder) and reads its directory.
    bool OpenExisting(const QString& path);
    // Binds to a file name (relative: in the documents folder, whose missing
    // folders are made) and creates the file empty when it does not exist;
    // true only when it was created now.
    bool CreateNew(const QString& path);
    // The top node of a property (a reference is never a top node), or null.
    // Nested references resolve through ResolveNode.
    CIndexNode* GetProperty(const QString& name) const;
    CIndexNode* ResolveNode(CIndexNode* node) const;
    // The last change of the first `*.index` file of the documents folder,
    // found once; invalid while there is none.
    QDateTime GetFolderTime();
    // Reads a directory from bytes as though they were the file's.
    void LoadBytes(const QString& fileName, QByteArray bytes);
    // The file's bytes for the directory as it stands; none when a stored
    // value cannot be read from the old bytes.
    std::optional<QByteArray> MakeBytes();
    // Writes the file when the directory changed; false when that failed.
    bool Save();
    bool IsModified() const;

    // Texts the help index keeps with the file.
    QString title;
    QString address;

private:
    struct Property {
        QString name;
        IndexNodePtr tree;
    };

    QByteArrayView SourceBytes() const noexcept override { return m_bytes; }
    void ReadDirectory();
    std::optional<QByteArray> MakeBytesLocked(QString* unreadable);

    mutable std::mutex m_mutex;
    QString m_fileName;
    QByteArray m_bytes; // the file as it was read; references load from it
    std::uint32_t m_headerWord = 0;
    bool m_hasHeaderWord = false;
    std::map<PropertyId, Property> m_properties; // in the order first stored
    std::unordered_map<QString, PropertyId> m_ids;
    PropertyId m_nextId = 1;
    bool m_modified = true;
    QDateTime m_folderTime;
};

template <class Read> auto CIndexFile::ReadProperty(const QString& name, Read read) const
{
    std::lock_guard lock(m_mutex);
    const auto known = m_ids.find(name);
    const CIndexSource& source = *this;
    return read(known == m_ids.end() ? nullptr : m_properties.at(known->second).tree.get(), source);
}

template <class Read> auto CIndexFile::ReadNextProperty(PropertyId& position, Read read) const
{
    using Result
        = decltype(read(QString(), static_cast<CIndexNode*>(nullptr), std::declval<const CIndexSource&>()));
    std::lock_guard lock(m_mutex);
    if (position == 0)
        return Result();
    // The next property still there: one removed since is passed over.
    const auto entry = m_properties.lower_bound(position);
    if (entry == m_properties.end()) {
        position = 0;
        return Result();
    }
    const auto next = std::next(entry);
    position = next == m_properties.end() ? 0 : next->first;
    const CIndexSource& source = *this;
    return read(entry->second.name, entry->second.tree.get(), source);
}
