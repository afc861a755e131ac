#pragma once

#include "engines/runtime/Regex.h"
#include "engines/vbscript/BuiltinMembers.h"

#include <atomic>
#include <memory>
#include <vector>

namespace engines::vbscript {

// The RegExp object (New RegExp, CreateObject("VBScript.RegExp")): Pattern,
// IgnoreCase, Global, MultiLine, Test, Execute and Replace, over the
// regular expressions both script engines share. A match stops when its
// interpreter is interrupted. Used on its interpreter's thread.
class RegExpObject : public BuiltinObject<RegExpObject> {
public:
    // `stop` is the interpreter's interrupt flag, kept alive by the object.
    explicit RegExpObject(std::shared_ptr<const std::atomic<bool>> stop);
    QString TypeName() const override;
    static const BuiltinMemberTable& Members();

private:
    QString Pattern() const { return m_pattern; }
    void SetPattern(const QString& pattern);
    bool IgnoreCase() const { return m_options.ignoreCase; }
    void SetIgnoreCase(bool on);
    bool Global() const { return m_global; }
    void SetGlobal(bool on) { m_global = on; }
    bool MultiLine() const { return m_options.multiline; }
    void SetMultiLine(bool on);
    bool Test(const QString& text);
    Value Execute(const QString& text);
    Value Replace(const QString& text, const Value& replacement);

    const RegexProgram& Program();
    // The first match at or after `start` into `captures`; false when none.
    bool Search(QStringView text, qsizetype start, std::vector<qsizetype>& captures);
    // Every match, or the first one only unless Global is set.
    template <class Each> void ForEachMatch(QStringView text, Each each);

    std::shared_ptr<const std::atomic<bool>> m_stop;
    QString m_pattern;
    RegexOptions m_options;
    bool m_global = false;
    std::shared_ptr<const RegexProgram> m_program; // null until compiled after a change
};

// A read-only list with Count and Item (the default member), enumerable with
// For Each: the Matches and SubMatches collections.
class ListObject : public BuiltinObject<ListObject> {
public:
    ListObject(QString typeName, std::vector<Value> items);
    QString TypeName() const override { return m_typeName; }
    static const BuiltinMemberTable& Members();
    bool Enumerate(std::vector<Value>& items) override;

private:
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    Value Item(std::int32_t index) const;

    QString m_typeName;
    std::vector<Value> m_items;
};

// One Match: Value (default), FirstIndex, Length, SubMatches (Empty for a
// group that took no part).
class MatchObject : public BuiltinObject<MatchObject> {
public:
    MatchObject(QString value, std::int32_t firstIndex, std::vector<Value> subMatches);
    QString TypeName() const override;
    static const BuiltinMemberTable& Members();

private:
    QString MatchValue() const { return m_value; }
    std::int32_t FirstIndex() const { return m_firstIndex; }
    std::int32_t Length() const { return static_cast<std::int32_t>(m_value.size()); }
    // The SubMatches collection, or with an index one of its items.
    Value SubMatches(std::span<Value> args);

    QString m_value;
    std::int32_t m_firstIndex = 0;
    std::vector<Value> m_subMatches;
};

} // namespace engines::vbscript
