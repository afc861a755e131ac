#pragma once

#include <QString>

// The program's own request channel, standing in for DDE conversations: a
// local socket per service and topic in the user's runtime folder (which only
// the user may enter). A client writes one request text ended by a zero
// character. The single-instance server of the application listens on the
// path of its service and topic; until one listens, sending fails.

// The socket path for a service and topic, made safe as a file name.
QString RequestChannelPath(const QString& service, const QString& topic);

// Sends the request; true when a server of the current user took it within
// the time-out.
bool SendChannelRequest(
    const QString& service, const QString& topic, const QString& request, int timeoutMilliseconds);
