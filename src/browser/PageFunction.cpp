/*
 * Wraps a function living in a page as an automation object, naming it by document serial and
 * number. Invoke carries the call to the UI thread through the site, and the destructor tells the
 * site to forget the function.
 */
#include "browser/PageFunction.h"

#include "browser/BrowserControlSite.h"
#include "platform/MessageHub.h"

using namespace platform;

CPageFunction::CPageFunction(CBrowserControlSite* site, std::uint64_t document, int id)
    : m_site(site)
    , m_document(document)
    , m_id(id)
{
}

CPageFunction::~CPageFunction()
{
    // Off the UI thread the page keeps the function until it goes itself.
    if (MessageHub::Instance().IsUiThread() && m_site)
        m_site->ForgetPageFunction(m_document, m_id);
}

// No name resolves, so callers have to use id 0 directly.
std::optional<DispId> CPageFunction::GetIdOfName(QStringView)
{
    return std::nullopt;
}

HResult CPageFunction::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    if (id != 0 || !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    std::vector<Variant> arguments;
    for (std::size_t i = 0; i < params.Count(); ++i)
        arguments.push_back(params.Argument(i).Resolved());
    CBrowserControlSite::PageFunctionResult called;
    // The lambda fills `called` by reference, so it must have finished before the outcome is read.
    // `m_site` is tested inside it because the pointer belongs to the UI thread.
    MessageHub::Instance().RunOnUiThread([&] {
        if (m_site)
            called = m_site->CallPageFunction(m_document, m_id, std::move(arguments));
    });
    if (called.outcome == CBrowserControlSite::PageFunctionResult::Outcome::Failed) {
        if (exception) {
            exception->scode = E_FAIL;
            exception->description = called.error;
        }
        return DISP_E_EXCEPTION;
    }
    if (result)
        *result = std::move(called.value);
    return S_OK;
}
