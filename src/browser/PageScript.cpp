/*
 * Lets scripts call a page's global functions by name through the browser's site. GetIdOfName
 * gives an id only to a function the page has at that moment; Invoke turns the id back into the
 * name and has the site call it. Both use the site only inside RunOnUiThread, where it is also
 * tested for having gone.
 */
#include "browser/PageScript.h"

#include "browser/BrowserControlSite.h"
#include "platform/MessageHub.h"

using namespace platform;
using Outcome = CBrowserControlSite::PageFunctionResult::Outcome;

CPageScript::CPageScript(CBrowserControlSite* site)
    : m_site(site)
{
}

std::optional<DispId> CPageScript::GetIdOfName(QStringView name)
{
    const QString function = name.toString();
    bool present = false;
    MessageHub::Instance().RunOnUiThread([&] { present = m_site && m_site->HasPageFunction(function); });
    if (!present)
        return std::nullopt;
    return m_names.IdOf(function);
}

QString CPageScript::GetNameOfId(DispId id)
{
    return m_names.NameOf(id);
}

HResult CPageScript::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    const QString name = GetNameOfId(id);
    // The functions can only be called: a plain property read or a put finds no member.
    if (name.isEmpty() || !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    std::vector<Variant> arguments;
    for (std::size_t i = 0; i < params.Count(); ++i)
        arguments.push_back(params.Argument(i).Resolved());
    CBrowserControlSite::PageFunctionResult called;
    MessageHub::Instance().RunOnUiThread([&] {
        if (m_site)
            called = m_site->CallPageFunction(name, std::move(arguments));
    });
    switch (called.outcome) {
    // An id outlives the page it was looked up in, so the function can be absent by the time of
    // the call.
    case Outcome::Absent:
        return DISP_E_MEMBERNOTFOUND;
    case Outcome::Failed:
        if (exception) {
            exception->scode = E_FAIL;
            exception->description = called.error;
        }
        return DISP_E_EXCEPTION;
    case Outcome::Returned:
        break;
    }
    if (result)
        *result = std::move(called.value);
    return S_OK;
}
