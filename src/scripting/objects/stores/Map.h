#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

class CValueTable;
class CXMapFile;

// The string-keyed dictionary of values: a script's own (Host.newMap), or a
// view of a table another object owns (the script globals, a document's
// properties), which the map then only borrows. Keys compare exactly; values
// go in and come out as copies. Iteration hands out positions and gives each
// entry as an association. A value that begins with "$$" refers into a map
// file, which `resolve` follows. Its archive form is the name, the entries
// and an empty key as end mark (the body of a `.map` file). Any thread: the
// table has its own lock.
class CXMap final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXMap;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXMap; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXMap();
    // A map over a table it does not own: emptying the map empties the table,
    // and the table outlives the map.
    explicit CXMap(std::shared_ptr<CValueTable> borrowed);

    // Script members.
    QString GetName() const;
    void SetName(QString name);
    std::int32_t GetCount() const;
    bool Add(QString key, platform::Variant value);
    bool Remove(QString key);
    platform::DispatchPtr GetHeadPosition();
    platform::Variant GetNext(platform::Variant position);
    bool RemoveAll();
    bool Define(QString key, platform::Variant value);
    platform::Variant Lookup(QString key, platform::Variant defaultValue);
    platform::Variant Resolve(QString key, platform::Variant defaultValue);

    bool IsBorrowed() const noexcept { return m_borrowed; }
    CValueTable& Table() const noexcept { return *m_table; }

private:
    const bool m_borrowed;
    const std::shared_ptr<CValueTable> m_table; // never null
    mutable std::mutex m_mutex;
    QString m_name; // guarded by m_mutex
};

// What maps and map files share.

// A value that names a map file with "$$" and, after a ':', a path of keys.
struct CMapReference {
    QString mapName; // without ".map" when the text had none
    QStringList keys; // empty when the reference has no key path
    bool hasKeyPath = false;
};
// The reference a value's text holds, when it begins with "$$".
std::optional<CMapReference> ParseMapReference(const QString& text);

// A key's value in a table, or the default (empty when missing or left out),
// following a "$$" reference into the map file it names.
platform::Variant ResolveTableValue(
    const CValueTable& table, const QString& key, const platform::Variant& defaultValue);
// Walks a chain of map-file references from the map file `mapName`, taking
// keys from the front of `keys` as the chain goes (see resolve); null when no
// map file could be had. A chain longer than MaxMapChainDepth ends there, so
// two map files that refer to each other cannot recurse without end.
platform::DispatchRef<CXMapFile> GetMapFileChain(const QString& mapName, QStringList& keys);
inline constexpr int MaxMapChainDepth = 32;

// The position a map's getHeadPosition hands out, and the entry a position
// stands on as a new association (advancing the position).
platform::DispatchPtr NewMapPosition(const void* owner, const CValueTable& table);
platform::Variant NextMapEntry(
    const void* owner, const CValueTable& table, const platform::Variant& position, const QString& call);

// Writes and reads the body both forms share: the name, every entry (key,
// value) in order and an empty key at the end. Reading puts entries into the
// table as they come; with `endMarkOptional`, a body that stops cleanly before
// a key (no end mark) is whole.
void WriteMapBody(platform::Archive& archive, const QString& name, const CValueTable& table);
QString ReadMapBody(platform::Archive& archive, CValueTable& table, bool endMarkOptional);

// "Trace: ..." lines of maps and map files, written while tracing is on.
void TraceScriptValue(const QString& text);
