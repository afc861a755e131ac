#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/inet/HttpExchange.h"

#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>

// A script's HTTP request: made with an address and a headers text it holds
// one GET request, to which `write` sends a body and from which `read` takes
// the first line of the answer. Made by class it holds no request: `write`
// sends nothing and `read` answers "". A request that cannot be sent raises
// a script error with the reason. Any thread; one lock guards the request.
class CXHttp final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXHttp;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHttp; }
    const platform::MemberTable& DispatchMembers() const override;

    CXHttp() = default;
    CXHttp(const QString& url, const QString& headers);

    // Script members.
    std::int32_t Write(QString text);
    QString Read();

private:
    void Send(const QByteArray& body);

    std::mutex m_mutex;
    QString m_url; // empty: no request
    QString m_headers;
    std::optional<platform::inet::HttpAnswer> m_answer; // once sent
};

// Sends a POST with the body to an http address and answers the first line
// of the answer when the status is 200, else "" (also when nothing could be
// sent). The Host object's `HttpPost`.
QString PostHttp(const QString& headers, const QString& url, const QString& data);
