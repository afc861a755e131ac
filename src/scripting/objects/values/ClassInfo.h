#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <mutex>

// Script values that describe a class and one of its members: names,
// modifiers, signature and type. The program makes them by class only; no
// member of another object hands one out, and the lists of a class stay
// empty (reading one gives an empty value, setting one changes nothing).
// Any thread: one lock guards the texts.
class CXClassInfo final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXClassInfo;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXClassInfo; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetFullClassName() const;
    void SetFullClassName(QString name);
    QString GetExtendedFullClassName() const;
    void SetExtendedFullClassName(QString name);
    platform::Variant GetList() const { return {}; }
    void SetList(platform::Variant) { }

private:
    mutable std::mutex m_mutex;
    QString m_fullClassName; // guarded by m_mutex
    QString m_extendedFullClassName; // guarded by m_mutex
};

class CXClassMemberInfo final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXClassMemberInfo;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXClassMemberInfo; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetModifiers() const;
    void SetModifiers(QString text);
    QString GetName() const;
    void SetName(QString text);
    QString GetMethodSignature() const;
    void SetMethodSignature(QString text);
    QString GetFieldType() const;
    void SetFieldType(QString text);

private:
    mutable std::mutex m_mutex;
    QString m_modifiers; // guarded by m_mutex
    QString m_name; // guarded by m_mutex
    QString m_methodSignature; // guarded by m_mutex
    QString m_fieldType; // guarded by m_mutex
};
