/*
 * Gives test scripts a native object whose properties they can read and set and whose methods take
 * values and callbacks. The table from DispatchMembers ties script names to C++ members. Some
 * methods call back into the script objects they receive, and TestSite supplies the object under
 * the name Host.
 */
#include "TestHostObject.h"

#include "platform/automation/SafeArray.h"

using namespace platform;

const RuntimeClass CXTestHost::classCXTestHost { "CXTestHost", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXTestHost> };
static const RegisterRuntimeClass registerTestHost(CXTestHost::classCXTestHost);

const MemberTable& CXTestHost::DispatchMembers() const
{
    // Built on the first call and shared by all instances, so it must not hold anything that
    // belongs to one object.
    static const MemberTable table {
        ReadOnlyProperty<&CXTestHost::GetType>(u"type"),
        Property<&CXTestHost::GetCount, &CXTestHost::SetCount>(u"count"),
        Property<&CXTestHost::GetName, &CXTestHost::SetName>(u"name").Default(),
        Method<&CXTestHost::Add>(u"add"),
        Method<&CXTestHost::Fail>(u"fail"),
        Method<&CXTestHost::Echo>(u"echo"),
        Method<&CXTestHost::KindOf>(u"kindOf"),
        Method<&CXTestHost::CallBack>(u"callBack"),
        Method<&CXTestHost::Sum>(u"sum"),
        Method<&CXTestHost::Keep>(u"keep"),
        Method<&CXTestHost::Kept>(u"kept"),
        ReadOnlyProperty<&CXTestHost::Item>(u"item"),
        Method<&CXTestHost::Stop>(u"stop"),
        Method<&CXTestHost::Output>(u"output"),
        Property<&CXTestHost::GetPartner, &CXTestHost::SetPartner>(u"partner"),
        Method<&CXTestHost::OnPartnerRead>(u"onPartnerRead"),
    };
    return table;
}

void CXTestHost::Fail(QString text)
{
    ThrowScriptError(text);
}

QString CXTestHost::KindOf(Variant value)
{
    return QString::number(value.Type());
}

// A callback that fails does not end quietly: its description is raised again as a new script
// error with a prefix.
Variant CXTestHost::CallBack(DispatchPtr function, Variant argument)
{
    InvokeOutcome outcome = CallDefaultMember(*function, { argument });
    if (!outcome.Succeeded())
        ThrowScriptError(QStringLiteral("callback failed: ") + outcome.exception.description);
    return outcome.value;
}

std::int32_t CXTestHost::Sum(DispatchPtr array)
{
    DispatchRef<EnumVariant> items = GetEnumerator(*array);
    if (!items)
        ThrowScriptError(QStringLiteral("not enumerable"));
    std::int32_t total = 0;
    // An empty optional ends the loop. An item that cannot be converted adds 0 and the sum goes
    // on.
    while (std::optional<Variant> item = items->Next())
        total += item->ToInt32().ValueOr(0);
    return total;
}

Variant CXTestHost::GetPartner()
{
    // The callback runs before m_partner is read, so a partner it sets is the one returned.
    if (m_onPartnerRead.Resolved().Type() == VT_DISPATCH)
        CallDefaultMember(*m_onPartnerRead.Resolved().DispatchValue());
    return m_partner;
}

void CXTestHost::Stop()
{
    // The hook is optional; without one, stop does nothing.
    if (onStop)
        onStop();
}

Dispatch* TestSite::GetItemObject(const QString& name)
{
    return name.compare(QStringLiteral("Host"), Qt::CaseInsensitive) == 0 ? host.get() : nullptr;
}
