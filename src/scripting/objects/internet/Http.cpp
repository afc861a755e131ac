/*
 * Sends HTTP requests and hands back the first line of the answer. For a CXHttp object, whichever
 * of Write and Read comes first sends the request, and m_answer then keeps later calls from
 * sending it again. PostHttp stands apart: it keeps no state and sends on each call.
 */
#include "scripting/objects/internet/Http.h"

#include "platform/TextCodec.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr std::chrono::seconds RequestTimeout(60);

} // namespace

const RuntimeClass CXHttp::classCXHttp { "CXHttp", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXHttp> };
static const RegisterRuntimeClass registerHttp(CXHttp::classCXHttp);

CXHttp::CXHttp(const QString& url, const QString& headers)
    : m_url(url)
    , m_headers(headers)
{
}

const MemberTable& CXHttp::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXHttp::Write>(u"write"), // 1
        Method<&CXHttp::Read>(u"read"), // 2
    };
    return table;
}

// Callers must hold m_mutex and have checked that m_url is not empty.
void CXHttp::Send(const QByteArray& body)
{
    m_answer = inet::SendHttpRequest("GET", m_url, m_headers, body, RequestTimeout);
    if (!m_answer->sent)
        ThrowScriptError(u"The HTTP request could not be sent: %1"_s.arg(m_answer->error));
}

// Returns the length in UTF-8 bytes, not characters, so "é" counts as 2, whether or not anything
// was sent.
std::int32_t CXHttp::Write(QString text)
{
    const QByteArray body = text.toUtf8();
    std::lock_guard lock(m_mutex);
    if (!m_url.isEmpty() && !m_answer)
        Send(body);
    return std::int32_t(body.size());
}

QString CXHttp::Read()
{
    std::lock_guard lock(m_mutex);
    if (m_url.isEmpty())
        return {};
    // Without an earlier Write the request goes out with an empty body.
    if (!m_answer)
        Send({});
    return m_answer->status == 200 ? TextCodec::DecodeAnsi(m_answer->firstLine) : QString();
}

QString PostHttp(const QString& headers, const QString& url, const QString& data)
{
    const inet::HttpAnswer answer
        = inet::SendHttpRequest("POST", url, headers, data.toUtf8(), RequestTimeout);
    return answer.status == 200 ? TextCodec::DecodeAnsi(answer.firstLine) : QString();
}
