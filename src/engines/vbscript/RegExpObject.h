#pragma once

#include "engines/vbscript/Object.h"

#include <QRegularExpression>
#include <vector>

namespace engines::vbscript {

// The RegExp object (New RegExp, CreateObject("VBScript.RegExp")): Pattern,
// IgnoreCase, Global, MultiLine, Test, Execute and Replace, over
// QRegularExpression with the pattern's JScript-style syntax translated.
// Used on its interpreter's thread.
class RegExpObject : public Object {
public:
    QString TypeName() const override;
    int MemberId(const QString& name) const override;
    void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) override;

private:
    const QRegularExpression& Compiled();
    QString Replace(const QString& text, const QString& replacement);

    QString m_pattern;
    bool m_ignoreCase = false;
    bool m_global = false;
    bool m_multiLine = false;
    QRegularExpression m_compiled;
    bool m_dirty = true;
};

// A read-only list with Count and Item (the default member), enumerable with
// For Each: the Matches and SubMatches collections.
class ListObject : public Object {
public:
    ListObject(QString typeName, std::vector<Value> items);
    QString TypeName() const override { return m_typeName; }
    int MemberId(const QString& name) const override;
    void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) override;
    bool Enumerate(std::vector<Value>& items) override;

private:
    QString m_typeName;
    std::vector<Value> m_items;
};

// One Match: Value (default), FirstIndex, Length, SubMatches.
class MatchObject : public Object {
public:
    explicit MatchObject(const QRegularExpressionMatch& match);
    QString TypeName() const override;
    int MemberId(const QString& name) const override;
    void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) override;

private:
    QString m_value;
    int m_firstIndex = 0;
    std::vector<Value> m_subMatches;
};

// The pattern in QRegularExpression's syntax: `$` outside a class means the
// very end unless the expression is multi-line.
QString TranslatePattern(const QString& pattern, bool multiLine);

} // namespace engines::vbscript
