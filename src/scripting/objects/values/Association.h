#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QString>
#include <mutex>

// A key paired with a value: the program's general record for one entry (map
// entries handed to scripts, list items with a sort text, results of many
// members), with a free third value `info`, the text by which lists sort it
// and a free name. Scripts make their own with Host.newAssociation. Its
// archive form is the name, the key and the value; `info` and the sort text
// are not stored. Any thread: one lock guards the fields.
class CXAssociation final : public platform::AutomationObject, public IListOrdered {
public:
    static const platform::RuntimeClass classCXAssociation;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXAssociation; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXAssociation() = default;
    CXAssociation(platform::Variant key, platform::Variant value);

    // Script members.
    QString GetName() const;
    void SetName(QString name);
    platform::Variant GetKey() const;
    void SetKey(platform::Variant key);
    platform::Variant GetValue() const;
    void SetValue(platform::Variant value);
    QString GetSortValue() const;
    void SetSortValue(QString text);
    platform::Variant GetInfo() const;
    void SetInfo(platform::Variant info);

    // For the program's own code: each first clears key and value.
    void SetKeyAndValueText(const QString& key, const QString& value);
    void SetKeyTextAndValue(const QString& key, const platform::Variant* value);
    void SetKeyTextAndBool(const QString& key, bool flag);
    // A null object leaves its side empty (VT_EMPTY), not a null object.
    void SetKeyAndValueObjects(platform::DispatchPtr key, platform::DispatchPtr value);
    void SetKeyTextAndObject(const QString& key, platform::DispatchPtr value);
    void SetInfoObject(platform::DispatchPtr info);

    // Lists order associations by their sort texts when both have one, else
    // by the texts of their keys, without regard to case; find and filter
    // match the key's text.
    int ListCompare(const platform::AutomationObject& other) const override;
    QString ListMatchText() const override;
    // The key's text (empty when it has none), for orders that look only at keys.
    QString KeyText() const;

private:
    mutable std::mutex m_mutex;
    platform::Variant m_key; // guarded by m_mutex
    platform::Variant m_value; // guarded by m_mutex
    platform::Variant m_info; // guarded by m_mutex
    QString m_sortValue; // guarded by m_mutex
    QString m_name; // guarded by m_mutex
};
