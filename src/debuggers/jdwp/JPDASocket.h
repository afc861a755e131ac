#pragma once

#include <QString>

// The few socket calls a JDWP connection makes, non-blocking, IPv4. Each
// returns a descriptor (or 0 for success) and -1 with errno set on failure.

// A socket listening on host:port; an empty host listens on the loopback
// address only, so no other machine can pose as the debuggee.
int ListenOn(const QString& host, int port);
// Starts a connect to host:port ("localhost" when empty); a connect that is
// still under way counts as started.
int StartConnect(const QString& host, int port);
// The outcome of a started connect once the socket is writable: 0 or the
// error number.
int ConnectError(int socket);
// Accepts the pending connection of a listening socket, non-blocking.
int AcceptConnection(int listeningSocket);
void CloseSocket(int socket);
// The system's text for an error number.
QString SystemErrorText(int error);
