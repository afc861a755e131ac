#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace platform::inet {

struct HttpAnswer {
    bool sent = false; // false: the address was not an http address, or nothing could be sent
    long status = 0;
    QByteArray firstLine; // the body's first line without its line end; only for status 200
    QString error;
};

// Sends one request with a body to an http address and reads the first line
// of the answer. The headers text holds "Name: value" lines separated by
// line ends; each is added to the request (a line with a control character
// other than tab is refused). Redirects are not followed. Any thread; blocks
// for at most the time-out.
HttpAnswer SendHttpRequest(const QByteArray& method, const QString& url, const QString& headers,
    const QByteArray& body, std::chrono::seconds timeout);

} // namespace platform::inet
