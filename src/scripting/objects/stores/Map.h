#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <memory>
#include <mutex>

class CValueTable;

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

// A script's default value as a lookup hands it back: empty when left out.
platform::Variant ScriptDefaultValue(const platform::Variant& defaultValue);

// The position a map's getHeadPosition hands out, and the entry a position
// stands on as a new association (advancing the position).
platform::DispatchPtr NewMapPosition(const void* owner, const CValueTable& table);
platform::Variant NextMapEntry(
    const void* owner, const CValueTable& table, const platform::Variant& position, const QString& call);

// "Trace: ..." lines of maps and map files, written while tracing is on.
void TraceScriptValue(const QString& text);
