#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <chrono>

namespace platform {

// Whether an address names the http or https scheme, in any case.
bool IsHttpAddress(const QString& address);

// Fetches an http or https address into a file with one GET (no cache,
// no extra headers, at most a few redirects, each to http or https). The
// body goes to a file beside the target first and replaces the target only
// when the server answered 200 and sent at most `maxBytes`; any other answer,
// a larger body, another scheme or a time-out leaves no file and says why.
// Any thread; it blocks for at most `timeout`.
FileResult DownloadToFile(
    const QString& url, const QString& path, qint64 maxBytes, std::chrono::seconds timeout);

} // namespace platform
