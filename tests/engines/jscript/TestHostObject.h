#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/script/ScriptEngine.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A program object with one member of each kind the bridge must carry:
// properties, a read-only property, methods, an indexed property, a default
// member, a member that raises the program's script error and members that
// call back into script values.
class CXTestHost final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXTestHost;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXTestHost; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetType() { return QStringLiteral("TestHost"); }
    std::int32_t GetCount() { return m_count; }
    void SetCount(std::int32_t count) { m_count = count; }
    QString GetName() { return m_name; }
    void SetName(QString name) { m_name = std::move(name); }
    std::int32_t Add(std::int32_t a, std::int32_t b) { return a + b; }
    void Fail(QString text);
    platform::Variant Echo(platform::Variant value) { return value; }
    QString KindOf(platform::Variant value);
    platform::Variant CallBack(platform::DispatchPtr function, platform::Variant argument);
    std::int32_t Sum(platform::DispatchPtr array);
    void Keep(platform::Variant value) { m_kept = std::move(value); }
    platform::Variant Kept() { return m_kept; }
    QString Item(std::int32_t index) { return QStringLiteral("item%1").arg(index); }
    void Stop();
    void Output(QString text) { outputs.append(std::move(text)); }
    // A property answering a program object; reading it first runs the
    // script function given to onPartnerRead, if any.
    platform::Variant GetPartner();
    void SetPartner(platform::Variant partner) { m_partner = std::move(partner); }
    void OnPartnerRead(platform::Variant function) { m_onPartnerRead = std::move(function); }

    QStringList outputs;
    std::function<void()> onStop;

private:
    std::int32_t m_count = 0;
    QString m_name;
    platform::Variant m_kept;
    platform::Variant m_partner;
    platform::Variant m_onPartnerRead;
};

// The site role for engine tests: hands out named items and records errors
// and state changes.
class TestSite final : public platform::ScriptSiteCallbacks {
public:
    platform::Dispatch* GetItemObject(const QString& name) override;
    void OnStateChange(platform::ScriptState state) override { states.push_back(state); }
    void OnScriptError(const platform::ScriptError& error) override { errors.push_back(error); }

    platform::DispatchRef<CXTestHost> host { new CXTestHost };
    std::vector<platform::ScriptError> errors;
    std::vector<platform::ScriptState> states;
};
